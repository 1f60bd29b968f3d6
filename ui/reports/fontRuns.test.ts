import { readFileSync } from "node:fs";
import type { jsPDF } from "jspdf";
import { afterAll, beforeAll, describe, expect, test, vi } from "vitest";
import { fontRuns, replacementMark, type GlyphTest } from "./fontRuns";
import { wrapText } from "./pageModel";

describe("a text's runs", () => {
  // "main" has Latin and Chinese, "second" the signs and the mark.
  const glyphs: Record<string, RegExp> = { main: /[ -~°€✓中]/u, second: /[⌀⏥\ufffd]/u };
  const has: GlyphTest = (family, code) => glyphs[family].test(String.fromCodePoint(code));
  const runs = (text: string, families = ["main", "second"]) =>
    fontRuns(text, families, has).map(({ text: shown, family }) => `${family}:${shown}`);

  test.each([
    [
      "a text the first font holds is one run",
      "Bore 12 H7 ✓ € 20 °C",
      ["main:Bore 12 H7 ✓ € 20 °C"],
    ],
    ["a sign it lacks is a run of the second", "⌀12-H7", ["second:⌀", "main:12-H7"]],
    [
      "runs alternate where the fonts do",
      "Bore ⌀12 ⏥⌀ 中",
      ["main:Bore ", "second:⌀", "main:12 ", "second:⏥⌀", "main: 中"],
    ],
    [
      "a character neither has is the mark",
      "A\u{1F527}B\u0378",
      ["main:A", "second:\ufffd", "main:B", "second:\ufffd"],
    ],
    ["white space neither has is a blank", "A\tB", ["main:A B"]],
    ["an empty text has no runs", "", []],
  ])("%s", (_, text, expected) => {
    expect(runs(text)).toEqual(expected);
  });

  test("the current font is asked first", () => {
    expect(runs("⌀1", ["second", "main"])).toEqual(["second:⌀", "main:1"]);
  });

  test("with no font that has the mark, the first font draws it", () => {
    expect(fontRuns("\u{1F527}", ["main"], has)).toEqual([
      { text: replacementMark, family: "main" },
    ]);
  });
});

describe("a report document's texts in the two fonts", () => {
  const fonts = `${import.meta.dirname}/../public/fonts`;
  let doc: jsPDF;

  beforeAll(async () => {
    const files = ["NotoSansSC-Regular.ttf", "DejaVuSans.ttf"].map(
      (name) => new Uint8Array(readFileSync(`${fonts}/${name}`)),
    );
    vi.stubGlobal(
      "fetch",
      vi.fn(async (address: string) => {
        const file = address.endsWith("DejaVuSans.ttf") ? files[1] : files[0];
        return new Response(file as BlobPart, { status: 200 });
      }),
    );
    const { createReportDocument } = await import("./pageModel");
    doc = await createReportDocument();
    doc.setFontSize(9);
  });
  afterAll(() => vi.unstubAllGlobals());

  /** The width of a text in one font, as the writer measures it. */
  const widthIn = (family: string, text: string) => {
    doc.setFont(family, "normal");
    const width = doc.getTextWidth(text);
    doc.setFont("NotoSansSC", "normal");
    return width;
  };

  test("a text is as wide as its runs, each in its own font", () => {
    const sign = widthIn("DejaVuSans", "⌀");
    expect(sign).toBeGreaterThan(1);
    expect(doc.getTextWidth("Bore ⌀12")).toBeCloseTo(widthIn("NotoSansSC", "Bore 12") + sign, 6);
    // A mark for the unknown character, as wide as the mark itself.
    expect(doc.getTextWidth("\u{1F527}")).toBeCloseTo(widthIn("DejaVuSans", "\ufffd"), 6);
  });

  test("wrapping counts the signs: a code breaks after its hyphen where the sign leaves no room", () => {
    const room = doc.getTextWidth("⌀12-H7");
    expect(wrapText(doc, "⌀12-H7 ⌀12-g6", room)).toEqual(["⌀12-H7", "⌀12-g6"]);
    expect(wrapText(doc, "⌀12-H7", room - 0.1)).toEqual(["⌀12-", "H7"]);
  });

  test("a right-aligned text of two fonts is drawn run by run, ending at its x", () => {
    doc.addPage();
    doc.text("Bore ⌀12", 100, 50, { align: "right" });
    // The last three text blocks of the content: a font, a position (points), the glyphs.
    const blocks = doc.output().match(/BT\n\/F\d+ [^]*?ET/g) ?? [];
    const runs = blocks.slice(-3).map((block) => {
      const [, font, x, y] = /\/(F\d+)[^]*?([\d.]+) ([\d.]+) Td/.exec(block) ?? [];
      return { font, x: (Number(x) * 25.4) / 72, y: Number(y) };
    });
    const [bore, sign, figures] = runs;
    expect(bore.font).toBe(figures.font);
    expect(sign.font).not.toBe(bore.font);
    expect(new Set(runs.map((run) => run.y)).size).toBe(1);
    expect(sign.x).toBeCloseTo(bore.x + widthIn("NotoSansSC", "Bore "), 3);
    expect(figures.x + widthIn("NotoSansSC", "12")).toBeCloseTo(100, 3);
    // The font selected before is selected again.
    expect(doc.getFont().fontName).toBe("NotoSansSC");
  });
});
