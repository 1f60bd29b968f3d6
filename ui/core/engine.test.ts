import { describe, expect, it } from "vitest";
import {
  analysisBlindRowFields,
  computeAnalysis,
  computeCp,
  computeCpk,
  computeNominalGap,
  computeRowMetrics,
  effectiveTargetCpk,
  fallbackVerdict,
  fitClearance,
  fitNominalOffset,
  floatSigma,
  rowAlignment,
  rowOrder,
  rowSign,
  rowVariance,
  worstCaseContribution,
  type Analysis,
} from "./engine";
import { computeChartGeometry } from "./chartGeometry";
import {
  defaultSpecification,
  gasketSpecLimits,
  seedChainRows,
  type ChainRow,
  type Specification,
} from "./records";
import { normalizeChainRow } from "./normalize";

const linear = (fields: Partial<ChainRow> = {}): ChainRow =>
  ({ ...normalizeChainRow({ itemType: "linear" }), ...fields }) as ChainRow;
const fit = (fields: Partial<ChainRow> = {}): ChainRow =>
  ({
    ...normalizeChainRow({ itemType: "shaft-hole" }),
    holeNominal: 3.4,
    holeTolerance: 0.05,
    shaftNominal: 3,
    shaftTolerance: 0.05,
    ...fields,
  }) as ChainRow;
const spec = (fields: Partial<Specification> = {}): Specification => ({
  ...defaultSpecification,
  ...fields,
});
const analyse = (chainRows: readonly ChainRow[], fields: Partial<Specification> = {}): Analysis =>
  computeAnalysis({ specification: spec(fields), chainRows });

describe("the seed chain", () => {
  const rows = seedChainRows();
  const result = analyse(rows);

  it("gives the reference figures", () => {
    expect(result.nominalGap).toBeCloseTo(-0.3, 12);
    expect(result.mean).toBe(result.nominalGap);
    // 0.2 + 0.05 + ½ (0.05 + 0.05) + ½ × the centred fit's clearance 0.4
    expect(result.worstCaseTolerance).toBeCloseTo(0.5, 12);
    expect(result.rssTolerance).toBeCloseTo(0.1344355, 7);
    expect(result.sigmaTotal).toBe(result.rssTolerance);
    expect(result.cp).toBeCloseTo(2.4795, 4);
    expect(result.cpk).toBeCloseTo(1.7357, 4);
    expect(result.targetCpk).toBe(1.5);
    expect(result.analysisOutcome).toBe("OK");
    expect([
      result.gasketCompressionMinPct,
      result.gasketCompressionMidPct,
      result.gasketCompressionMaxPct,
    ]).toEqual(["NA", "NA", "NA"]);
  });

  it("gives each row's variance and standard deviation by id", () => {
    const expected = [(0.2 / 3) ** 2, (0.05 / 3) ** 2, 2 * (0.025 / 3) ** 2 + (0.4 / 3.48) ** 2];
    expect([...result.rowMetrics.keys()]).toEqual(rows.map((row) => row.id));
    rows.forEach((row, index) => {
      const metrics = result.rowMetrics.get(row.id)!;
      expect(metrics.variance).toBeCloseTo(expected[index], 12);
      expect(metrics.stdDeviation).toBeCloseTo(Math.sqrt(expected[index]), 12);
    });
  });

  const variants: [string, Partial<Specification>, number | "NA", number, string][] = [
    ["only the upper limit", { lowerLimit: "NA" }, "NA", 1.3 / (3 * 0.1344355), "OK"],
    ["only the lower limit", { upperLimit: "NA" }, "NA", 0.7 / (3 * 0.1344355), "OK"],
    ["a target above the Cpk", { targetCpk: 2 }, 2.4795, 1.7357, "NOT OK"],
    ["limits the wrong way round", { lowerLimit: 1, upperLimit: -1 }, -2.4795, -3.2234, "NOT OK"],
  ];
  it.each(variants)("with %s", (_name, fields, cp, cpk, outcome) => {
    const changed = analyse(rows, fields);
    if (cp === "NA") expect(changed.cp).toBe("NA");
    else expect(changed.cp).toBeCloseTo(cp, 4);
    expect(changed.cpk).toBeCloseTo(cpk, 4);
    expect(changed.analysisOutcome).toBe(outcome);
  });

  it("gives NA for everything with both limits open", () => {
    const open = analyse(rows, { lowerLimit: "NA", upperLimit: "NA" });
    expect([open.cp, open.cpk, open.analysisOutcome]).toEqual(["NA", "NA", "NA"]);
  });

  it("falls back to the worst-case range when a Cp of 0 makes σ infinite", () => {
    const broken = [{ ...rows[0], cp: 0 }, rows[1], rows[2]];
    const result = analyse(broken);
    expect(result.rssTolerance).toBe(Infinity);
    // μ ± WC = −0.8 … 0.2 lies within −1 … 1; it crosses an upper limit of 0.1.
    expect([result.cp, result.cpk, result.analysisOutcome]).toEqual(["NA", "NA", "OK"]);
    expect(analyse(broken, { upperLimit: 0.1 }).analysisOutcome).toBe("NOT OK");
    expect(analyse(broken, { upperLimit: 0.2 }).analysisOutcome).toBe("OK");
  });
});

