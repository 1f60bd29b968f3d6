import { act, cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  createProject,
  defaultSpecification,
  seedChainRows,
  type Specification,
} from "../core/records";
import { normalizeChain, normalizeChainRow } from "../core/normalize";
import { appActions, appStore } from "../core/store";
import { stubLayout } from "../testing/layoutStubs";
import { ResultsSummaryPanel } from "./ResultsSummaryPanel";

/** Makes the store's active chain one with these rows and specification. */
function loadChain(rows: unknown[], specification: Partial<Specification> = {}) {
  const base = createProject("Test", false);
  const chain = normalizeChain({
    ...base.chains[0],
    specification: { ...defaultSpecification, ...specification },
    chainRows: rows,
  });
  act(() => appActions.loadProject(null, { ...base, chains: [chain] }));
}

/** The value shown beside a summary label. */
function valueOf(label: string): string {
  const line = screen.getByText(label, { exact: true }).closest("[data-slot=summary-value-row]");
  expect(line).not.toBeNull();
  return (line as HTMLElement).lastElementChild!.textContent!;
}

const outcome = () => document.querySelector("[data-slot=analysis-outcome]") as HTMLElement;
const recapItems = () =>
  Array.from(document.querySelectorAll("[data-slot=recap-item]"), (item) =>
    Array.from(item.children, (line) => line.textContent),
  );

// The panel's scroll area measures itself.
beforeEach(stubLayout);
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  act(() => {
    appActions.setLocale("en-US");
    appActions.setPreviewOpen(true);
  });
});

describe("ResultsSummaryPanel", () => {
  it("shows the seed chain's verdict, values, chart and recap", async () => {
    loadChain(seedChainRows());
    render(<ResultsSummaryPanel />);
    expect(outcome()).toHaveTextContent("OK");
    expect(outcome()).toHaveAttribute("data-outcome", "OK");
    expect(outcome().className).toContain("text-green-600");
    expect(valueOf("Nominal Result (mu)")).toBe("-0.3000");
    expect(valueOf("Worst-Case Tolerance")).toBe("±0.5000"); // the centred fit counts half its clearance
    expect(valueOf("RSS Statistical Tolerance (total sigma)")).toBe("±0.1344");
    expect(valueOf("Cp")).toBe("2.48");
    expect(valueOf("Cpk")).toBe("1.74");
    expect(valueOf("Target Cpk")).toBe("1.50");
    expect(screen.getByText("(USL−LSL)/6σ")).toBeInTheDocument();
    expect(screen.queryByText("Compression % (Min)")).toBeNull();
    // The chart follows the page's first frame.
    expect(
      await screen.findByRole("img", { name: "Tolerance distribution comparison chart" }),
    ).toBeTruthy();
    expect(recapItems()[0]).toEqual([
      "A · Part A to base B edge",
      "Linear Dimension · Nominal=8.0000 · Tolerance ±0.2000 · Cp=1.0000",
      "σ=0.0667 · Variance=0.004444",
    ]);
    expect(recapItems()).toHaveLength(3);
  });

  it("shows a plain NA without limits and a red NOK badge for a failed chain", () => {
    loadChain(seedChainRows(), { lowerLimit: "NA", upperLimit: "NA" });
    render(<ResultsSummaryPanel />);
    expect(outcome()).toHaveTextContent(/^NA$/);
    expect(outcome()).not.toHaveAttribute("data-outcome");
    expect(valueOf("Cp")).toBe("NA");

    loadChain(seedChainRows(), { lowerLimit: -0.4, upperLimit: 1 });
    expect(outcome()).toHaveTextContent(/^NOK$/);
    expect(outcome().className).toContain("text-red-600");
  });

  it("shows the compression lines only in gasket mode, NA without a thickness", () => {
    const rows = [{ partCode: "G", nominalDim: 4, dimTolerance: 0.1 }];
    loadChain(rows, { objectiveType: "gasket-compression", gasketNominalGap: 5 });
    render(<ResultsSummaryPanel />);
    expect(valueOf("Compression % (Min)")).toBe("18.00");
    expect(valueOf("Compression % (Median)")).toBe("20.00");
    expect(valueOf("Compression % (Max)")).toBe("22.00");
    loadChain(rows, { objectiveType: "gasket-compression", gasketNominalGap: null });
    expect(valueOf("Compression % (Median)")).toBe("NA");
  });

  it("shows Target Cpk 1.50 when none is set", () => {
    loadChain(seedChainRows(), { targetCpk: null });
    render(<ResultsSummaryPanel />);
    expect(valueOf("Target Cpk")).toBe("1.50");
  });

  it("lists rows with a nominal or part code, noting an unpaired fit", () => {
    loadChain([
      { description: "just a note" },
      { itemType: "shaft-hole", partCode: "H7" },
      { nominalDim: 2 },
    ]);
    render(<ResultsSummaryPanel />);
    const items = recapItems();
    expect(items.map((lines) => lines[0])).toEqual(["Hole：H7 · Shaft：Shaft", "— · Unnamed"]);
    expect(items[0][1]).toMatch(/ · Unpaired, excluded from calculation$/);
    // The analysis has metrics for every row, the unpaired one included (0).
    expect(items[0][2]).toBe("σ=0.0000 · Variance=0.000000");
  });

  it("prints an infinite row variance as Infinity, RSS and Cp as NA", async () => {
    loadChain([{ partCode: "A", nominalDim: 1, dimTolerance: 0.1, cp: 0 }]);
    render(<ResultsSummaryPanel />);
    expect(recapItems()[0][2]).toBe("σ=Infinity · Variance=Infinity");
    expect(valueOf("RSS Statistical Tolerance (total sigma)")).toBe("NA");
    expect(valueOf("Cp")).toBe("NA");
    expect(valueOf("Cpk")).toBe("NA");
    expect(
      await screen.findByText("Valid mu and sigma are required to draw the distribution"),
    ).toBeTruthy();
  });

  it("speaks Chinese and follows every edit", () => {
    loadChain(seedChainRows("zh-CN"));
    act(() => appActions.setLocale("zh-CN"));
    render(<ResultsSummaryPanel />);
    expect(screen.getByText("孔：D 孔（B板安装孔） · 轴：d 轴（定位销）")).toBeInTheDocument();
    expect(valueOf("目标 Cpk")).toBe("1.50");
    const rowId = appStore.getState().chainRows[0].id;
    act(() => appActions.updateChainRow(rowId, { nominalDim: 9 }));
    expect(valueOf("名义结果 (μ)")).toBe("0.7000");
  });

  it("collapses to a strip and opens again", async () => {
    const user = userEvent.setup();
    loadChain(seedChainRows());
    render(<ResultsSummaryPanel />);
    await user.click(screen.getByRole("button", { name: "Collapse results summary" }));
    expect(appStore.getState().previewOpen).toBe(false);
    const strip = document.querySelector("[data-slot=results-summary-panel]") as HTMLElement;
    expect(strip).toHaveAttribute("data-state", "collapsed");
    expect(within(strip).getByText("Results Summary")).toBeInTheDocument();
    expect(within(strip).queryByText("Summary")).toBeNull();
    await user.click(screen.getByRole("button", { name: "Expand results summary" }));
    expect(appStore.getState().previewOpen).toBe(true);
  });
});

