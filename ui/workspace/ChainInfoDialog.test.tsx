import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appActions, appStore } from "../core/store";
import { TooltipProvider } from "../kit";
import { stubLayout } from "../testing/layoutStubs";
import { ChainInfoDialog } from "./ChainInfoDialog";

const state = () => appStore.getState();

function renderDialog() {
  render(
    <TooltipProvider>
      <ChainInfoDialog />
    </TooltipProvider>,
  );
}

const idField = () => document.getElementById("hdr-id") as HTMLInputElement;

afterEach(() => vi.unstubAllGlobals());

beforeEach(() => {
  stubLayout();
  act(() => {
    appActions.newProject("Header");
    appActions.setHeader({ interfaceId: "7", documentCode: "DWG-1", axis: "" });
    appActions.setHeaderDialogOpen(false);
  });
  act(() => appActions.loadProject(null, state().project));
});

describe("ChainInfoDialog", () => {
  it("edits a pending copy: Cancel discards it and the next opening starts afresh", async () => {
    const user = userEvent.setup({ delay: null });
    renderDialog();
    await user.click(screen.getByRole("button", { name: "Chain Info" }));
    expect(state().headerDialogOpen).toBe(true);
    expect(screen.getByRole("dialog", { name: "Tolerance Chain Project Info" })).toBeVisible();
    expect(idField()).toHaveValue("7");
    await user.clear(idField());
    await user.type(idField(), "99");
    expect(state().header.interfaceId).toBe("7");
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(state().headerDialogOpen).toBe(false);
    expect(state().header.interfaceId).toBe("7");
    expect(state().isDirty).toBe(false);

    await user.click(screen.getByRole("button", { name: "Chain Info" }));
    expect(idField()).toHaveValue("7");
    await user.type(idField(), "1");
    await user.keyboard("{Escape}");
    expect(state().headerDialogOpen).toBe(false);
    expect(state().header.interfaceId).toBe("7");
  });

  it("saves the whole pending header, marking the project dirty even without a change", async () => {
    const user = userEvent.setup({ delay: null });
    renderDialog();
    const before = state().header;
    await user.click(screen.getByRole("button", { name: "Chain Info" }));
    // An empty axis shows Z and is saved unchanged when the box is not touched.
    expect(document.getElementById("hdr-axis")).toHaveTextContent("Z");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(state().headerDialogOpen).toBe(false);
    expect(state().isDirty).toBe(true);
    expect(state().header).toStrictEqual(before);
    expect(state().header.axis).toBe("");

    await user.click(screen.getByRole("button", { name: "Chain Info" }));
    await user.type(document.getElementById("hdr-notes")!, "line one{Enter}line two");
    await user.type(document.getElementById("hdr-version")!, "b");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(state().header).toStrictEqual({
      ...before,
      notes: "line one\nline two",
      version: `${before.version}b`,
    });
  });

  it("shows the header of a chain opened from elsewhere, following it until edited", async () => {
    const user = userEvent.setup({ delay: null });
    renderDialog();
    act(() => {
      appActions.addToleranceChain();
      appActions.setHeader({ calculatedInterface: "Second chain" });
    });
    const second = state().activeChainId;
    act(() => appActions.selectChain(state().project.chains[0].id));
    // As the explorer does: select the chain, then open the dialog.
    act(() => {
      appActions.selectChain(second);
      appActions.setHeaderDialogOpen(true);
    });
    expect(document.getElementById("hdr-interface")).toHaveValue("Second chain");
    act(() => appActions.setHeader({ calculatedInterface: "Renamed" }));
    expect(document.getElementById("hdr-interface")).toHaveValue("Renamed");
    await user.type(document.getElementById("hdr-doc")!, "X");
    act(() => appActions.setHeader({ calculatedInterface: "Renamed again" }));
    expect(document.getElementById("hdr-interface")).toHaveValue("Renamed");
    await user.click(screen.getByRole("button", { name: "Save" }));
    expect(state().header.calculatedInterface).toBe("Renamed");
    expect(state().header.documentCode).toBe("X");
  });

  it("a click beside the calendar only closes it, and the date field has the focus again", async () => {
    const user = userEvent.setup({ delay: null });
    renderDialog();
    await user.click(screen.getByRole("button", { name: "Chain Info" }));
    // The date field and its calendar load with their first use.
    const found = (selector: string) =>
      waitFor(() => {
        const element = document.querySelector<HTMLElement>(selector);
        if (element === null) throw new Error(`no ${selector}`);
        return element;
      });
    const date = await found("#hdr-date[aria-haspopup]");
    await user.click(date);
    const calendar = await found("[data-slot=calendar]");
    const day = within(calendar)
      .getAllByRole("button")
      .find((button) => button.textContent === "12" && !button.closest("[data-outside]"))!;
    await user.click(day);
    // The calendar is modal: a click on the notes lands on the dialog's overlay beneath it,
    // whose press moves the focus to the body, and the click closes the calendar.
    const overlay = document.querySelector("[data-slot=dialog-overlay]") as HTMLElement;
    fireEvent.pointerDown(overlay, { button: 0 });
    (document.activeElement as HTMLElement).blur();
    fireEvent.pointerUp(overlay, { button: 0 });
    fireEvent.click(overlay, { button: 0 });
    // The click closes the calendar in a microtask; the focus is back at once, not a task
    // later when the closing animation has ended: a key typed meanwhile is the date field's.
    await Promise.resolve();
    expect(date).toHaveFocus();
    await waitFor(() => expect(document.querySelector("[data-slot=calendar]")).toBeNull());
    expect(date).toHaveTextContent(/-12$/);
    expect(screen.getByRole("dialog", { name: "Tolerance Chain Project Info" })).toBeVisible();

    await user.keyboard("{Escape}");
    expect(state().headerDialogOpen).toBe(false);
    expect(screen.getByRole("button", { name: "Chain Info" })).toHaveFocus();
  });
});
