import { readFileSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { computeAnalysis } from "../core/engine";
import { workingCopyOf } from "../core/normalize";
import type { Project } from "../core/records";
import type { Locale } from "../core/texts";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { recordingContext } from "../testing/recordingCanvas";
import { crowdedChains } from "../testing/crowdedChains";
import { longChainProject, threeChainProject } from "../testing/reportFixtures";
import { chainDiagramMetrics } from "../drawing/chainDiagramModel";
import type { ThreadRequest } from "./reportBuild";

const fontFile = new Uint8Array(
  readFileSync(`${import.meta.dirname}/../public/fonts/NotoSansSC-Regular.ttf`),
);
const exportedAt = "3/14/2026, 9:26:53 AM";

/** The store's fields a report is gathered from, for the first chain of `project`. */
function stateOf(project: Project, locale: Locale = "en-US") {
  const copy = workingCopyOf(project.chains[0]);
  return {
    project,
    activeChainId: project.chains[0].id,
    ...copy,
    analysis: computeAnalysis(copy),
    locale,
  };
}

/** A document's text with what differs between two builds of it blanked: the date and the id. */
function comparable(bytes: Uint8Array): string {
  return Buffer.from(bytes)
    .toString("latin1")
    .replace(/\/(CreationDate|ModDate) \(D:[^)]*\)/g, "/$1 ()")
    .replace(/\/ID \[ ?<[0-9A-Fa-f]+> ?<[0-9A-Fa-f]+> ?\]/g, "/ID []");
}

/** jsdom draws nothing: SVG images load at once (or fail, for "broken" text), canvases record. */
function fakeImagesAndCanvases() {
  const contexts: ReturnType<typeof recordingContext>[] = [];
  class LoadingImage {
    onload: (() => void) | null = null;
    onerror: (() => void) | null = null;
    set src(address: string) {
      const broken = decodeURIComponent(address).includes("broken");
      setTimeout(() => (broken ? this.onerror?.() : this.onload?.()));
    }
  }
  vi.stubGlobal("Image", LoadingImage);
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (
    this: HTMLCanvasElement,
  ) {
    const context = Object.assign(recordingContext(), {
      fillRect: () => undefined,
      drawImage: () => undefined,
      // Pixels that tell the canvases' sizes apart.
      getImageData: (_x: number, _y: number, width: number, height: number) => ({
        data: Uint8ClampedArray.from({ length: width * height * 4 }, (_, i) => (i * width) % 251),
      }),
    });
    contexts.push(context);
    return context as unknown as CanvasRenderingContext2D;
  } as unknown as typeof HTMLCanvasElement.prototype.getContext);
  return contexts;
}

/**
 * A copy made by `structuredClone` (which refuses what a worker could not be sent and moves the
 * buffers handed over) with its byte arrays made again here: the test's page has byte arrays of
 * its own kind, as the writer sees them.
 */
function copied<T>(message: T, transfer: Transferable[]): T {
  const again = (value: unknown): unknown => {
    if (ArrayBuffer.isView(value)) return new Uint8Array(value as Uint8Array);
    if (Array.isArray(value)) return value.map(again);
    if (typeof value !== "object" || value === null) return value;
    return Object.fromEntries(Object.entries(value).map(([key, each]) => [key, again(each)]));
  };
  return again(structuredClone(message, { transfer })) as T;
}

/** A worker run in this thread: every message is copied and arrives a task later. */
function fakeWorkers(handler: typeof import("./reportBuild").reportThreadHandler) {
  const workers: FakeWorker[] = [];
  class FakeWorker {
    onmessage: ((event: MessageEvent) => void) | null = null;
    onerror: ((event: { message: string }) => void) | null = null;
    readonly requests: ThreadRequest[] = [];
    private readonly handle = handler((answer, transfer) => {
      const copy = copied(answer, transfer);
      setTimeout(() => this.onmessage?.({ data: copy } as MessageEvent));
    });
    constructor(readonly url: URL) {
      workers.push(this);
    }
    postMessage(request: ThreadRequest, transfer: Transferable[] = []) {
      const copy = copied(request, transfer);
      this.requests.push(copy);
      setTimeout(() => this.handle(copy));
    }
    terminate() {}
  }
  vi.stubGlobal("Worker", FakeWorker);
  return workers;
}