describe("fit rows", () => {
  it.each([
    // alignment, nominal offset, floating σ, worst case: ½ (0.05 + 0.05), plus ½ × 0.4 centred
    ["left", 0.2, 0, 0.05],
    ["right", -0.2, 0, 0.05],
    [undefined, -0.2, 0, 0.05],
    ["center", 0, 0.4 / 3.48, 0.25],
  ] as const)(
    "alignment %j → offset %j, floating σ %j, worst case %j",
    (shaftHoleAlign, offset, sigma, worstCase) => {
      const row = fit({ shaftHoleAlign });
      expect(rowAlignment(row)).toBe(shaftHoleAlign ?? "right");
      expect(fitNominalOffset(row)).toBeCloseTo(offset, 12);
      expect(floatSigma(row)).toBeCloseTo(sigma, 12);
      expect(worstCaseContribution(row)).toBeCloseTo(worstCase, 12);
      expect(analyse([row]).worstCaseTolerance).toBeCloseTo(worstCase, 12);
      expect(analyse([row]).nominalGap).toBeCloseTo(offset, 12);
    },
  );

  it.each([
    // a centred fit: hole, shaft, hole tolerance, shaft tolerance → worst case
    ["shaft larger than the hole", 3, 3.1, 0.05, 0.05, 0.05],
    ["shaft equal to the hole", 3, 3, 0.05, 0.05, 0.05],
    ["negative tolerances", 3.4, 3, -0.06, -0.02, 0.04 + 0.2],
    ["no tolerances", 3.4, 3, null, null, 0.2],
  ] as const)("a centred fit with %s counts %j", (_name, hole, shaft, holeTol, shaftTol, wc) => {
    const row = fit({
      shaftHoleAlign: "center",
      holeNominal: hole,
      shaftNominal: shaft,
      holeTolerance: holeTol,
      shaftTolerance: shaftTol,
    });
    expect(worstCaseContribution(row)).toBeCloseTo(wc, 12);
  });

  it("adds no floating spread when the shaft is not smaller than the hole", () => {
    const tight = fit({ shaftHoleAlign: "center", holeNominal: 3, shaftNominal: 3.1 });
    expect(fitClearance(tight)).toBe(0);
    expect(floatSigma(tight)).toBe(0);
    expect(rowVariance(tight)).toBeCloseTo(2 * (0.025 / 3) ** 2, 15);
  });

  it("ignores the direction and contributes nothing without both nominals", () => {
    expect(fitNominalOffset(fit({ shaftHoleAlign: "left", direction: -1 }))).toBeCloseTo(0.2, 12);
    expect(rowSign(fit({ direction: -1 }))).toBe(1);
    const incomplete = [
      fit({ holeNominal: null }),
      fit({ shaftNominal: null }),
      fit({ shaftNominal: null, shaftHoleAlign: "center" }),
    ];
    for (const row of incomplete) {
      expect([worstCaseContribution(row), rowVariance(row), fitNominalOffset(row)]).toEqual([
        0, 0, 0,
      ]);
    }
  });

  it("weighs hole and shaft Cp separately", () => {
    const row = fit({ holeTolerance: 0.06, holeCp: 2, shaftTolerance: -0.03, shaftCp: null });
    expect(rowVariance(row)).toBeCloseTo((0.03 / 6) ** 2 + (0.015 / 3) ** 2, 15);
    expect(worstCaseContribution(row)).toBeCloseTo(0.045, 15);
  });

  it("rowOrder reads only an exact shaft-first", () => {
    expect(rowOrder({ shaftHoleOrder: "shaft-first" })).toBe("shaft-first");
    expect(rowOrder({})).toBe("hole-first");
  });
});

