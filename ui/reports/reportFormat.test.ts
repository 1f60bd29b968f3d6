import { describe, expect, it } from "vitest";
import { defaultSpecification, type ChainHeader, type Specification } from "../core/records";
import { outcomeLabel } from "../drawing/format";
import {
  alignmentLabel,
  chainInfoPairs,
  formatDirection,
  formatText,
  nokColor,
  outcomeColor,
  projectDisplayName,
  specificationPairs,
} from "./reportFormat";

describe("text, direction and verdict colour formatters", () => {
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

  it.each<[unknown, readonly number[]]>([
    ["OK", [0, 0, 0]],
    ["NOT OK", [220, 38, 38]],
    ["NA", [0, 0, 0]],
    ["ok", [0, 0, 0]],
    ["NOK", [0, 0, 0]],
    [undefined, [0, 0, 0]],
  ])("the verdict of outcome %o is printed in %o", (outcome, color) => {
    expect(outcomeColor(outcomeLabel(outcome))).toEqual(color);
  });

  it("paints only NOK in the failure colour", () => {
    expect(outcomeColor("NOK")).toBe(nokColor);
    expect(outcomeColor("NOT OK")).toEqual([0, 0, 0]);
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
