import { describe, expect, it } from "vitest";
import {
  chartBaseY,
  chartLabelPositions,
  chartWidth,
  computeChartGeometry,
  estimatedLabelWidth,
  placeMarkers,
  spreadLabels,
  plotWidth,
  type ChartAnalysis,
} from "./chartGeometry";
import type { SpecLimit } from "./records";

const stats = (
  mean: number,
  sigma: number,
  cpk: number | "NA",
  targetCpk = 1.5,
): ChartAnalysis => ({
  mean,
  sigmaTotal: sigma,
  cpk,
  targetCpk,
});

/** The value at drawing x, given the range the geometry was built on. */
const valueAt = (x: number, xmin: number, xmax: number) =>
  xmin + ((x - 14) / plotWidth) * (xmax - xmin);

/** The path's points as [x, y] pairs (move, lines; the close command dropped). */
function pathPoints(path: string): [number, number][] {
  const tokens = path.split(" ");
  const points: [number, number][] = [];
  for (let i = 0; i < tokens.length; i += 1) {
    if (tokens[i] === "M" || tokens[i] === "L") {
      points.push([Number(tokens[i + 1]), Number(tokens[i + 2])]);
      i += 2;
    }
  }
  return points;
}

describe("computeChartGeometry", () => {
  it("draws the worked example: μ 10, σ 0.125, limits 9.5 / 10.5, target 1.5", () => {
    const cpk = 0.5 / 0.375;
    const geometry = computeChartGeometry(stats(10, 0.125, cpk), 9.5, 10.5)!;
    expect(geometry).not.toBeNull();
    const xmin = 9.4375;
    const xmax = 10.5625;
    const toX = (v: number) => 14 + ((v - xmin) / (xmax - xmin)) * plotWidth;
    expect(geometry.meanX).toBeCloseTo(toX(10), 9);
    expect(geometry.lowerX).toBeCloseTo(toX(9.5), 9);
    expect(geometry.upperX).toBeCloseTo(toX(10.5), 9);
    const markers = geometry.capabilityMarkers!;
    expect(markers.limitingSide).toBe("lower");
    expect(markers.cpk.toFixed(2)).toBe("1.33");
    expect(markers.targetCpk).toBe(1.5);
    expect(valueAt(markers.targetLowerX!, xmin, xmax)).toBeCloseTo(9.6667, 4);
    expect(valueAt(markers.targetUpperX!, xmin, xmax)).toBeCloseTo(10.3333, 4);
    expect(valueAt(markers.minus3SigmaX, xmin, xmax)).toBeCloseTo(9.625, 9);
    expect(valueAt(markers.plus3SigmaX, xmin, xmax)).toBeCloseTo(10.375, 9);

    // Tails run from the plot's ends to the target positions, the centre between them.
    const left = pathPoints(geometry.leftArea!);
    expect(left[0]).toEqual([toX(xmin), chartBaseY]);
    expect(left.at(-1)![0]).toBeCloseTo(markers.targetLowerX!, 9);
    const right = pathPoints(geometry.rightArea!);
    expect(right[0][0]).toBeCloseTo(markers.targetUpperX!, 9);
    const centre = pathPoints(geometry.centerArea!);
    expect(centre[0][0]).toBeCloseTo(markers.targetLowerX!, 9);
    expect(centre.at(-1)![0]).toBeCloseTo(markers.targetUpperX!, 9);

    // The outline peaks at y 16, at μ, and is closed along the baseline.
    const outline = pathPoints(geometry.area);
    expect(outline).toContainEqual([geometry.meanX, 16]);
    expect(Math.min(...outline.map(([, y]) => y))).toBe(16);
    expect(geometry.area.endsWith(" Z")).toBe(true);

    const place = placeMarkers(markers);
    expect(place.cpkLabelX).toBe(markers.targetLowerX);
    expect(place.targetLabelX).toBe(markers.targetUpperX);
    expect(place.targetLowerLineX).toBe(markers.targetLowerX);
    expect(place.targetUpperLineX).toBe(markers.targetUpperX);
  });

  // A bell narrow against the limits, which the even samples of the range alone step over.
  it.each([
    ["σ 0.0067 at −2 within ±3", -2, 0.0067, -3, 3],
    ["σ 0.047 at 0 within −0.5 … 3.5", 0, 0.047, -0.5, 3.5],
    ["σ 0.3 at 0 within ±20", 0, 0.3, -20, 20],
  ])("draws a narrow bell whole: %s", (_, mean, sigma, lower, upper) => {
    const cpk = Math.min(upper - mean, mean - lower) / (3 * sigma);
    const geometry = computeChartGeometry(stats(mean, sigma, cpk), lower, upper)!;
    const outline = pathPoints(geometry.area);
    expect(outline).toContainEqual([geometry.meanX, 16]);
    expect(Math.min(...outline.map(([, y]) => y))).toBe(16);

    // Where the outline crosses half the height, interpolated between its points: one crossing
    // each side of μ, the two a full width at half maximum (2√(2 ln 2) σ) apart.
    const halfY = chartBaseY - 54;
    const crossings: number[] = [];
    for (let k = 1; k < outline.length; k += 1) {
      const [[x0, y0], [x1, y1]] = [outline[k - 1], outline[k]];
      if ((y0 - halfY) * (y1 - halfY) < 0)
        crossings.push(x0 + ((halfY - y0) / (y1 - y0)) * (x1 - x0));
    }
    expect(crossings).toHaveLength(2);
    const unitsPerValue = (geometry.upperX! - geometry.lowerX!) / (upper - lower);
    const halfWidth = Math.sqrt(2 * Math.log(2)) * sigma * unitsPerValue;
    expect(crossings[0]).toBeCloseTo(geometry.meanX - halfWidth, 2);
    expect(crossings[1]).toBeCloseTo(geometry.meanX + halfWidth, 2);
  });

  it.each<[string, number, number | "NA", SpecLimit, SpecLimit]>([
    ["σ 0", 0, "NA", 9.5, 10.5],
    ["σ infinite", Infinity, "NA", 9.5, 10.5],
    ["σ NaN", NaN, "NA", 9.5, 10.5],
    ["σ negative", -1, "NA", 9.5, 10.5],
  ])("gives no geometry with %s", (_name, sigma, cpk, lower, upper) => {
    expect(computeChartGeometry(stats(10, sigma, cpk), lower, upper)).toBeNull();
  });

  it("gives no geometry without a usable μ", () => {
    expect(computeChartGeometry(stats(Number.NaN, 1, "NA"), 9.5, 10.5)).toBeNull();
    expect(
      computeChartGeometry({ ...stats(0, 1, "NA"), mean: null as unknown as number }, 1, 2),
    ).toBeNull();
  });

  it("with both limits open spans μ ± 4σ and fills the whole curve, without marks", () => {
    const geometry = computeChartGeometry(stats(2, 0.5, "NA"), "NA", "NA")!;
    expect(geometry.lowerX).toBeNull();
    expect(geometry.upperX).toBeNull();
    expect(geometry.leftArea).toBeNull();
    expect(geometry.rightArea).toBeNull();
    expect(geometry.capabilityMarkers).toBeNull();
    expect(geometry.meanX).toBeCloseTo(160, 9);
    expect(geometry.centerArea).toBe(geometry.area);
  });

  it("with only LSL: left tail only, lower side limits, the target label at +3σ", () => {
    const geometry = computeChartGeometry(stats(10, 0.125, 0.5 / 0.375), 9.5, "NA")!;
    expect(geometry.rightArea).toBeNull();
    expect(geometry.leftArea).not.toBeNull();
    const markers = geometry.capabilityMarkers!;
    expect(markers.limitingSide).toBe("lower");
    expect(markers.targetUpperX).toBeNull();
    const place = placeMarkers(markers);
    expect(place.cpkLabelX).toBe(markers.targetLowerX);
    expect(place.targetLabelX).toBe(markers.plus3SigmaX);
  });

  it("with only USL: right tail only, upper side limits, the target label at −3σ", () => {
    const geometry = computeChartGeometry(stats(10, 0.125, 0.5 / 0.375), "NA", 10.5)!;
    expect(geometry.leftArea).toBeNull();
    const markers = geometry.capabilityMarkers!;
    expect(markers.limitingSide).toBe("upper");
    const place = placeMarkers(markers);
    expect(place.cpkLabelX).toBe(markers.targetUpperX);
    expect(place.targetLabelX).toBe(markers.minus3SigmaX);
  });

  it("widens the range to half a σ beyond a limit outside μ ± 4σ", () => {
    const geometry = computeChartGeometry(stats(10, 0.125, 1 / 0.375), 9, "NA")!;
    const xmin = 8.9375;
    const xmax = 10.5;
    expect(geometry.lowerX).toBeCloseTo(14 + ((9 - xmin) / (xmax - xmin)) * plotWidth, 9);
    expect(geometry.meanX).toBeCloseTo(14 + ((10 - xmin) / (xmax - xmin)) * plotWidth, 9);
  });

  it("with a target Cpk of 1 puts the targets on the limits: tails from the limits, no lines", () => {
    const geometry = computeChartGeometry(stats(10, 0.25, 0.5 / 0.75, 1), 9.5, 10.5)!;
    const markers = geometry.capabilityMarkers!;
    expect(markers.targetLowerX).toBeCloseTo(geometry.lowerX!, 9);
    expect(markers.targetUpperX).toBeCloseTo(geometry.upperX!, 9);
    const place = placeMarkers(markers);
    expect(place.targetLowerLineX).toBeNull();
    expect(place.targetUpperLineX).toBeNull();
    expect(place.cpkLabelX).toBe(markers.targetLowerX);
    expect(pathPoints(geometry.leftArea!).at(-1)![0]).toBeCloseTo(geometry.lowerX!, 9);
  });

  it("without a Cpk the tails start at the limits and there are no markers", () => {
    const geometry = computeChartGeometry(stats(10, 0.25, "NA"), 9.5, 10.5)!;
    expect(geometry.capabilityMarkers).toBeNull();
    expect(pathPoints(geometry.leftArea!).at(-1)![0]).toBeCloseTo(geometry.lowerX!, 9);
    expect(pathPoints(geometry.rightArea!)[0][0]).toBeCloseTo(geometry.upperX!, 9);
  });

  it("drops a tail that stays below 1 unit but keeps its target line", () => {
    // LSL 6σ below μ, target 1.5: the left boundary is μ − 4σ, the range's own left end.
    const geometry = computeChartGeometry(stats(0, 1, 2), -6, "NA")!;
    expect(geometry.leftArea).toBeNull();
    const markers = geometry.capabilityMarkers!;
    const xmin = -6.5; // LSL − σ/2
    const xmax = 4;
    expect(valueAt(markers.targetLowerX!, xmin, xmax)).toBeCloseTo(-4, 9);
    expect(placeMarkers(markers).targetLowerLineX).toBe(markers.targetLowerX);
  });
});