describe("linear rows", () => {
  it.each([
    // row, sign, nominal contribution, worst case, variance
    [{ nominalDim: 5, dimTolerance: 0.3 }, 1, 5, 0.3, 0.01],
    [{ nominalDim: 5, dimTolerance: -0.3, direction: -1 }, -1, -5, 0.3, 0.01],
    [{ nominalDim: 5, dimTolerance: 0.3, direction: 0 }, 1, 5, 0.3, 0.01],
    [{ nominalDim: 5, dimTolerance: 0.3, cp: 2 }, 1, 5, 0.3, 0.0025],
    [{ nominalDim: 5, dimTolerance: 0.3, cp: -2 }, 1, 5, 0.3, 0.0025],
    [{ nominalDim: 5, dimTolerance: 0.3, cp: null }, 1, 5, 0.3, 0.01],
    [{ nominalDim: 5, dimTolerance: null }, 1, 5, 0, 0],
    [{ nominalDim: null, dimTolerance: 0.3 }, 1, 0, 0, 0],
    [{ nominalDim: 5, dimTolerance: 0, cp: 0 }, 1, 5, 0, 0],
  ])("%j → sign %j, μ %j, WC %j, variance %j", (fields, sign, mean, worstCase, variance) => {
    const row = linear(fields);
    expect(rowSign(row)).toBe(sign);
    expect(computeNominalGap([row])).toBeCloseTo(mean, 12);
    expect(worstCaseContribution(row)).toBeCloseTo(worstCase, 12);
    expect(rowVariance(row)).toBeCloseTo(variance, 12);
  });

  it("gives an infinite variance for a Cp of 0 with a tolerance", () => {
    expect(rowVariance(linear({ nominalDim: 1, dimTolerance: 0.1, cp: 0 }))).toBe(Infinity);
  });
});

