import { describe, expect, test, vi } from "vitest";
import { resultsTableHeight } from "./chainReport";
import { fakeTextDoc, type DrawnLine } from "../testing/fakeTextDoc";
import {
  contentEnd,
  drawKeyValueGrid,
  ensureSpace,
  lineHeight,
  marginX,
  pageTop,
  wrapText,
} from "./pageModel";
import { wholeWordLines } from "./projectReport";
import { fitImageBox, rasterScaleFor, rgbPixels, svgSize } from "./rasterize";

describe("the page-break rule", () => {
  test.each([
    [47, 38.96, 47, false],
    [228.04, 38.96, 228.04, false], // ends exactly at the content end: stays
    [228.05, 38.96, 18, true],
    [260, 0, 260, false],
    [267, 0.01, 18, true],
  ])("y %d with %d mm needed gives %d (new page: %s)", (y, height, expected, opened) => {
    const doc = { addPage: vi.fn() };
    expect(ensureSpace(doc, y, height)).toBe(expected);
    expect(doc.addPage).toHaveBeenCalledTimes(opened ? 1 : 0);
  });

  test("the limits: content ends at 267, a new page starts at 18, 9 pt lines are 3.65 apart", () => {
    expect(contentEnd).toBe(267);
    expect(pageTop).toBe(18);
    expect(lineHeight(9)).toBeCloseTo(3.65, 2);
  });

  test("the results table asks for room for all its rows at once", () => {
    expect(Math.abs(resultsTableHeight(3) - 38.96)).toBeLessThan(0.01);
    expect(Math.abs(resultsTableHeight(6) - 63.11)).toBeLessThan(0.01);
  });
});

describe("image sizes", () => {
  test.each([
    ['<svg viewBox="0 0 320 168" width="10" height="10">', 320, 168],
    ['<svg viewBox="0,0,520,240">', 520, 240],
    ['<svg viewBox="0 0 520 -4" width="52.5px" height="30">', 52.5, 30],
    ['<svg viewBox="0 0 NaN 4" width="0" height="30">', 800, 200],
    ["<svg>", 800, 200],
  ])("%s is %d × %d units", (svg, width, height) => {
    expect(svgSize(`${svg}</svg>`)).toEqual({ width, height });
  });

  test("the chart fills the height, a flat diagram the width, a tall one is held to 90 mm", () => {
    const box = { maxWidthMm: 174, maxHeightMm: 90 };
    const chart = fitImageBox({ widthPx: 1280, heightPx: 672 }, box);
    expect(chart.widthMm).toBeCloseTo(171.43, 2);
    expect(chart.heightMm).toBe(90);
    expect(fitImageBox({ widthPx: 2080, heightPx: 688 }, box)).toEqual({
      widthMm: 174,
      heightMm: (174 * 688) / 2080,
    });
    expect(fitImageBox({ widthPx: 2080, heightPx: 2080 }, box)).toEqual({
      widthMm: 90,
      heightMm: 90,
    });
  });

  test.each([
    ["the chart, 320 units printed 171.43 mm wide", 320, 171.43, 4],
    ["a flat diagram, 520 units printed 174 mm wide", 520, 174, 4],
    ["a tall diagram, 520 units printed 30 mm wide", 520, 30, ((30 / 25.4) * 600) / 520],
  ])("raster scale of %s: at most 4 px per unit and 600 ppi", (_, units, widthMm, scale) => {
    expect(rasterScaleFor(units, widthMm)).toBeCloseTo(scale, 9);
  });
});

describe("a canvas's pixels as RGB", () => {
  // Widths that leave 0 to 3 pixels after the last whole group of four.
  test.each([1, 3, 4, 7, 9])("%d pixels keep their order and drop only alpha", (count) => {
    const rgba = new Uint8ClampedArray(count * 4).map((_, i) => (i * 37 + 11) % 256);
    const context = { getImageData: () => ({ data: rgba }) as unknown as ImageData };
    const expected = Array.from(rgba).filter((_, i) => i % 4 !== 3);
    expect(Array.from(rgbPixels(context, count, 1))).toEqual(expected);
  });
});

describe("a summary chain label with a long word", () => {
  const long = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";

  test.each([
    ["whose words fit keeps its size and the table's wrapping", "ID 7 - Housing gap", { size: 9 }],
    ["shrinks until its word fits", "ID ABCDEFGHIJKLM", { size: 7.5 }],
    [
      "too wide at the smallest size breaks that word alone, on lines of its own",
      `ID ${long} - gap`,
      { size: 6.5, lines: ["ID", "ABCDEFGHIJKLMNO", "PQRSTUVWXYZ1234", "- gap"] },
    ],
  ])("%s", (_, text, expected) => {
    expect(wholeWordLines(fakeTextDoc(), text, 20, 9)).toEqual(expected);
  });
});