describe("recap rows keep their items", () => {
  it("keys items by row id", () => {
    loadChain([normalizeChainRow({ partCode: "A", nominalDim: 1 })]);
    render(<ResultsSummaryPanel />);
    const before = document.querySelector("[data-slot=recap-item]");
    const rowId = appStore.getState().chainRows[0].id;
    act(() => appActions.updateChainRow(rowId, { dimTolerance: 0.1 }));
    expect(document.querySelector("[data-slot=recap-item]")).toBe(before);
  });
});

describe("a long chain's recap", () => {
  it("draws only the blocks near the view and the others as space, drawing a block once it nears", () => {
    const observed: { element: Element; report: (near: boolean) => void }[] = [];
    const original = globalThis.IntersectionObserver;
    globalThis.IntersectionObserver = class {
      constructor(private readonly callback: IntersectionObserverCallback) {}
      observe(element: Element) {
        observed.push({
          element,
          report: (near) =>
            this.callback(
              [{ isIntersecting: near } as IntersectionObserverEntry],
              this as unknown as IntersectionObserver,
            ),
        });
      }
      disconnect() {}
    } as unknown as typeof IntersectionObserver;
    try {
      const rows = Array.from({ length: 160 }, (_, i) =>
        normalizeChainRow({ partCode: `P${i + 1}`, nominalDim: 1 }),
      );
      loadChain(rows);
      render(<ResultsSummaryPanel />);
      expect(recapItems()).toHaveLength(50);
      expect(recapItems()[0][0]).toBe("P1 · Unnamed");
      const blocks = document.querySelectorAll<HTMLElement>("[data-slot=recap-block]");
      expect(blocks).toHaveLength(4);
      // A block not drawn yet keeps the room its items are taken to need.
      expect(blocks[3].style.height).toBe(`${10 * 58}px`);
      act(() => observed.find(({ element }) => element === blocks[3])!.report(true));
      expect(recapItems()).toHaveLength(60);
      expect(recapItems().at(-1)![0]).toBe("P160 · Unnamed");
    } finally {
      globalThis.IntersectionObserver = original;
    }
  });
});