describe("capability and verdict", () => {
  it("a chain without rows falls back to the worst-case verdict", () => {
    const result = analyse([]);
    expect(result).toMatchObject({
      worstCaseTolerance: 0,
      rssTolerance: 0,
      nominalGap: 0,
      cp: "NA",
      cpk: "NA",
      analysisOutcome: "OK",
      rowMetrics: new Map(),
    });
  });

  it("a Cpk equal to the target is OK", () => {
    const result = analyse([linear({ nominalDim: 0, dimTolerance: 3 })], {
      lowerLimit: -4.5,
      upperLimit: 4.5,
    });
    expect(result.cpk).toBe(1.5);
    expect(result.analysisOutcome).toBe("OK");
  });

  it.each([
    [null, 1.5],
    [0, 1.5],
    [-1, 1.5],
    [NaN, 1.5],
    [Infinity, 1.5],
    [1.33, 1.33],
  ])("target %j is used as %j", (targetCpk, used) => {
    expect(effectiveTargetCpk(targetCpk)).toBe(used);
    expect(analyse(seedChainRows(), { targetCpk }).targetCpk).toBe(used);
  });

  it.each([
    [-1, 1, 0, "NA"],
    [-1, 1, Infinity, "NA"],
    [-1, 1, -0.1, "NA"],
    ["NA", 1, 0.1, "NA"],
    [-1, 1, 0.1, 2 / 0.6],
  ] as const)("Cp of limits %j..%j with σ %j is %j", (lower, upper, sigma, cp) => {
    const actual = computeCp(lower, upper, sigma);
    if (cp === "NA") expect(actual).toBe("NA");
    else expect(actual).toBeCloseTo(cp, 12);
  });

  it.each([
    ["NA", "NA", 0, 0.1, "NA"],
    [-1, "NA", 0, 0.1, 1 / 0.3],
    ["NA", 1, 0.5, 0.1, 0.5 / 0.3],
    [-1, 1, 0.5, 0.1, 0.5 / 0.3],
    [-1, 1, 0, 0, "NA"],
  ] as const)("Cpk of %j..%j at μ %j, σ %j is %j", (lower, upper, mean, sigma, cpk) => {
    const actual = computeCpk(lower, upper, mean, sigma);
    if (cpk === "NA") expect(actual).toBe("NA");
    else expect(actual).toBeCloseTo(cpk, 12);
  });

  it.each([
    // the whole range μ ± WC must lie within the limits; a tie passes, an open side never fails
    ["NA", "NA", 0, 0, "NA"],
    ["NA", "NA", 100, 5, "NA"],
    [-1, 1, 0, 0, "OK"],
    [-1, 1, 0.5, 0.5, "OK"],
    [-1, 1, -0.5, 0.5, "OK"],
    [-1, 1, 0.5, 0.6, "NOT OK"],
    [-1, 1, 1.4, 0.5, "NOT OK"],
    [-1, 1, 1.2, 0, "NOT OK"],
    [-1, 1, 0, 1.5, "NOT OK"],
    ["NA", 1, -100, 0, "OK"],
    ["NA", 1, 0.8, 0.2, "OK"],
    ["NA", 1, 0.9, 0.2, "NOT OK"],
    [-1, "NA", 100, 0, "OK"],
    [-1, "NA", -2, 0.5, "NOT OK"],
  ] as const)("fallback for %j..%j at μ %j, WC %j is %s", (lower, upper, mean, wc, verdict) => {
    expect(fallbackVerdict(lower, upper, mean, wc)).toBe(verdict);
  });

  it("a single row 1.4 ± 0.5 with Cp 0 fails limits −1 … 1", () => {
    const result = analyse([linear({ nominalDim: 1.4, dimTolerance: 0.5, cp: 0 })]);
    expect(result.rssTolerance).toBe(Infinity);
    expect(result.analysisOutcome).toBe("NOT OK");
  });

  it("a chain without tolerances is judged by its nominal alone", () => {
    const rows = [linear({ nominalDim: 0.9 }), linear({ nominalDim: 0.2, direction: -1 })];
    expect(analyse(rows).analysisOutcome).toBe("OK");
    expect(analyse(rows, { upperLimit: 0.7 }).analysisOutcome).toBe("OK");
    expect(analyse(rows, { upperLimit: 0.6 }).analysisOutcome).toBe("NOT OK");
  });
});

describe("gasket compression", () => {
  // One row gives μ = 4 and WC = 0.1.
  const rows = [linear({ nominalDim: 4, dimTolerance: 0.1 })];

  it("gives the compression at the largest, nominal and smallest gap", () => {
    const result = analyse(rows, { objectiveType: "gasket-compression", gasketNominalGap: 5 });
    expect(result.gasketCompressionMinPct).toBeCloseTo(18, 10);
    expect(result.gasketCompressionMidPct).toBeCloseTo(20, 10);
    expect(result.gasketCompressionMaxPct).toBeCloseTo(22, 10);
  });

  it.each([
    ["a thickness of 0", { objectiveType: "gasket-compression" as const, gasketNominalGap: 0 }],
    ["no thickness", { objectiveType: "gasket-compression" as const, gasketNominalGap: null }],
    ["limits mode", { gasketNominalGap: 5 }],
  ])("gives NA with %s", (_name, fields) => {
    const result = analyse(rows, fields);
    expect([
      result.gasketCompressionMinPct,
      result.gasketCompressionMidPct,
      result.gasketCompressionMaxPct,
    ]).toEqual(["NA", "NA", "NA"]);
  });
});

