import { act, configure, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { appActions, appStore } from "../core/store";
import { ExplorerPanel } from "./ExplorerPanel";

// Menus and dialogs driven through user events take a while on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5_000 });

const state = () => appStore.getState();

beforeEach(() => {
  localStorage.clear();
  appActions.setLocale("en-US");
  appActions.newProject("Bracket");
  appActions.setHeaderDialogOpen(false);
  appActions.setProjectSettingsOpen(false);
});

describe("ExplorerPanel", () => {
  it("offers no delete with one chain; deleting the active of two selects the other", async () => {
    const user = userEvent.setup();
    render(<ExplorerPanel />);
    expect(screen.queryByRole("button", { name: "Delete Chain" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "Add Tolerance Chain" }));
    const [first, second] = state().project.chains;
    expect(state().activeChainId).toBe(second.id);
    expect(screen.getByRole("button", { name: "ID 2" })).toHaveAttribute("aria-current", "true");

    const entries = screen.getAllByRole("listitem");
    await user.click(within(entries[1]).getByRole("button", { name: "Delete Chain" }));
    expect(state().project.chains.map((chain) => chain.id)).toEqual([first.id]);
    expect(state().activeChainId).toBe(first.id);
    expect(screen.queryByRole("button", { name: "Delete Chain" })).toBeNull();
  });

  it("the chain-info gear selects its chain first, then opens the chain information", async () => {
    const user = userEvent.setup();
    act(() => appActions.addToleranceChain());
    const [first] = state().project.chains;
    render(<ExplorerPanel />);
    const entries = screen.getAllByRole("listitem");
    await user.click(within(entries[0]).getByRole("button", { name: "Chain Info" }));
    expect(state().activeChainId).toBe(first.id);
    expect(state().headerDialogOpen).toBe(true);
  });

  it("shows a blank project name as the untitled name and opens the project settings", async () => {
    const user = userEvent.setup();
    act(() => appActions.setProjectName("   "));
    render(<ExplorerPanel />);
    expect(screen.getByText("Untitled Project")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Project Settings" }));
    expect(state().projectSettingsOpen).toBe(true);
  });
});
