import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { okChainReportInput } from "../testing/reportFixtures";

// How often the PDF writer and its table component were loaded in this run.
const loads = { writer: 0, tables: 0 };

// A writer that keeps the files it is given: enough for a document to take the report font.
class FakeWriter {
  static API = {};
  readonly files = new Map<string, string>();
  readonly internal = {
    getFont: () => ({ fontName: "NotoSansSC" }),
    events: { subscribe: () => undefined },
  };
  setLineHeightFactor() {}
  addFileToVFS(name: string, file: string) {
    this.files.set(name, file);
  }
  addFont() {}
  setFont() {}
}

/** A body that starts like a TrueType file, `size` bytes of a pattern. */
function trueTypeBody(size: number): Uint8Array {
  const bytes = Uint8Array.from({ length: size }, (_, i) => (i * 131 + 7) % 256);
  bytes.set([0, 1, 0, 0]);
  return bytes;
}

const binary = (bytes: Uint8Array) => Buffer.from(bytes).toString("latin1");
const noPause = () => Promise.resolve();

function stubFetch(answer: Uint8Array | Error) {
  const fetchMock = vi.fn(async () => {
    if (answer instanceof Error) throw answer;
    return new Response(answer as BlobPart, { status: 200 });
  });
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

// The code and the font are held per run: each test starts from fresh modules.
async function freshRun() {
  vi.resetModules();
  loads.writer = 0;
  loads.tables = 0;
  vi.doMock("jspdf", () => {
    loads.writer += 1;
    return { jsPDF: FakeWriter };
  });
  vi.doMock("jspdf-autotable", () => {
    loads.tables += 1;
    return { autoTable: () => undefined };
  });
  const [warmUp, pageModel, exportPdf, reportExport] = await Promise.all([
    import("./reportWarmUp"),
    import("./pageModel"),
    import("./exportPdf"),
    import("./reportExport"),
  ]);
  return { ...warmUp, ...pageModel, ...exportPdf, ...reportExport };
}

describe("the reports' warm-up", () => {
  beforeEach(() => vi.spyOn(console, "warn").mockImplementation(() => undefined));
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  test("loads the writer and the font once; the first document takes them without loading again", async () => {
    const body = trueTypeBody(0x6000 * 3 + 5);
    const fetchMock = stubFetch(body);
    const run = await freshRun();
    // Every piece of the encoding outlasts its budget, so the warm-up pauses after each one.
    let clock = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (clock += 10));
    const pause = vi.fn(noPause);

    await run.warmUpReports(pause);
    expect(loads).toEqual({ writer: 1, tables: 1 });
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(pause.mock.calls.length).toBeGreaterThanOrEqual(4);

    const pausesBefore = pause.mock.calls.length;
    const doc = (await run.createReportDocument()) as unknown as { files: Map<string, string> };
    expect(doc.files.get("NotoSansSC-Regular.ttf")).toBe(binary(body));
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(loads).toEqual({ writer: 1, tables: 1 });
    expect(pause).toHaveBeenCalledTimes(pausesBefore);
  });

  test("a font that could not be loaded fails the later export with the same text, fetched no more", async () => {
    const offline = new TypeError("Failed to fetch");
    const fetchMock = stubFetch(offline);
    const run = await freshRun();

    await expect(run.warmUpReports(noPause)).resolves.toBeUndefined();
    const tried = fetchMock.mock.calls.length;
    expect(tried).toBe(2);

    const failure = await run.exportChainPdf(okChainReportInput()).catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(run.PdfExportError);
    expect((failure as Error).message).toBe("无法加载 PDF 中文字体");
    expect(fetchMock).toHaveBeenCalledTimes(tried);
    // The project report and every later export meet the same remembered failure.
    await expect(run.createReportDocument()).rejects.toThrow("无法加载 PDF 中文字体");
    expect(fetchMock).toHaveBeenCalledTimes(tried);
  });

  test("an export that starts while the warm-up waits ends the wait: the rest follows at once", async () => {
    const body = trueTypeBody(4096);
    stubFetch(body);
    const run = await freshRun();
    const never = vi.fn(() => new Promise<void>(() => undefined));

    const warmUp = run.warmUpReports(never);
    await Promise.resolve();
    expect(never).toHaveBeenCalledTimes(1);
    expect(loads.writer).toBe(0);

    run.reportExportStarted();
    await warmUp;
    expect(never).toHaveBeenCalledTimes(1);
    expect(loads).toEqual({ writer: 1, tables: 1 });
    const doc = (await run.createReportDocument()) as unknown as { files: Map<string, string> };
    expect(doc.files.get("NotoSansSC-Regular.ttf")).toBe(binary(body));
  });
});
