import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { computeAnalysis } from "../core/engine";
import { defaultSpecification, seedChainRows, type ChainRow } from "../core/records";
import { normalizeChainRow } from "../core/normalize";
import { appActions } from "../core/store";
import { recordingContext } from "../testing/recordingCanvas";
import { ChainDiagramViewer } from "./ChainDiagramViewer";

function renderViewer(rows: readonly ChainRow[]) {
  const analysis = computeAnalysis({ specification: defaultSpecification, chainRows: rows });
  return render(
    <ChainDiagramViewer
      chainRows={rows}
      specification={defaultSpecification}
      analysis={analysis}
    />,
  );
}

const click = (element: HTMLElement) => act(() => void fireEvent.click(element));
const zoomText = () => screen.getByText(/^\d+%$/).textContent;
const drawing = () => document.querySelector("svg[data-slot=chain-diagram]") as SVGSVGElement;

afterEach(() => act(() => appActions.setLocale("en-US")));

describe("ChainDiagramViewer", () => {
  it("shows the placeholder while nothing is drawn", () => {
    renderViewer([normalizeChainRow({})]);
    expect(screen.getByText("Dimension Chain Diagram")).toBeInTheDocument();
    expect(screen.getByText("Add chain data to generate the diagram")).toBeInTheDocument();
    expect(drawing()).toBeNull();
    expect(screen.queryByRole("button", { name: "Zoom in" })).toBeNull();
  });

  it("zooms out in steps of 0.15 down to 0.5, in up to 3, and resets", async () => {
    renderViewer(seedChainRows());
    // The drawing follows the page's first frame.
    await waitFor(() => expect(drawing()).not.toBeNull());
    const out = screen.getByRole("button", { name: "Zoom out" });
    const zoomIn = screen.getByRole("button", { name: "Zoom in" });
    const reset = screen.getByRole("button", { name: "Reset zoom" });
    expect(zoomText()).toBe("100%");
    expect(reset).toBeDisabled();
    // Unmeasured (jsdom has no layout): the drawing stands at its natural size times the zoom.
    expect(drawing()).toHaveAttribute("width", "520");
    const seen = [];
    for (let i = 0; i < 4; i += 1) {
      click(out);
      seen.push(zoomText());
    }
    expect(seen).toEqual(["85%", "70%", "55%", "50%"]);
    expect(out).toBeDisabled();
    expect(drawing()).toHaveAttribute("width", "260");
    click(reset);
    expect(zoomText()).toBe("100%");
    for (let i = 0; i < 14; i += 1) click(zoomIn);
    expect(zoomText()).toBe("300%");
    expect(zoomIn).toBeDisabled();
  });

  it("zooms with Ctrl + wheel and leaves a plain wheel to scrolling", () => {
    renderViewer(seedChainRows());
    const box = document.querySelector("[data-chain-diagram]") as HTMLElement;
    const plain = fireEvent.wheel(box, { deltaY: 100 });
    expect(plain).toBe(true);
    expect(zoomText()).toBe("100%");
    const zoomed = fireEvent.wheel(box, { deltaY: 100, ctrlKey: true });
    expect(zoomed).toBe(false); // default prevented
    expect(zoomText()).toBe("85%");
    fireEvent.wheel(box, { deltaY: -100, ctrlKey: true });
    fireEvent.wheel(box, { deltaY: -100, ctrlKey: true });
    expect(zoomText()).toBe("115%");
  });

  it("speaks the store's language", () => {
    act(() => appActions.setLocale("zh-CN"));
    renderViewer(seedChainRows());
    expect(screen.getByText("尺寸链图示")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "缩小" })).toHaveAttribute("title", "缩小");
    expect(screen.getByRole("img", { name: "尺寸链示意图" })).toBeInTheDocument();
  });
});

function longChain(count = 600): ChainRow[] {
  const seed = seedChainRows();
  return Array.from({ length: count }, (_, i) =>
    normalizeChainRow({ ...seed[i % seed.length], id: `row-${i}`, no: i + 1, partCode: `P${i}` }),
  );
}

/** Gives the viewer's box room (jsdom lays nothing out): 600 × 400 inside its padding. */
function boxWithRoom(height = 408) {
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(608);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(height);
}