describe("against the limits a gasket band derives", () => {
  // N 2 ± 0.1 compressed 20 % to 40 %: every gasket of the band holds between 1.26 and 1.52.
  const gasket = (tolerance: number) => {
    const limits = gasketSpecLimits(2, 20, 40, tolerance);
    return {
      objectiveType: "gasket-compression" as const,
      gasketNominalGap: 2,
      gasketTolerance: tolerance,
      gasketMinCompressionPct: 20,
      gasketMaxCompressionPct: 40,
      lowerLimit: limits.lower,
      upperLimit: limits.upper,
    };
  };

  it("a gap of 1.40 ± 0.21 is NOT OK, though it lies within one gasket's limits", () => {
    const rows = [linear({ nominalDim: 1.4, dimTolerance: 0.21, cp: 2 })];
    // Within 1.14 and 1.68 (the thickest gasket at the minimum, the thinnest at the maximum)
    // it would pass, while a 1.9 mm gasket at a gap of 1.61 is compressed 15 % only.
    expect(analyse(rows, { lowerLimit: 1.14, upperLimit: 1.68 }).analysisOutcome).toBe("OK");
    const result = analyse(rows, gasket(0.1));
    expect(result.analysisOutcome).toBe("NOT OK");
    expect(result.cpk).toBeCloseTo(0.12 / 0.105, 10);
    // The compressions stay those of the nominal thickness.
    expect(result.gasketCompressionMinPct).toBeCloseTo(19.5, 10);
    expect(result.gasketCompressionMaxPct).toBeCloseTo(40.5, 10);
  });

  it.each([
    ["with a spread", [linear({ nominalDim: 1.35, dimTolerance: 0.01 })]],
    ["without a spread", [linear({ nominalDim: 1.35 })]],
  ])("is NOT OK where the band closes the window (lower 1.5 above upper 1.2), %s", (_c, rows) => {
    const fields = gasket(0.5);
    expect(fields.lowerLimit).toBeGreaterThan(fields.upperLimit as number);
    const result = analyse(rows, fields);
    expect(result.analysisOutcome).toBe("NOT OK");
    for (const value of [result.cp, result.cpk]) {
      if (value !== "NA") expect(Number.isFinite(value)).toBe(true);
    }
    const chart = computeChartGeometry(result, fields.lowerLimit, fields.upperLimit);
    expect(JSON.stringify(chart) ?? "").not.toMatch(/NaN|Infinity/);
  });
});

describe("row metrics", () => {
  it("keeps the later of two rows with one id", () => {
    const metrics = computeRowMetrics([
      linear({ id: "same", nominalDim: 1, dimTolerance: 0.3 }),
      linear({ id: "same", nominalDim: 1, dimTolerance: 0.6 }),
      linear({ id: "__proto__", nominalDim: 1, dimTolerance: 0.3 }),
    ]);
    expect(metrics.get("same")?.variance).toBeCloseTo(0.04, 12);
    expect([...metrics.keys()]).toEqual(["same", "__proto__"]);
    expect(metrics.get("__proto__")?.stdDeviation).toBeCloseTo(0.1, 12);
  });

  it("are kept for the same rows under another specification, which is judged afresh", () => {
    const rows = seedChainRows("en-US");
    const before = analyse(rows, { lowerLimit: -1, upperLimit: 1 });
    const after = analyse(rows, { lowerLimit: -0.2, upperLimit: 0.5, targetCpk: 2 });
    expect(after.rowMetrics).toBe(before.rowMetrics);
    // As a list never analysed before gives them.
    expect(after).toEqual(analyse([...rows], { lowerLimit: -0.2, upperLimit: 0.5, targetCpk: 2 }));
    expect(after.cp).not.toEqual(before.cp);
    // Another list, one row edited: worked out again.
    const edited = [{ ...rows[0], dimTolerance: 0.5 }, ...rows.slice(1)];
    const next = analyse(edited, { lowerLimit: -0.2, upperLimit: 0.5, targetCpk: 2 });
    expect(next.rowMetrics).not.toBe(before.rowMetrics);
    expect(next.worstCaseTolerance).not.toEqual(after.worstCaseTolerance);
  });
});

describe("fields the analysis does not read", () => {
  it("gives the same analysis whatever the rows' texts say", () => {
    const rows = seedChainRows("en-US");
    const renamed = rows.map((row) => {
      const texts = Object.fromEntries(
        [...analysisBlindRowFields].map((field) => [field, `other ${field} of ${row.id}`]),
      );
      return { ...row, ...texts };
    });
    expect(renamed.some((row) => row.itemType === "shaft-hole")).toBe(true);
    const input = { specification: defaultSpecification };
    expect(computeAnalysis({ ...input, chainRows: renamed })).toEqual(
      computeAnalysis({ ...input, chainRows: rows }),
    );
  });
});
