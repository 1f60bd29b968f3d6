import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { computeAnalysis } from "../core/engine";
import { defaultSpecification, seedChainRows, type ChainRow } from "../core/records";
import { normalizeChainRow } from "../core/normalize";
import { appActions } from "../core/store";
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

// Rendering the whole view in jsdom is slow on a loaded machine; these cases wait longer.
describe("ChainDiagramViewer", { timeout: 20000 }, () => {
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

function longChain(): ChainRow[] {
  const seed = seedChainRows();
  return Array.from({ length: 600 }, (_, i) =>
    normalizeChainRow({ ...seed[i % seed.length], id: `row-${i}`, no: i + 1 }),
  );
}

describe("a long chain's diagram", { timeout: 20000 }, () => {
  it("is a picture rasterised band by band from the drawing's text, shown once complete", async () => {
    const made: Blob[] = [];
    const draws: number[][] = [];
    const { createObjectURL, revokeObjectURL } = URL;
    const { getContext } = HTMLCanvasElement.prototype;
    const { Image } = window;
    URL.createObjectURL = (blob: Blob) => (made.push(blob), `blob:diagram-${made.length}`);
    URL.revokeObjectURL = () => {};
    HTMLCanvasElement.prototype.getContext = (() => ({
      drawImage: (_image: unknown, ...edges: number[]) => void draws.push(edges),
    })) as unknown as typeof getContext;
    // An image loads in a task of its own, as in a browser.
    window.Image = class {
      onload: (() => void) | null = null;
      set src(_url: string) {
        setTimeout(() => this.onload?.());
      }
      removeAttribute() {}
    } as unknown as typeof Image;
    // The viewer's box has room (jsdom lays nothing out).
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(608);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(408);
    try {
      renderViewer(longChain());
      const box = await screen.findByRole("img", { name: "Dimension chain diagram" });
      expect(box.tagName).toBe("DIV");
      expect(document.querySelector("svg[data-slot=chain-diagram]")).toBeNull();
      const canvas = await waitFor(() => {
        const shown = box.querySelector("canvas");
        if (shown === null) throw new Error("no picture shown yet");
        return shown;
      });
      // Each band's text drawn clipped to its rows of pixels, top to bottom, the whole height.
      expect(draws.length).toBeGreaterThan(10);
      expect(made).toHaveLength(draws.length);
      let y = 0;
      for (const [sx, sy, width, height, dx, dy, toWidth, toHeight] of draws) {
        expect([sx, sy, width, height]).toEqual([dx, dy, toWidth, toHeight]);
        expect([sx, sy, width]).toEqual([0, y, canvas.width]);
        y += height;
      }
      expect(y).toBe(canvas.height);
      // Fitted to the box: 400 pixels high, the width in proportion.
      expect(canvas.height).toBe(400);
      expect(canvas.width).toBeLessThan(50);
      expect(made[0].type).toBe("image/svg+xml");
      const text = await new Promise<string>((resolve) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.readAsText(made[0]);
      });
      expect(text).toMatch(/^<svg xmlns="http:\/\/www.w3.org\/2000\/svg"/);
    } finally {
      Object.assign(URL, { createObjectURL, revokeObjectURL });
      HTMLCanvasElement.prototype.getContext = getContext;
      window.Image = Image;
      vi.restoreAllMocks();
    }
  });

  it("waits for a box with room before it draws anything", async () => {
    renderViewer(longChain());
    await screen.findByRole("button", { name: "Zoom in" });
    await act(() => new Promise((done) => setTimeout(done, 50)));
    expect(screen.queryByRole("img", { name: "Dimension chain diagram" })).toBeNull();
  });
});
