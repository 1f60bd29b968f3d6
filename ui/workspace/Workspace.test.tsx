import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { normalizeChain } from "../core/normalize";
import { maxChainRows } from "../core/projectFlows";
import { createProject } from "../core/records";
import { appActions, appStore } from "../core/store";
import { TooltipProvider } from "../kit";
import { stubLayout } from "../testing/layoutStubs";
import { Workspace } from "./Workspace";

beforeEach(stubLayout);
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  act(() => appActions.setLocale("en-US"));
});

function loadChainOf(rows: number) {
  const chain = normalizeChain({ chainRows: Array.from({ length: rows }, () => ({})) });
  act(() => appActions.loadProject(null, { ...createProject("Long", false), chains: [chain] }));
}

describe("the add-row button", () => {
  it("is disabled once the chain holds the most rows, its tooltip saying why", async () => {
    const user = userEvent.setup({ delay: null });
    loadChainOf(maxChainRows - 1);
    render(
      <TooltipProvider>
        <Workspace />
      </TooltipProvider>,
    );
    const button = () => screen.getByRole("button", { name: "Add Dimension Row" });
    expect(button()).toBeEnabled();
    await user.click(button());
    expect(appStore.getState().chainRows).toHaveLength(maxChainRows);
    expect(button()).toBeDisabled();

    const frame = button().parentElement!;
    await user.hover(frame);
    expect(await screen.findByRole("tooltip")).toHaveTextContent(
      "This chain has 10000 rows, and a chain may hold at most 10000: delete rows to add others.",
    );
    await user.unhover(frame);
    act(() => appActions.setLocale("zh-CN"));
    act(() => frame.focus());
    expect(await screen.findByRole("tooltip")).toHaveTextContent(
      "该尺寸链已有 10000 行，每条尺寸链最多 10000 行：请删除部分行后再添加。",
    );

    act(() => appActions.removeChainRow(appStore.getState().chainRows[0].id));
    expect(screen.getByRole("button", { name: "添加尺寸项" })).toBeEnabled();
  });

  it("stays disabled for a chain of more rows, as an older build could make", () => {
    loadChainOf(maxChainRows + 1);
    render(
      <TooltipProvider>
        <Workspace />
      </TooltipProvider>,
    );
    expect(screen.getByRole("button", { name: "Add Dimension Row" })).toBeDisabled();
  });
});