// The report thread and the font are held per run: each test starts from fresh modules. The
// writer itself is not loaded afresh: the image kind the page model teaches it goes with the
// page model's own copy.
async function freshRun() {
  vi.resetModules();
  const { jsPDF } = await import("jspdf");
  delete (jsPDF.API as unknown as Record<string, unknown>).processFLATE_RGB;
  const [build, thread, exports, chain, project, page, inputs, images, rasterize] =
    await Promise.all([
      import("./reportBuild"),
      import("./reportThread"),
      import("./reportExport"),
      import("./chainReport"),
      import("./projectReport"),
      import("./pageModel"),
      import("./reportInputs"),
      import("./reportImages"),
      import("./rasterize"),
    ]);
  const workers = fakeWorkers(build.reportThreadHandler);
  return {
    workers,
    ...thread,
    ...exports,
    ...chain,
    ...project,
    ...page,
    ...inputs,
    ...images,
    ...rasterize,
  };
}

let host: FakeHost;
let fetchMock: ReturnType<typeof vi.fn>;
let contexts: ReturnType<typeof fakeImagesAndCanvases>;

beforeEach(() => {
  host = installFakeHost();
  contexts = fakeImagesAndCanvases();
  fetchMock = vi.fn(async () => new Response(fontFile as BlobPart, { status: 200 }));
  vi.stubGlobal("fetch", fetchMock);
  vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("the report thread", { timeout: 60_000 }, () => {
  test.each([
    ["the chain report with its diagram and chart", "chain", "en-US"],
    ["the Chinese chain report", "chain", "zh-CN"],
    ["the project report of three chains", "project", "en-US"],
  ] as const)("builds %s byte for byte as the page's own build does", async (_, kind, locale) => {
    const run = await freshRun();
    const state = stateOf(threeChainProject(locale), locale);
    const bytes =
      kind === "chain"
        ? [
            run.documentBytes(
              await run.buildChainReport(run.chainReportInputOf(state, exportedAt)),
            ),
            await run.reportBytes({ kind, input: run.chainReportInputOf(state, exportedAt) }),
          ]
        : [
            run.documentBytes(
              await run.buildProjectReport(await run.projectReportInputOf(state, exportedAt)),
            ),
            await run.reportBytes({
              kind,
              input: await run.projectReportInputOf(state, exportedAt),
            }),
          ];
    expect(comparable(bytes[1])).toBe(comparable(bytes[0]));
    // Built in the worker: the page sent the input with keys for its images, then the images.
    const [worker] = run.workers;
    const [request, ...images] = worker.requests;
    expect(request).toMatchObject({ type: "build", kind });
    expect(JSON.stringify(request)).not.toContain("<svg");
    expect(images.map((each) => each.type === "image" && each.image?.widthPx)).not.toContain(
      undefined,
    );
    expect(images).toHaveLength(kind === "chain" ? 2 : 4);
  });

  test("a long chain's picture places its block labels as the drawing does, crowded rows on lines above them", async () => {
    const run = await freshRun();
    const plates = crowdedChains()["forty 1 mm plates, unnamed"];
    const project = longChainProject(600);
    const rows = project.chains[0].chainRows.map((row, index) => ({
      ...plates[index % plates.length],
      id: row.id,
      no: row.no,
    }));
    const state = stateOf({ ...project, chains: [{ ...project.chains[0], chainRows: rows }] });
    const picture = run.chainReportInputOf(state, exportedAt).diagramPicture!;
    const drawn = chainDiagramMetrics(picture.layout);
    expect(drawn.blockLabels.flat().some((label) => label.line > 0)).toBe(true);
    expect(picture.metrics.height).toBe(drawn.height);
    expect(picture.metrics.blockLabels).toEqual(drawn.blockLabels);
  });

  test("a long chain's diagram is drawn from its layout in bands over several tasks, at its SVG image's size", async () => {
    const run = await freshRun();
    const state = stateOf(longChainProject(600));
    const input = run.chainReportInputOf(state, exportedAt);
    expect(input.diagramSvg).toBeUndefined();
    const picture = input.diagramPicture!;
    // What goes to the report thread can be sent there: the picture stays on the page.
    expect(() => structuredClone(run.imagesOf(input, "key").input)).not.toThrow();
    const { renderChainDiagramSvg } = await import("../drawing/chainDiagramSvg");
    const svg = renderChainDiagramSvg(state.chainRows, state.specification, state.analysis)!;
    const asSvg = await run.rasterizeSvg(svg, run.rasterScale, run.reportImageBox);

    // Every look at the clock finds 3 ms gone: a task draws a few bands, then yields.
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 3));
    const made = run.rasterizePicture(picture);
    const context = contexts[contexts.length - 1];
    let drawnBeforeTimer = -1;
    setTimeout(() => (drawnBeforeTimer = context.marks.length));
    const image = await made;

    expect([image.widthPx, image.heightPx]).toEqual([asSvg.widthPx, asSvg.heightPx]);
    expect(drawnBeforeTimer).toBeGreaterThan(0);
    expect(drawnBeforeTimer).toBeLessThan(context.marks.length);
    // Stretched to the whole canvas as the SVG image is: each axis at its own scale (texts are
    // placed in pixels, at that scale).
    const stretch = [
      image.widthPx / picture.metrics.width,
      0,
      0,
      image.heightPx / picture.metrics.height,
      0,
      0,
    ].join();
    const shapes = context.marks.filter((mark) => mark.kind === "fill" || mark.kind === "stroke");
    expect(shapes.length).toBeGreaterThan(600);
    expect(new Set(shapes.map((mark) => mark.transform.join()))).toEqual(new Set([stretch]));
  });

  test("a font that cannot be loaded fails the export and every later one, fetched no more", async () => {
    fetchMock.mockRejectedValue(new TypeError("Failed to fetch"));
    const run = await freshRun();
    const input = run.chainReportInputOf(stateOf(threeChainProject()), exportedAt);
    const failure = await run.exportChainPdf(input).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect(failure).toMatchObject({ name: "PdfExportError", message: "无法加载 PDF 中文字体" });
    const tried = fetchMock.mock.calls.length;
    await expect(run.exportChainPdf(input)).rejects.toThrow("无法加载 PDF 中文字体");
    expect(fetchMock).toHaveBeenCalledTimes(tried);
    expect(host.callsOf("plugin:dialog|save")).toHaveLength(0);
  });

  test("an image that cannot be decoded fails the export with its text; nothing is saved", async () => {
    const run = await freshRun();
    const input = {
      ...run.chainReportInputOf(stateOf(threeChainProject()), exportedAt),
      distributionChartSvg: "<svg><text>broken</text></svg>",
    };
    await expect(run.exportChainPdf(input)).rejects.toMatchObject({
      name: "PdfExportError",
      message: "无法渲染尺寸链示意图",
    });
    expect(host.callsOf("plugin:dialog|save")).toHaveLength(0);
  });

  test("a worker that stops fails the export under way with the report's text; the next is built on the page", async () => {
    const run = await freshRun();
    const input = run.chainReportInputOf(stateOf(threeChainProject()), exportedAt);
    host.saveAnswer = "/home/u/r.pdf";
    const first = run.exportChainPdf(input);
    run.workers[0].onerror?.({ message: "" });
    await expect(first).rejects.toMatchObject({
      message: "Failed to export PDF. Please try again later.",
    });
    await run.exportChainPdf(input);
    expect(run.workers).toHaveLength(1);
    expect(new TextDecoder().decode(host.files.get("/home/u/r.pdf")!.slice(0, 5))).toBe("%PDF-");
  });
});
