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

  beforeEach(async () => {
    [embedded, publicCopy] = (await freshModule()).reportFontSources;
  });
  afterEach(() => vi.unstubAllGlobals());

  test("the embedded file comes first, the public copy second", async () => {
    expect(embedded).toBe("/fonts/NotoSansSC-Regular.ttf");
    expect(publicCopy).toMatch(/^https:\/\/[^/]+\/fonts\/NotoSansSC-Regular\.ttf$/);
  });

  test("a usable embedded file is taken and the public copy never asked", async () => {
    const body = trueTypeBody(2048);
    const fetchMock = stubFetch({ [embedded]: body });
    const { loadReportFont } = await freshModule();
    await expect(loadReportFont()).resolves.toBe(binaryText(body));
    expect(fetchMock.mock.calls.map(([address]) => address)).toEqual([embedded]);
  });

  test.each([
    ["a failed fetch", new TypeError("Failed to fetch")],
    ["an error status", 404],
    ["a body under 1024 bytes", trueTypeBody(1023)],
    ["a page that is no font", new TextEncoder().encode(`<!doctype html>${" ".repeat(2000)}`)],
  ])("%s of the embedded file falls back to the public copy", async (_, answer) => {
    const body = trueTypeBody(1024);
    const fetchMock = stubFetch({ [embedded]: answer, [publicCopy]: body });
    const { loadReportFont } = await freshModule();
    await expect(loadReportFont()).resolves.toBe(binaryText(body));
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  test("concurrent callers share one load, and a font is fetched once per run", async () => {
    const fetchMock = stubFetch({ [embedded]: trueTypeBody(4096) });
    const { loadReportFont } = await freshModule();
    const [first, second] = await Promise.all([loadReportFont(), loadReportFont()]);
    expect(second).toBe(first);
    await loadReportFont();
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  test("no source gives a font: the fixed failure, remembered for the run", async () => {
    const offline = new TypeError("Failed to fetch");
    const fetchMock = stubFetch({ [embedded]: 500, [publicCopy]: offline });
    const { loadReportFont } = await freshModule();
    const failure = await loadReportFont().catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe("无法加载 PDF 中文字体");
    expect((failure as Error).cause).toBe(offline);

    // Later exports fail at once with the same error, without fetching again.
    await expect(loadReportFont()).rejects.toBe(failure);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });
});

describe("toBase64", () => {
  test("matches the platform's encoding across slice boundaries", async () => {
    const { toBase64 } = await freshModule();
    const bytes = Uint8Array.from({ length: 0x8000 * 2 + 7 }, (_, i) => (i * 37) % 256);
    expect(toBase64(bytes)).toBe(Buffer.from(bytes).toString("base64"));
  });
});
