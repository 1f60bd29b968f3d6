import { act, cleanup, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createProject, seedChainRows } from "../core/records";
import { normalizeChain } from "../core/normalize";
import { appActions, appStore } from "../core/store";
import { pictureSettleMs } from "../drawing/longChainPicture";
import { TooltipProvider } from "../kit";
import { ReportingResizeObserver, stubLayout } from "../testing/layoutStubs";
import { recordingContext } from "../testing/recordingCanvas";
import { ResultsSummaryPanel } from "./ResultsSummaryPanel";
import { Workspace } from "./Workspace";

/** The texts of the chart and of the diagram, null while one is not drawn. */
const chartTexts = () => {
  const svg = document.querySelector("[data-slot=distribution-chart] svg");
  return svg && Array.from(svg.querySelectorAll("text"), (text) => text.textContent).join(" | ");
};
const diagramText = () => document.querySelector("[data-chain-diagram]")?.textContent ?? null;
/** The value of the results summary's line labelled `label`. */
const summaryValue = (label: string) =>
  within(document.querySelector<HTMLElement>("[data-slot=results-summary-panel]")!)
    .getByText(label, { exact: true })
    .closest("[data-slot=summary-value-row]")!.lastElementChild!.textContent;
const nominalResult = () => summaryValue("Nominal Result (mu)");

function renderViews() {
  render(
    <TooltipProvider>
      <Workspace />
      <ResultsSummaryPanel />
    </TooltipProvider>,
  );
}

/**
 * A project of one chain of 100 rows (a diagram that waited for a pause in edits before), the
 * first of them `part` of `nominal`.
 */
function longProject(part: string, nominal: number) {
  const base = createProject(part, false);
  const first = { partCode: part, description: `${part} first`, nominalDim: nominal };
  const rest = Array.from({ length: 99 }, (_, i) => ({
    partCode: `R${i}`,
    nominalDim: 0,
    dimTolerance: 0.001,
  }));
  return { ...base, chains: [normalizeChain({ ...base.chains[0], chainRows: [first, ...rest] })] };
}

beforeEach(() => {
  stubLayout();
  vi.stubGlobal("ResizeObserver", ReportingResizeObserver);
  act(() => {
    appActions.setLocale("en-US");
    appActions.loadProject(null, createProject("Seed", true));
  });
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("the chart and the diagram", () => {
  it("follow a nominal's keys once typing pauses; the figures and the field follow each key", async () => {
    const user = userEvent.setup({ delay: null });
    renderViews();
    await waitFor(() => expect(diagramText()).toContain("A=8"));
    const chartBefore = chartTexts();
    expect(chartBefore).toContain("μ -0.300");
    const field = screen.getAllByRole("textbox", { name: "Nominal dimension" })[0];
    act(() => field.focus());
    await user.keyboard("{End}5");
    expect(field).toHaveValue("85");
    expect(nominalResult()).toBe("76.7000");
    expect(chartTexts()).toBe(chartBefore);
    expect(diagramText()).not.toContain("A=85");
    await waitFor(() => expect(diagramText()).toContain("A=85"));
    expect(chartTexts()).toContain("μ 76.7");
  });

  it("follow a limit's keys once typing pauses; the Cp line and the field follow each key", async () => {
    const user = userEvent.setup({ delay: null });
    renderViews();
    await waitFor(() => expect(diagramText()).toContain("A=8"));
    await waitFor(() => expect(chartTexts()).toContain("USL 1"));
    const chartBefore = chartTexts();
    const diagramBefore = diagramText();
    expect(summaryValue("Cp")).toBe("2.48");
    const field = screen.getByRole("textbox", { name: "Upper Spec Limit" });
    act(() => field.focus());
    await user.keyboard("{End}5");
    expect(field).toHaveValue("15");
    expect(summaryValue("Cp")).toBe("19.84");
    expect(chartTexts()).toBe(chartBefore);
    expect(diagramText()).toBe(diagramBefore);
    await waitFor(() => expect(chartTexts()).toContain("USL 15"));
    await waitFor(() => expect(diagramText()).not.toBe(diagramBefore));
  });

  it("never show the previous project's drawing beside a new project's rows", async () => {
    act(() => appActions.loadProject(null, longProject("P", 0.5)));
    renderViews();
    await waitFor(() => expect(diagramText()).toContain("P=0.5"));
    await waitFor(() => expect(chartTexts()).toContain("μ 0.5"));
    act(() => appActions.loadProject(null, longProject("Q", 0.25)));
    // The render that shows the new rows shows neither drawing of the project before.
    expect(screen.getByDisplayValue("Q first")).toBeInTheDocument();
    expect(nominalResult()).toBe("0.2500");
    expect(chartTexts() ?? "").not.toContain("μ 0.5");
    expect(diagramText() ?? "").not.toContain("P=0.5");
    await waitFor(() => expect(diagramText()).toContain("Q=0.25"));
    await waitFor(() => expect(chartTexts()).toContain("μ 0.25"));
  });
});

describe("a long chain's picture", () => {
  /** A project of one chain of 600 rows, the seed rows over and over, named P0, P1, … */
  function pictureProject() {
    const base = createProject("Long", false);
    const seed = seedChainRows();
    const rows = Array.from({ length: 600 }, (_, i) => ({
      ...seed[i % 3],
      no: i + 1,
      partCode: `P${i}`,
    }));
    return { ...base, chains: [normalizeChain({ ...base.chains[0], chainRows: rows })] };
  }

  it("follows an edit once edits have paused for pictureSettleMs, drawn at once then", async () => {
    const contexts: ReturnType<typeof recordingContext>[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(() => {
      const context = recordingContext();
      contexts.push(context);
      return context as unknown as CanvasRenderingContext2D;
    });
    // Room for the viewer's box (jsdom lays nothing out).
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(608);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(408);
    act(() => appActions.loadProject(null, pictureProject()));
    render(
      <TooltipProvider>
        <Workspace />
      </TooltipProvider>,
    );
    const drawnTexts = () =>
      document.querySelector("[data-chain-diagram] canvas") === null
        ? []
        : contexts.flatMap((context) =>
            context.marks.flatMap((mark) => (mark.kind === "fillText" ? [mark.text] : [])),
          );
    await waitFor(() => expect(drawnTexts()).toContain("P0=8"));
    const shown = document.querySelector("[data-chain-diagram] canvas");

    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      const row = appStore.getState().chainRows[0];
      act(() => appActions.updateChainRow(row.id, { nominalDim: 9 }));
      const settle = async (ms: number) => {
        await act(() => vi.advanceTimersByTimeAsync(ms));
        // The picture's own tasks, which follow at once.
        for (let i = 0; i < 5; i += 1) await act(() => vi.advanceTimersByTimeAsync(0));
      };
      await settle(pictureSettleMs - 1);
      expect(document.querySelector("[data-chain-diagram] canvas")).toBe(shown);
      await settle(1);
      const now = document.querySelector("[data-chain-diagram] canvas");
      expect(now).not.toBe(shown);
      expect(contexts.at(-1)!.marks.some((mark) => mark.text === "P0=9")).toBe(true);
    } finally {
      vi.useRealTimers();
      vi.restoreAllMocks();
    }
  });
});
