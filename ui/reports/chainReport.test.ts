import { describe, expect, test } from "vitest";
import type { ChainRow } from "../core/records";
import type { Locale } from "../core/texts";
import { fakeTextDoc } from "../testing/fakeTextDoc";
import { okChain, plmCodesProject } from "../testing/reportFixtures";
import {
  chainInputHead,
  chainInputRows,
  headerFactsLine,
  inputColumnWidthsFor,
} from "./chainReport";

describe("the chain input table's columns", () => {
  const locales: Locale[] = ["en-US", "zh-CN"];
  const widthsOf = (rows: readonly ChainRow[], locale: Locale) => {
    const doc = fakeTextDoc();
    return inputColumnWidthsFor(doc, chainInputHead(locale), chainInputRows(rows, locale));
  };
  const plmRows = (locale: Locale) =>
    plmCodesProject(locale).chains.flatMap((chain) => chain.chainRows);

  test.each(locales)(
    "%s: long part codes and descriptions change no width; ordinary figures keep the usual widths",
    (locale) => {
      const widths = widthsOf(plmRows(locale), locale);
      expect(widths).toEqual(widthsOf(okChain(locale).chainRows, locale));
      // The usual widths, or a head's longest word where the stand-in measures it wider.
      [10, 24, 22, 38, 12, 20, 26, 12].forEach((usual, column) =>
        expect(widths[column]).toBeGreaterThanOrEqual(usual),
      );
      expect([widths[2], widths[3]]).toEqual([22, 38]);
    },
  );

  test("a wider figure widens its column into the content width; the part code and the description keep theirs", () => {
    const rows = okChain().chainRows.map((row, i) =>
      i === 0 ? { ...row, nominalDim: -123456.789 } : row,
    );
    const widths = widthsOf(rows, "en-US");
    expect(widths[5]).toBeGreaterThan(20);
    expect(widths.reduce((sum, width) => sum + width, 0)).toBeLessThanOrEqual(174 + 1e-9);
    expect([widths[2], widths[3]]).toEqual([22, 38]);
  });

  test.each(locales)("%s: every head label and every figure fits its column whole", (locale) => {
    const doc = fakeTextDoc();
    const head = chainInputHead(locale);
    const body = chainInputRows(plmRows(locale), locale);
    const widths = inputColumnWidthsFor(doc, head, body);
    head.forEach((label, column) => {
      expect(widths[column]).toBeGreaterThanOrEqual(doc.getTextWidth(label) + 5);
    });
    for (const line of body) {
      if (!Array.isArray(line) || line.length !== 8) continue;
      for (const column of [0, 4, 5, 6, 7]) {
        const cell = line[column];
        const text =
          typeof cell === "object" && cell !== null && "content" in cell
            ? String(cell.content)
            : String(cell);
        expect(widths[column]).toBeGreaterThanOrEqual(doc.getTextWidth(text) + 5);
      }
    }
  });

  test("figures too wide for the page give way: the table stays 174 mm, text columns keep 60", () => {
    const huge = okChain().chainRows.map((row) => ({
      ...row,
      nominalDim: 1e20,
      dimTolerance: -1e20,
      cp: 1e20,
      holeNominal: 1e20,
    }));
    const widths = widthsOf(huge, "en-US");
    expect(widths.reduce((sum, width) => sum + width, 0)).toBeCloseTo(174, 6);
    expect(widths[2] + widths[3]).toBeCloseTo(60, 6);
    const doc = fakeTextDoc();
    chainInputHead("en-US").forEach((label, column) => {
      expect(widths[column]).toBeGreaterThanOrEqual(doc.getTextWidth(label) + 5);
    });
  });
});

describe("the header's line of facts", () => {
  const room = 100;
  // 8 pt: every Latin character is 1.6 mm wide, so 62 characters fill the 100 mm.
  const doc = () => {
    const fake = fakeTextDoc();
    fake.setFontSize(8);
    return fake;
  };
  const lead = "Project：";
  const chain = " · ID 2 - Housing gap";

  test.each([
    ["a line that fits is printed whole", "Bracket", chain, `${lead}Bracket${chain}`],
    [
      "a long name is shortened and the chain's label kept whole",
      "Gearbox housing GH-200 rev C, left bearing seat and cover flange",
      chain,
      `${lead}Gearbox housing GH-200 rev C, l…${chain}`,
    ],
    [
      "a label wider than two thirds of the room is shortened too, the name keeping a third",
      "Gearbox housing GH-200 rev C, left bearing seat and cover flange",
      " · ID 2 - Bearing seat to cover flange gap (left side), measured in order",
      `${lead}Gearbox housing… · ID 2 - Bearing seat to cover flan…`,
    ],
  ])("%s", (_, name, tail, expected) => {
    const line = headerFactsLine(doc(), { lead, name, tail }, room);
    expect(line).toBe(expected);
    expect(doc().getTextWidth(line)).toBeLessThanOrEqual(room);
  });
});
