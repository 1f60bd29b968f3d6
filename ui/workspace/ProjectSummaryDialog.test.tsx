import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { appActions, appStore } from "../core/store";
import { TooltipProvider } from "../kit";
import { stubLayout } from "../testing/layoutStubs";
import { threeChainProject } from "../testing/reportFixtures";
import { ProjectSummaryDialog } from "./ProjectSummaryDialog";

describe("ProjectSummaryDialog", () => {
  beforeEach(() => {
    // The dialog's scroll area measures itself.
    stubLayout();
    act(() => {
      appActions.setLocale("en-US");
      appActions.loadProject(null, threeChainProject());
    });
  });

  afterEach(() => vi.unstubAllGlobals());

  function renderDialog(onOpenChange = vi.fn()) {
    render(
      <TooltipProvider>
        <ProjectSummaryDialog open onOpenChange={onOpenChange} />
      </TooltipProvider>,
    );
    return onOpenChange;
  }

  test("shows a badge per verdict, the counts line, and closes through its button", async () => {
    const onOpenChange = renderDialog();
    const dialog = screen.getByRole("dialog", { name: "Project Summary" });
    const badges = dialog.querySelectorAll("[data-slot=outcome-badge]");
    expect([...badges].map((badge) => badge.textContent)).toEqual(["OK", "NOK", "NA"]);
    expect(badges[0].className).toContain("text-green-600");
    expect(badges[1].className).toContain("text-red-600");
    expect(badges[2].className).toContain("text-muted-foreground");
    expect(within(dialog).getByText("Total 3 chains · OK 1 · NOK 1 · NA 1")).toBeInTheDocument();

    await userEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    expect(onOpenChange).toHaveBeenCalledWith(false);
  });

  test("an edit not yet written back shows at once; the store keeps its project", () => {
    renderDialog();
    const before = appStore.getState().project;
    // Narrow the active (first) chain's limits in the working copy only.
    act(() => {
      appStore.setState({
        specification: { ...appStore.getState().specification, upperLimit: 0 },
      });
    });
    const badges = document.querySelectorAll("[data-slot=outcome-badge]");
    expect(badges[0].textContent).toBe("NOK");
    expect(appStore.getState().project).toBe(before);
  });

  test("Chinese labels, and the empty text for a project without chains", () => {
    act(() => appActions.setLocale("zh-CN"));
    renderDialog();
    expect(screen.getByRole("columnheader", { name: "公差链" })).toBeInTheDocument();
    expect(screen.getByText("共 3 条公差链 · OK 1 · NOK 1 · NA 1")).toBeInTheDocument();

    act(() => {
      appStore.setState({ project: { ...threeChainProject(), chains: [] } });
    });
    expect(screen.getByText("暂无公差分析链。")).toBeInTheDocument();
    expect(screen.getByText("共 0 条公差链 · OK 0 · NOK 0 · NA 0")).toBeInTheDocument();
    expect(screen.queryByRole("table")).toBeNull();
  });
});
