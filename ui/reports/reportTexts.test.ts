import { describe, expect, it } from "vitest";
import { uiTexts } from "../core/texts";
import { projectSummaryHead } from "../drawing/projectSummary";
import { reportLocale, reportTextTables, reportTexts } from "./reportTexts";

describe("report label tables", () => {
  it.each<[string | null | undefined, string]>([
    ["zh", "zh-CN"],
    ["zh-CN", "zh-CN"],
    ["zh-TW", "en-US"],
    ["zh-cn", "en-US"],
    ["en-US", "en-US"],
    ["fr-FR", "en-US"],
    ["", "en-US"],
    [null, "en-US"],
    [undefined, "en-US"],
  ])("reportLocale(%o) is %s", (locale, expected) => {
    expect(reportLocale(locale)).toBe(expected);
  });

  it("hold the same 63 labels in both languages", () => {
    const english = reportTextTables["en-US"];
    const chinese = reportTextTables["zh-CN"];
    expect(Object.keys(english)).toHaveLength(63);
    expect(Object.keys(chinese).sort()).toEqual(Object.keys(english).sort());
    for (const table of [english, chinese]) {
      for (const [key, text] of Object.entries(table)) expect(text.trim(), key).not.toBe("");
    }
    expect(reportTexts("zh").reportTitle).toBe("公差分析报告");
    expect(reportTexts(undefined).reportTitle).toBe("Tolerance Analysis Report");
  });

  it("repeat the interface texts they share, in both languages", () => {
    const shared: Record<string, string> = {
      unnamedProject: "common.unnamedProject",
      exportPdfFailed: "chain.exportPdfFailed",
      exportProjectPdfFailed: "topMenu.exportFailed",
      sectionProjectSummary: "projectSummary.title",
      interfaceId: "chainHeader.interfaceId",
      axis: "chainHeader.axis",
      version: "chainHeader.version",
      date: "chainHeader.date",
      notes: "chainHeader.notes",
      description: "chain.tableDescription",
      tableColDescription: "chain.tableDescription",
      drawingNo: "chainHeader.documentCode",
      owner: "chainHeader.responsibleDesigners",
      gasketNominal: "objective.gasketNominal",
      gasketTolerance: "objective.gasketTolerance",
      gasketMinCompression: "objective.gasketMinCompression",
      gasketMaxCompression: "objective.gasketMaxCompression",
      targetCpk: "workspace.targetCpk",
      tableColType: "chain.tableType",
      tableColPart: "chain.tablePart",
      tableColNominal: "preview.nominalDim",
      holePartPrefix: "chain.hole",
      shaftPartPrefix: "chain.shaft",
      alignCenter: "chain.alignCenter",
      alignLeft: "chain.alignLeft",
      alignRight: "chain.alignRight",
      gasketCompressionMin: "preview.gasketMin",
      gasketCompressionMid: "preview.gasketMid",
      gasketCompressionMax: "preview.gasketMax",
      outcomeSummary: "preview.summary",
      outcomeCapability: "preview.capability",
    };
    for (const locale of ["en-US", "zh-CN"] as const) {
      const table = reportTextTables[locale] as unknown as Record<string, string>;
      for (const [label, key] of Object.entries(shared)) {
        expect(table[label], `${locale} ${label}`).toBe(uiTexts[locale][key]);
      }
    }
  });

  it("name the English project summary's columns in the report's words", () => {
    const texts = reportTextTables["en-US"];
    const head = projectSummaryHead("en-US");
    expect([1, 2, 3, 4, 6, 7, 10, 11].map((column) => head[column])).toEqual([
      texts.axis,
      texts.description,
      texts.nominalGap,
      texts.worstCaseTolerance,
      texts.specLower,
      texts.specUpper,
      texts.targetCpk,
      texts.conclusion,
    ]);
  });
});