describe("chart labels", () => {
  it.each([
    [
      "apart already",
      [
        { x: 40, width: 20 },
        { x: 100, width: 20 },
      ],
      [40, 100],
    ],
    ["at the left edge", [{ x: 1, width: 30 }], [17]],
    ["at the right edge", [{ x: 319, width: 30 }], [303]],
    [
      "on top of each other",
      [
        { x: 100, width: 20 },
        { x: 100, width: 20 },
      ],
      [100, 123],
    ],
    [
      "crowded at the right edge",
      [
        { x: 310, width: 20 },
        { x: 315, width: 20 },
      ],
      [285, 308],
    ],
  ])("spreadLabels: %s", (_, labels, centres) => {
    spreadLabels(labels, 2, 318).forEach((centre, index) =>
      expect(centre).toBeCloseTo(centres[index], 6),
    );
  });

  // μ far outside the limits, or limits close together: no label leaves the drawing or meets
  // another on its line.
  it.each([
    ["μ far below LSL", stats(-50, 1, -17), 0, 1],
    ["μ far above USL", stats(50, 1, -16), -1, 1],
    ["limits close together", stats(0.3, 1, 0.1), 0.29, 0.31],
  ] as const)("chartLabelPositions: %s", (_, analysis, lower, upper) => {
    const geometry = computeChartGeometry(analysis, lower, upper)!;
    const place = geometry.capabilityMarkers && placeMarkers(geometry.capabilityMarkers);
    const texts = {
      lower: `LSL ${lower}`,
      upper: `USL ${upper}`,
      mean: `μ ${analysis.mean}`,
      target: "Target Cpk 1.50",
      cpk: `Cpk ${analysis.cpk}`,
    };
    const at = chartLabelPositions(geometry, place, texts);
    const span = (key: keyof typeof texts, size: number) => {
      const width = estimatedLabelWidth(texts[key], size);
      return [at[key] - width / 2, at[key] + width / 2];
    };
    const lines = [
      [span("lower", 8), span("mean", 8), span("upper", 8)],
      [span("target", 7), span("cpk", 7)],
    ];
    for (const line of lines) {
      const sorted = [...line].sort((a, b) => a[0] - b[0]);
      sorted.forEach(([from, to], index) => {
        expect(from).toBeGreaterThanOrEqual(0);
        expect(to).toBeLessThanOrEqual(chartWidth);
        if (index > 0) expect(from).toBeGreaterThan(sorted[index - 1][1]);
      });
    }
  });
});
