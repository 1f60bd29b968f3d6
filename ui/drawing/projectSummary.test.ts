import { describe, expect, test } from "vitest";
import { nokChain, okChain, threeChainProject } from "../testing/reportFixtures";
import {
  countOutcomes,
  projectSummaryBody,
  projectSummaryColumnStyles,
  projectSummaryHead,
  projectSummaryRows,
} from "./projectSummary";

describe("summary rows", () => {
  test("an OK, a NOT OK and an NA chain, formatted for the table", () => {
    const rows = projectSummaryRows(threeChainProject(), "en-US");
    expect(rows.map((row) => row.outcome)).toEqual(["OK", "NOK", "NA"]);
    expect(rows[0]).toEqual({
      chainId: "chain-ok",
      chainLabel: "ID 1 - Housing gap",
      description: "Housing gap",
      axis: "Z",
      nominalGap: "-0.3000",
      worstCaseTolerance: "±0.5000", // the centred fit counts half its clearance
      rssTolerance: "±0.1344",
      specLower: "-1.0000",
      specUpper: "1.0000",
      cp: "2.48",
      cpk: "1.74",
      targetCpk: "1.50",
      outcome: "OK",
    });
    // Blank description and axis print a dash; a chain without rows and open limits has no Cp.
    expect(rows[2]).toMatchObject({
      chainLabel: "ID 3",
      description: "—",
      axis: "—",
      specLower: "NA",
      specUpper: "NA",
      cp: "NA",
      cpk: "NA",
    });
    expect(countOutcomes(rows)).toEqual({ total: 3, ok: 1, nok: 1, na: 1 });
  });

  test("each chain is analysed afresh from its rows, whatever else it carries", () => {
    const chain = { ...nokChain(), chainRows: okChain().chainRows };
    const [row] = projectSummaryRows({ ...threeChainProject(), chains: [chain] }, "en-US");
    expect(row.cpk).toBe("0.50");
  });

  test("the report's head and body follow the locale's column order and labels", () => {
    expect(projectSummaryHead("en-US")).toEqual([
      "Tolerance Chain",
      "Axis",
      "Description",
      "Nominal Result (μ)",
      "Worst-case Tolerance",
      "RSS Tolerance",
      "LSL",
      "USL",
      "Cp",
      "Cpk",
      "Target Cpk",
      "Conclusion",
    ]);
    expect(projectSummaryHead("zh")).toEqual(projectSummaryHead("zh-CN"));
    expect(projectSummaryHead("zh-CN")[5]).toBe("RSS 公差");
    expect(projectSummaryHead("zh-TW")[0]).toBe("Tolerance Chain");

    const rows = projectSummaryRows(threeChainProject("zh-CN"), "zh-CN");
    const body = projectSummaryBody(rows, "zh-CN");
    expect(body[1][0]).toBe("编号 2 — 盖板间隙");
    expect(body.map((line) => line.length)).toEqual([12, 12, 12]);
    expect(body.map((line) => line[11])).toEqual(["OK", "NOK", "NA"]);
  });

  test("column styles: chain label 28 mm and left, description left, the rest centred", () => {
    const styles = projectSummaryColumnStyles();
    expect(styles[0]).toEqual({ halign: "left", cellWidth: 28 });
    expect(styles[2]).toEqual({ halign: "left" });
    const centred = Object.entries(styles)
      .filter(([, style]) => style.halign === "center")
      .map(([index]) => Number(index));
    expect(centred).toEqual([1, 3, 4, 5, 6, 7, 8, 9, 10, 11]);
  });
});
