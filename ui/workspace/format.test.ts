import { describe, expect, it } from "vitest";
import { defaultSpecification, type ChainHeader, type Specification } from "../core/records";
import { uiTexts } from "../core/texts";
import {
  alignmentLabel,
  capabilityHints,
  chainInfoPairs,
  formatAxisNumber,
  formatDirection,
  formatFixed,
  formatPlusMinus,
  formatText,
  nokColor,
  normalizeValue,
  outcomeColor,
  outcomeLabel,
  projectDisplayName,
  reportLocale,
  reportTextTables,
  reportTexts,
  specificationPairs,
  type ReportValue,
} from "./format";

describe("formatFixed", () => {
  it.each<[ReportValue, number | undefined, string]>([
    [2, undefined, "2.0000"],
    [" 2.5 ", undefined, "2.5000"],
    // Ties on the exact binary value go away from zero; values just below a tie go down.
    [0.125, 2, "0.13"],
    [-0.125, 2, "-0.13"],
    [2.5, 0, "3"],
    [-2.5, 0, "-3"],
    [0.5, 0, "1"],
    [1.005, 2, "1.00"],
    [2.675, 2, "2.67"],
    [1.45, 1, "1.4"],
    [0.1 + 0.2, 16, "0.3000000000000000"],
    [1e-7, 4, "0.0000"],
    [123456789.123456, 3, "123456789.123"],
    // A negative that rounds to zero keeps its sign; negative zero has none.
    [-0.00001, 4, "-0.0000"],
    [-0.004, 2, "-0.00"],
    [-0, 4, "0.0000"],
    // Exponent form from 1e21 on.
    [1e21, 4, "1e+21"],
    [-1.5e22, 2, "-1.5e+22"],
    [999999999999999900000, 0, "999999999999999868928"],
    // Texts that hold numbers.
    ["0x1F", 0, "31"],
    ["0o17", 0, "15"],
    ["0B101", 0, "5"],
    ["-.5", 2, "-0.50"],
    ["+3.", 1, "3.0"],
    ["1e-400", 2, "0.00"],
    ["1E3", 0, "1000"],
    // Everything else is "NA".
    ["abc", 4, "NA"],
    ["NA", 4, "NA"],
    ["", 4, "NA"],
    ["   ", 4, "NA"],
    [null, 4, "NA"],
    [undefined, 4, "NA"],
    [Infinity, 4, "NA"],
    [-Infinity, 4, "NA"],
    [NaN, 4, "NA"],
    ["1e400", 4, "NA"],
    ["1,5", 4, "NA"],
    ["1 000", 4, "NA"],
    ["-0x1F", 4, "NA"],
    ["0x", 4, "NA"],
    ["1.2.3", 4, "NA"],
    [".", 4, "NA"],
    ["Infinity", 4, "NA"],
  ])("%o with %o decimals gives %s", (value, decimals, expected) => {
    expect(formatFixed(value, decimals)).toBe(expected);
  });

  it("treats other kinds of values as not a number", () => {
    expect(normalizeValue(true)).toBe("NA");
    expect(normalizeValue({ value: 1 })).toBe("NA");
    expect(normalizeValue(undefined)).toBeUndefined();
    expect(normalizeValue(null)).toBeNull();
    expect(formatFixed(true as unknown as ReportValue)).toBe("NA");
  });

  it("keeps out-of-range decimal counts usable", () => {
    expect(formatFixed(1.25, -3)).toBe("1");
    expect(formatFixed(1.25, 1.9)).toBe("1.3");
    expect(formatFixed(1, 500)).toBe(`1.${"0".repeat(100)}`);
  });
});

describe("formatPlusMinus", () => {
  it.each<[ReportValue, number | undefined, string]>([
    [-0.05, undefined, "±0.0500"],
    [0.1234, 3, "±0.123"],
    [0.3, 4, "±0.3000"],
    [-0.00001, 4, "±0.0000"],
    ["NA", 4, "NA"],
    [null, 4, "NA"],
    [Infinity, 4, "NA"],
  ])("%o with %o decimals gives %s", (value, decimals, expected) => {
    expect(formatPlusMinus(value, decimals)).toBe(expected);
  });
});

describe("formatAxisNumber", () => {
  it.each<[number, string]>([
    [12, "12"],
    [-3, "-3"],
    [0, "0"],
    [-0, "0"],
    [12.5, "12.500"],
    [-0.125, "-0.125"],
    [9.5, "9.500"],
    [0.0005, "0.001"],
    [2.0004, "2.000"],
    [NaN, "NA"],
  ])("%o gives %s", (value, expected) => {
    expect(formatAxisNumber(value)).toBe(expected);
  });
});