describe("a table cell's lines", () => {
  /** Every Latin character 1 mm wide, a Chinese one 2 mm. */
  function doc() {
    const fake = fakeTextDoc();
    fake.setFontSize(5);
    return fake;
  }

  test.each([
    ["a text that fits stays whole", "HOUSING-0001", 12, ["HOUSING-0001"]],
    [
      "a part code wraps after its hyphens",
      "HOUSING-LEFT-DATUM-FACE-0001-REV-C",
      13,
      ["HOUSING-LEFT-", "DATUM-FACE-", "0001-REV-C"],
    ],
    [
      "a prefix and a code break at the blank first",
      "Hole BRACKET-MOUNT-0003-B",
      12,
      ["Hole", "BRACKET-", "MOUNT-0003-B"],
    ],
    [
      "a token wider than the column alone is broken, on lines of its own",
      "Hole PN4711000000 A",
      5,
      ["Hole", "PN471", "10000", "00 A"],
    ],
    [
      "a broken piece keeps its hyphen with the character before it",
      "AB-CDEFGH-K",
      4,
      ["AB-", "CDEF", "GH-K"],
    ],
    ["a leading minus sign stays with its figure", "-98765.4321", 8, ["-98765.4", "321"]],
    [
      "the text's own line breaks are kept",
      "Hole/Shaft Fit\nFloat align",
      11,
      ["Hole/Shaft", "Fit", "Float align"],
    ],
    [
      "Chinese text breaks between characters",
      "左侧壳体基准面到轴承座",
      10,
      ["左侧壳体基", "准面到轴承", "座"],
    ],
    ["a comma never starts a line", "左侧壳体基准，面", 12, ["左侧壳体基", "准，面"]],
    ["an opening bracket never ends one", "孔板安装（B板）", 10, ["孔板安装", "（B板）"]],
    ["Chinese beside a code", "轴 SHAFT-SEAT", 9, ["轴 SHAFT-", "SEAT"]],
    ["an empty text is one empty line", "", 10, [""]],
    [
      "a deviation's minus after a slash or a blank stays with its figure",
      "H7 +0.022/-0.012 -0.0025",
      10,
      ["H7", "+0.022/-0.", "012", "-0.0025"],
    ],
    ["an exponent's minus stays with its digits", "(1e-4) AB-CDE", 5, ["(1e-4", ") AB-", "CDE"]],
  ])("%s", (_, text, width, lines) => {
    expect(wrapText(doc(), text, width)).toEqual(lines);
  });

  test("no line ends on a minus sign whose figure goes on in the next, at any width", () => {
    const text = "Bore H7 +0.022/-0.012 and -0.0025 (1e-4) 1.5E-3, 下偏差-0.012 ±(-3)";
    for (let width = 4; width <= 40; width += 1) {
      const lines = wrapText(doc(), text, width);
      expect(lines.join("").replace(/\s/g, "")).toBe(text.replace(/\s/g, ""));
      for (let index = 1; index < lines.length; index += 1) {
        expect(`${lines[index - 1]}|${lines[index]}`, `width ${width}`).not.toMatch(/-\|[\d.]/);
      }
    }
  });
});

describe("the key/value grid", () => {
  /** The lines the grid draws for the pairs, four to a line of 43.5 mm columns. */
  function drawnGrid(pairs: [string, string][]): DrawnLine[] {
    const drawn: DrawnLine[] = [];
    drawKeyValueGrid(fakeTextDoc(drawn), pairs, 50);
    return drawn;
  }

  test("a value keeps clear of the next column's label: one that would come closer goes below its label", () => {
    // "Mode：" is 10.8 mm wide and the value 30.6: beside it, it would end 1.6 mm short of the
    // next column.
    const drawn = drawnGrid([
      ["Mode", "GasketCompression"],
      ["Gasket Nominal Thickness", "2.0000"],
    ]);
    for (const line of drawn) {
      const column = Math.floor((line.x - marginX) / 43.5);
      expect(line.x + line.width, line.text).toBeLessThanOrEqual(
        marginX + (column + 1) * 43.5 - 2.5,
      );
    }
    const value = drawn.find((line) => line.text === "GasketCompression");
    expect(value?.x).toBe(marginX);
  });

  test("a code breaks after its hyphens, beside its label", () => {
    const code = "PLM-IF-4471-0001-AXIAL-ENDPLAY-OUTPUT";
    const lines = drawnGrid([["ID", code]])
      .filter((line) => line.x > marginX)
      .map((line) => line.text);
    expect(lines.length).toBeGreaterThan(1);
    expect(lines.join("")).toBe(code);
    lines.slice(0, -1).forEach((line) => expect(line.endsWith("-"), line).toBe(true));
  });
});
