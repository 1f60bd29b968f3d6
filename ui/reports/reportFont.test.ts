import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";

/** The bytes as the writer takes a file: one character a byte. */
const binaryText = (bytes: Uint8Array) => Buffer.from(bytes).toString("latin1");

/** A body that starts like a TrueType file and is `size` bytes long. */
function trueTypeBody(size: number): Uint8Array {
  const bytes = new Uint8Array(size);
  bytes.set([0, 1, 0, 0]);
  bytes[size - 1] = 0xab;
  return bytes;
}

type Answer = Uint8Array | number | Error;

/** A fetch that answers each address from the table: bytes, an error status, or a failure. */
function stubFetch(answers: Record<string, Answer>) {
  const fetchMock = vi.fn(async (address: string) => {
    const answer = answers[address];
    if (answer instanceof Error || answer === undefined) throw answer ?? new TypeError("offline");
    if (typeof answer === "number") return new Response("no", { status: answer });
    return new Response(answer as BlobPart, { status: 200 });
  });
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

// The font is held per run: each test loads a fresh copy of the module.
async function freshModule() {
  vi.resetModules();
  return import("./reportFont");
}

describe("loadReportFont", () => {
  let embedded: string;
  let publicCopy: string;
  let fallback: string;
  let fallbackCopy: string;

  beforeEach(async () => {
    const module = await freshModule();
    [embedded, publicCopy] = module.reportFontSources;
    [fallback, fallbackCopy] = module.fallbackFontSources;
  });
  afterEach(() => vi.unstubAllGlobals());

  test("each font's embedded file comes first, its public copy second", () => {
    expect([embedded, fallback]).toEqual([
      "/fonts/NotoSansSC-Regular.ttf",
      "/fonts/DejaVuSans.ttf",
    ]);
    expect(publicCopy).toMatch(/^https:\/\/[^/]+\/fonts\/NotoSansSC-Regular\.ttf$/);
    expect(fallbackCopy).toMatch(/^https:\/\/[^/]+\/fonts\/DejaVuSans\.ttf$/);
  });

  test("usable embedded files are taken and the public copies never asked", async () => {
    const [main, second] = [trueTypeBody(2048), trueTypeBody(1500)];
    const fetchMock = stubFetch({ [embedded]: main, [fallback]: second });
    const { loadReportFont } = await freshModule();
    await expect(loadReportFont()).resolves.toEqual({
      main: binaryText(main),
      fallback: binaryText(second),
    });
    expect(fetchMock.mock.calls.map(([address]) => address).sort()).toEqual(
      [embedded, fallback].sort(),
    );
  });

  test.each([
    ["a failed fetch", new TypeError("Failed to fetch")],
    ["an error status", 404],
    ["a body under 1024 bytes", trueTypeBody(1023)],
    ["a page that is no font", new TextEncoder().encode(`<!doctype html>${" ".repeat(2000)}`)],
  ])("%s of the embedded file falls back to the public copy", async (_, answer) => {
    const body = trueTypeBody(1024);
    const second = trueTypeBody(1100);
    const fetchMock = stubFetch({ [embedded]: answer, [publicCopy]: body, [fallback]: second });
    const { loadReportFont } = await freshModule();
    await expect(loadReportFont()).resolves.toEqual({
      main: binaryText(body),
      fallback: binaryText(second),
    });
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  test("concurrent callers share one load, and the fonts are fetched once per run", async () => {
    const fetchMock = stubFetch({ [embedded]: trueTypeBody(4096), [fallback]: trueTypeBody(2048) });
    const { loadReportFont } = await freshModule();
    const [first, second] = await Promise.all([loadReportFont(), loadReportFont()]);
    expect(second).toBe(first);
    await loadReportFont();
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  test.each([
    ["the report font", () => ({ [fallback]: trueTypeBody(2048) })],
    ["the second font", () => ({ [embedded]: trueTypeBody(2048) })],
  ])("no source gives %s: the fixed failure, remembered for the run", async (_, answers) => {
    const offline = new TypeError("offline");
    const fetchMock = stubFetch(answers());
    const { loadReportFont } = await freshModule();
    const failure = await loadReportFont().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe("无法加载 PDF 中文字体");
    expect((failure as Error).cause).toEqual(offline);

    // Later exports fail at once with the same error, without fetching again.
    const tried = fetchMock.mock.calls.length;
    await expect(loadReportFont()).rejects.toBe(failure);
    expect(fetchMock).toHaveBeenCalledTimes(tried);
  });
});

describe("toBase64", () => {
  test("matches the platform's encoding across slice boundaries", async () => {
    const { toBase64 } = await freshModule();
    const bytes = Uint8Array.from({ length: 0x8000 * 2 + 7 }, (_, i) => (i * 37) % 256);
    expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});