describe("text, direction and verdict formatters", () => {
  it.each<[unknown, string]>([
    [null, "—"],
    [undefined, "—"],
    ["", "—"],
    ["   ", "   "],
    [0, "0"],
    [3, "3"],
    [0.1 + 0.2, "0.30000000000000004"],
    ["A-12", "A-12"],
  ])("formatText(%o) gives %o", (value, expected) => {
    expect(formatText(value)).toBe(expected);
  });

  it.each<[number | null | undefined, string]>([
    [1, "+1"],
    [0.5, "+1"],
    [-1, "-1"],
    [0, "—"],
    [NaN, "—"],
    [null, "—"],
    [undefined, "—"],
  ])("formatDirection(%o) gives %s", (direction, expected) => {
    expect(formatDirection(direction)).toBe(expected);
  });

  it.each<[unknown, string, readonly number[]]>([
    ["OK", "OK", [0, 0, 0]],
    ["NOT OK", "NOK", [220, 38, 38]],
    ["NA", "NA", [0, 0, 0]],
    ["ok", "NA", [0, 0, 0]],
    ["NOK", "NA", [0, 0, 0]],
    [undefined, "NA", [0, 0, 0]],
  ])("outcome %o is labelled %s", (outcome, label, color) => {
    expect(outcomeLabel(outcome)).toBe(label);
    expect(outcomeColor(outcomeLabel(outcome))).toEqual(color);
  });

  it("paints only NOK in the failure colour", () => {
    expect(outcomeColor("NOK")).toBe(nokColor);
    expect(outcomeColor("NOT OK")).toEqual([0, 0, 0]);
  });

  it("writes the capability hints with true minus signs", () => {
    expect(capabilityHints).toEqual({
      cp: "(USL−LSL)/6σ",
      cpk: "min((USL−μ)/3σ, (μ−LSL)/3σ)",
    });
    expect(capabilityHints.cpk).not.toMatch(/-/);
  });
});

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
});

describe("record helpers", () => {
  const header: ChainHeader = {
    projectName: "stored only",
    responsibleDesigners: "L. Wei",
    date: "2026-03-01",
    calculatedInterface: " Bracket to frame ",
    axis: "Y",
    interfaceId: "7",
    documentCode: "",
    version: "B",
    notes: "not printed",
  };

  const limits: Specification = {
    ...defaultSpecification,
    lowerLimit: 9.5,
    upperLimit: "NA",
    targetCpk: null,
  };

  it.each<[string | null | undefined, string, string]>([
    ["   ", "en-US", "Untitled Project"],
    ["   ", "zh-CN", "未命名项目"],
    [null, "zh", "未命名项目"],
    ["  Gearbox  ", "zh-CN", "Gearbox"],
  ])("projectDisplayName(%o, %s) is %s", (name, locale, expected) => {
    expect(projectDisplayName(name, locale)).toBe(expected);
  });

  it.each<[Record<string, unknown>, string, string]>([
    [{}, "en-US", "Right align"],
    [{ shaftHoleAlign: null }, "en-US", "Right align"],
    [{ shaftHoleAlign: "right" }, "zh-CN", "右边对齐"],
    [{ shaftHoleAlign: "left" }, "en-US", "Left align"],
    [{ shaftHoleAlign: "center" }, "zh-CN", "中心对齐"],
    [{ shaftHoleAlign: "diagonal" }, "en-US", "Float align"],
  ])("alignmentLabel(%o, %s) is %s", (row, locale, expected) => {
    expect(alignmentLabel(row, locale)).toBe(expected);
  });

  it("lists the chain information as stored, without project name and notes", () => {
    expect(chainInfoPairs(header, "en-US")).toEqual([
      ["ID", "7"],
      ["Axis", "Y"],
      ["Description", " Bracket to frame "],
      ["Drawing No.", ""],
      ["Owner", "L. Wei"],
      ["Version", "B"],
      ["Date", "2026-03-01"],
    ]);
    expect(chainInfoPairs(header, "zh-CN").map(([label]) => label)).toEqual([
      "编号",
      "轴向",
      "描述",
      "图纸号",
      "负责人",
      "版本",
      "日期",
    ]);
  });

  it("lists the limits mode with the stored target Cpk", () => {
    expect(specificationPairs(limits, "en-US")).toEqual([
      ["Target Mode", "Limits"],
      ["LSL", "9.5000"],
      ["USL", "NA"],
      ["Target Cpk", "NA"],
    ]);
    expect(specificationPairs({ ...limits, targetCpk: 1.333 }, "zh-CN")).toEqual([
      ["目标模式", "上下限"],
      ["规格下限", "9.5000"],
      ["规格上限", "NA"],
      ["目标 Cpk", "1.33"],
    ]);
  });

  it("lists the gasket mode with its inputs and derived limits", () => {
    const gasket: Specification = {
      ...limits,
      objectiveType: "gasket-compression",
      gasketNominalGap: 2,
      gasketTolerance: -0.1,
      gasketMinCompressionPct: 10,
      gasketMaxCompressionPct: null,
      lowerLimit: "NA",
      upperLimit: 1.89,
      targetCpk: 2,
    };
    expect(specificationPairs(gasket, "en-US")).toEqual([
      ["Target Mode", "Gasket Compression"],
      ["Gasket Nominal Thickness", "2.0000"],
      ["Gasket Tolerance (±)", "±0.1000"],
      ["Min Compression %", "10.00"],
      ["Max Compression %", "NA"],
      ["LSL", "NA"],
      ["USL", "1.8900"],
      ["Target Cpk", "2.00"],
    ]);
  });
});
