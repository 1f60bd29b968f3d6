import { describe, expect, it } from "vitest";
import { seedChainRows, type ChainRow } from "../core/records";
import { normalizeChainRow } from "../core/normalize";
import { alignmentPatch, rowTypePatch, swapOrderPatch } from "./rowPatches";

const [linear, , fit] = seedChainRows();
const bareFit: ChainRow = {
  ...normalizeChainRow({ itemType: "shaft-hole", holeNominal: 5, shaftNominal: 4.9 }),
  holeCp: null,
  shaftCp: null,
  shaftHoleAlign: undefined,
  shaftHoleOrder: undefined,
};
const shaftFirstLeft: ChainRow = { ...fit, shaftHoleAlign: "left", shaftHoleOrder: "shaft-first" };

const toLinear = {
  itemType: "linear",
  holeNominal: null,
  holeTolerance: null,
  holeCp: null,
  shaftNominal: null,
  shaftTolerance: null,
  shaftCp: null,
  shaftHoleAlign: undefined,
  shaftHoleOrder: undefined,
};

describe("rowTypePatch", () => {
  it.each<[string, ChainRow, ChainRow["itemType"], Record<string, unknown>]>([
    ["linear to linear", linear, "linear", toLinear],
    ["fit to linear", fit, "linear", toLinear],
    [
      "linear to fit: defaults for Cp, alignment and order",
      { ...linear, holeCp: null, shaftCp: null },
      "shaft-hole",
      {
        itemType: "shaft-hole",
        nominalDim: null,
        dimTolerance: null,
        holeCp: 1,
        shaftCp: 1,
        shaftHoleAlign: "center",
        shaftHoleOrder: "hole-first",
      },
    ],
    [
      "fit to fit without Cp, alignment or order",
      bareFit,
      "shaft-hole",
      {
        itemType: "shaft-hole",
        nominalDim: null,
        dimTolerance: null,
        holeCp: 1,
        shaftCp: 1,
        shaftHoleAlign: "center",
        shaftHoleOrder: "hole-first",
      },
    ],
    [
      "fit to fit keeps its own Cp, alignment and order",
      { ...shaftFirstLeft, holeCp: 1.33, shaftCp: 2 },
      "shaft-hole",
      {
        itemType: "shaft-hole",
        nominalDim: null,
        dimTolerance: null,
        holeCp: 1.33,
        shaftCp: 2,
        shaftHoleAlign: "left",
        shaftHoleOrder: "shaft-first",
      },
    ],
  ])("%s", (_name, row, type, expected) => {
    const patch = rowTypePatch(row, type);
    expect(patch).toStrictEqual(expected);
    // Never touched: identity, number, texts, direction and the linear Cp.
    for (const field of ["id", "no", "partCode", "description", "direction", "cp"]) {
      expect(field in patch).toBe(false);
    }
  });

  it("gives a fit row made linear and back empty members with Cp 1, floating", () => {
    const asLinear = { ...fit, ...rowTypePatch(fit, "linear") } as ChainRow;
    const back = { ...asLinear, ...rowTypePatch(asLinear, "shaft-hole") } as ChainRow;
    expect(back).toMatchObject({
      holeNominal: null,
      shaftNominal: null,
      holeCp: 1,
      shaftCp: 1,
      shaftHoleAlign: "center",
      shaftHoleOrder: "hole-first",
      partCode: fit.partCode,
      shaftPartCode: fit.shaftPartCode,
    });
  });
});

describe("alignment and order patches", () => {
  it("sets one field", () => {
    expect(alignmentPatch("left")).toStrictEqual({ shaftHoleAlign: "left" });
    expect(swapOrderPatch(fit)).toStrictEqual({ shaftHoleOrder: "shaft-first" });
    expect(swapOrderPatch(shaftFirstLeft)).toStrictEqual({ shaftHoleOrder: "hole-first" });
    expect(swapOrderPatch(bareFit)).toStrictEqual({ shaftHoleOrder: "shaft-first" });
  });
});