afterEach(() => vi.restoreAllMocks());

describe("the fit of the drawing", () => {
  it.each([
    // rows, box height, the drawing's width: fitted whole where readable, else to the box's width
    ["the seed chain in a short box, fitted whole", 3, 150, 520 * (142 / 172)],
    ["200 rows, fitted to the box's width", 200, 408, 600],
  ])("%s", async (_, count, height, width) => {
    boxWithRoom(height);
    renderViewer(count === 3 ? seedChainRows() : longChain(count));
    await waitFor(() => expect(drawing()).not.toBeNull());
    expect(Number(drawing().getAttribute("width"))).toBeCloseTo(width, 6);
    // Zoom still scales what the fit gives.
    click(screen.getByRole("button", { name: "Zoom in" }));
    expect(Number(drawing().getAttribute("width"))).toBeCloseTo(width * 1.15, 6);
  });
});

describe("a long chain's diagram", () => {
  it("is drawn from its layout, band by band, only where it is seen, and again where a scroll brings it", async () => {
    const contexts: ReturnType<typeof recordingContext>[] = [];
    const { getContext } = HTMLCanvasElement.prototype;
    HTMLCanvasElement.prototype.getContext = function () {
      const context = recordingContext();
      contexts.push(context);
      return context;
    } as unknown as typeof getContext;
    boxWithRoom();
    try {
      renderViewer(longChain());
      const box = await screen.findByRole("img", { name: "Dimension chain diagram" });
      expect(box.tagName).toBe("DIV");
      expect(document.querySelector("svg[data-slot=chain-diagram]")).toBeNull();
      // Fitted to the box's width: the whole drawing is tall, and the box scrolls.
      expect(box.style.width).toBe("600px");
      expect(parseFloat(box.style.height)).toBeGreaterThan(19000);
      // The picture waits for a pause and draws its bands in tasks apart.
      const shown = async () =>
        waitFor(() => {
          const canvas = box.querySelector("canvas");
          if (canvas === null) throw new Error("no picture shown yet");
          return canvas;
        });
      const canvas = await shown();
      // The part in view and half a view more below it, not the whole drawing.
      expect([canvas.width, canvas.height]).toEqual([600, 612]);
      expect([canvas.style.top, canvas.style.height]).toEqual(["0px", "612px"]);
      const texts = (context: ReturnType<typeof recordingContext>) =>
        context.marks.flatMap((mark) => (mark.kind === "fillText" ? [mark.text] : []));
      const first = texts(contexts[0]);
      expect(first).toContain("P0=8");
      expect(first.some((text) => text?.startsWith("P100="))).toBe(false);
      // Several bands, each cleared and drawn within its own rows of pixels, covering it all.
      const cleared = contexts[0].marks.filter((mark) => mark.kind === "clearRect");
      expect(cleared.length).toBeGreaterThan(1);
      expect(cleared.reduce((sum, mark) => sum + (mark.path[0][4] ?? 0), 0)).toBe(612);

      // Scrolled 5,000 px down: the rows then in view.
      const scroller = document.querySelector("[data-chain-diagram]") as HTMLElement;
      vi.spyOn(box, "getBoundingClientRect").mockReturnValue(new DOMRect(0, -5000, 600, 19000));
      act(() => void fireEvent.scroll(scroller));
      await waitFor(() => expect(box.querySelector("canvas")?.style.top).toBe(`${5000 - 204}px`));
      const later = texts(contexts.at(-1)!);
      // 5,000 px at 600 / 520 px per unit is about drawing row 154.
      expect(later.some((text) => text?.startsWith("P154="))).toBe(true);
      expect(later).not.toContain("P0=8");
    } finally {
      HTMLCanvasElement.prototype.getContext = getContext;
    }
  });

  it("waits for a box with room before it draws anything", async () => {
    renderViewer(longChain());
    await screen.findByRole("button", { name: "Zoom in" });
    await act(() => new Promise((done) => setTimeout(done, 50)));
    expect(screen.queryByRole("img", { name: "Dimension chain diagram" })).toBeNull();
  });
});
