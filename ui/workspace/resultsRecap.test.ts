import { describe, expect, it } from "vitest";
import { seedChainRows } from "../core/records";
import { normalizeChainRow } from "../core/normalize";
import { isRecapRow, rowRecapDetail, rowRecapTitle } from "./resultsRecap";

describe("recap lines", () => {
  it("writes a linear row's title and detail", () => {
    const row = normalizeChainRow({
      partCode: "A",
      description: "Part A to base B edge",
      nominalDim: 8,
      dimTolerance: 0.2,
      cp: 1,
    });
    expect(rowRecapTitle(row, "en-US")).toBe("A · Part A to base B edge");
    expect(rowRecapDetail(row, "en-US")).toBe(
      "Linear Dimension · Nominal=8.0000 · Tolerance ±0.2000 · Cp=1.0000",
    );
    expect(rowRecapTitle(normalizeChainRow({ nominalDim: 1 }), "en-US")).toBe("— · Unnamed");
  });

  it("writes a fit row's names with the full-width colon, in both languages", () => {
    const [, , fit] = seedChainRows("zh-CN");
    expect(rowRecapTitle(fit, "zh-CN")).toBe("孔：D 孔（B板安装孔） · 轴：d 轴（定位销）");
    const bare = normalizeChainRow({ itemType: "shaft-hole", partCode: "H7" });
    expect(rowRecapTitle(bare, "en-US")).toBe("Hole：H7 · Shaft：Shaft");
  });

  it("marks a fit with a missing nominal as unpaired and prints its gaps as NA", () => {
    const row = normalizeChainRow({ itemType: "shaft-hole", partCode: "H7" });
    expect(rowRecapDetail(row, "en-US")).toBe(
      "Hole=NA ±NA Cp=1.0000 · Shaft=NA ±NA Cp=1.0000 · Unpaired, excluded from calculation",
    );
    const [, , fit] = seedChainRows();
    expect(rowRecapDetail(fit, "en-US")).toBe(
      "Hole=3.4000 ±0.0500 Cp=1.0000 · Shaft=3.0000 ±0.0500 Cp=1.0000",
    );
  });

  it.each([
    [{}, false],
    [{ description: "only words" }, false],
    [{ nominalDim: 0 }, true],
    [{ partCode: "A" }, true],
    [{ itemType: "shaft-hole", shaftPartCode: "d" }, true],
    [{ itemType: "shaft-hole", holeNominal: 3 }, true],
    [{ itemType: "shaft-hole", shaftDescription: "pin" }, false],
  ])("lists %j: %s", (fields, listed) => {
    expect(isRecapRow(normalizeChainRow(fields))).toBe(listed);
  });
});
