/**
 * Geometry of the distribution chart: a bell curve of the stack-up result (centred on μ, width
 * σ) against the specification limits, with the ±3σ spread, the positions at which the spread
 * would just meet the target Cpk, and the parts of the curve beyond them. Pure functions in a
 * fixed 320 × 168 drawing space, shared by the screen view and the standalone SVG text.
 */
import type { Analysis } from "./engine";
import type { SpecLimit } from "./records";

export const chartWidth = 320;
export const chartHeight = 168;
export const chartMargins = Object.freeze({ top: 16, right: 14, bottom: 44, left: 14 });
export const plotWidth = chartWidth - chartMargins.left - chartMargins.right;
export const plotHeight = chartHeight - chartMargins.top - chartMargins.bottom;
/** The x axis and the bottom of every fill. */
export const chartBaseY = chartHeight - chartMargins.bottom;
/** Upper end of the μ, ±3σ and target lines. */
export const markerTopY = chartMargins.top - 2;
/** Label lines below the axis. */
export const chartLabelY = Object.freeze({
  mean: chartBaseY + 10,
  limit: chartBaseY + 12,
  capability: chartBaseY + 22,
});
/** Height of the LSL / USL tick above the axis. */
export const limitTickLength = 5;
/** Samples of the curve across the chart's whole range, both ends included. */
const curveSampleCount = 81;
/**
 * Samples of the bell itself on each side of μ, evenly across μ ± 4σ, and μ itself between them
 * (81 in all): a narrow bell falls between the even samples of the range, and would be drawn
 * low, lopsided or not at all.
 */
const bellSamplesEachSide = 40;
/** A target line this close to its limit line (or closer) is not drawn. */
export const targetLineSuppression = 2;
const pointTolerance = 1e-12;
const minimumRegionHeight = 1;
const minimumSpan = 1e-9;

/** The chart's own colours (the standalone text uses them all, the screen view the fills). */
export const chartColors = Object.freeze({
  outOfSpec: "#f87171",
  inSpec: "#bbf7d0",
  specLimitStroke: "#737373",
  specLimitStrokeWidth: 1,
  processSpreadStroke: "#64748b",
  processSpreadStrokeWidth: 1,
  processSpreadStrokeDasharray: "3 2",
  targetCpkStroke: "#d97706",
  targetCpkStrokeWidth: 1,
  targetCpkStrokeDasharray: "2 2",
  meanStroke: "#0d9488",
});

export type LimitingSide = "lower" | "upper";

export interface CapabilityMarkers {
  readonly minus3SigmaX: number;
  readonly plus3SigmaX: number;
  readonly cpk: number;
  readonly limitingSide: LimitingSide;
  /** Where μ − 3σ would have to lie to reach the target Cpk; null without LSL. */
  readonly targetLowerX: number | null;
  /** Where μ + 3σ would have to lie to reach the target Cpk; null without USL. */
  readonly targetUpperX: number | null;
  readonly targetCpk: number;
  readonly lowerX: number | null;
  readonly upperX: number | null;
}

export interface ChartGeometry {
  readonly lower: number | null;
  readonly upper: number | null;
  readonly baseY: number;
  /** Outline of the whole curve, closed along the baseline. */
  readonly area: string;
  readonly leftArea: string | null;
  readonly centerArea: string | null;
  readonly rightArea: string | null;
  readonly lowerX: number | null;
  readonly upperX: number | null;
  readonly meanX: number;
  readonly mean: number;
  readonly capabilityMarkers: CapabilityMarkers | null;
}

/** The fields of an analysis that the chart reads. */
export type ChartAnalysis = Pick<Analysis, "mean" | "sigmaTotal" | "cpk" | "targetCpk">;

interface CurvePoint {
  readonly v: number;
  readonly x: number;
  readonly y: number;
}

const limitValue = (limit: SpecLimit): number | null =>
  typeof limit === "number" && Number.isFinite(limit) ? limit : null;

/** The target Cpk when it is a finite number above 0. */
function usableTarget(target: number): number | null {
  return Number.isFinite(target) && target > 0 ? target : null;
}

/** "M x y L x y … Z" through the points, closed along the baseline from `start` to `end`. */
function closedPath(start: number, points: readonly CurvePoint[], end: number): string {
  const parts = [`M ${start} ${chartBaseY}`];
  for (const point of points) parts.push(`L ${point.x} ${point.y}`);
  parts.push(`L ${end} ${chartBaseY}`, "Z");
  return parts.join(" ");
}

/** The fill of the curve between two values, or null when it would be (almost) flat. */
function regionPath(
  points: readonly CurvePoint[],
  from: number,
  to: number,
  startX: number,
  endX: number,
): string | null {
  const taken = points.filter(
    (point) => point.v >= from - pointTolerance && point.v <= to + pointTolerance,
  );
  if (!taken.some((point) => chartBaseY - point.y >= minimumRegionHeight)) return null;
  return closedPath(startX, taken, endX);
}

/**
 * The ±3σ lines, the target positions and the limiting side; none without a Cpk or without
 * any limit.
 */
export function computeCapabilityMarkers(
  mean: number,
  sigma: number,
  lower: number | null,
  upper: number | null,
  cpk: number | "NA",
  targetCpk: number,
  toX: (value: number) => number,
  lowerX: number | null,
  upperX: number | null,
): CapabilityMarkers | null {
  if (cpk === "NA" || (lower === null && upper === null)) return null;
  const upperDistance = upper === null ? Infinity : upper - mean;
  const lowerDistance = lower === null ? Infinity : mean - lower;
  const upperIndex = upperDistance / (3 * sigma);
  const lowerIndex = lowerDistance / (3 * sigma);
  const target = usableTarget(targetCpk);
  return {
    minus3SigmaX: toX(mean - 3 * sigma),
    plus3SigmaX: toX(mean + 3 * sigma),
    cpk,
    limitingSide: lowerIndex <= upperIndex ? "lower" : "upper",
    targetLowerX: lower !== null && target !== null ? toX(mean - lowerDistance / target) : null,
    targetUpperX: upper !== null && target !== null ? toX(mean + upperDistance / target) : null,
    targetCpk: target ?? targetCpk,
    lowerX,
    upperX,
  };
}

/** The chart of one analysis against its limits; none without a usable μ and σ. */
export function computeChartGeometry(
  analysis: ChartAnalysis,
  lowerLimit: SpecLimit,
  upperLimit: SpecLimit,
): ChartGeometry | null {
  const mean = analysis.mean;
  const sigma = analysis.sigmaTotal;
  if (typeof mean !== "number" || !Number.isFinite(mean)) return null;
  if (!Number.isFinite(sigma) || sigma <= 0) return null;
  const lower = limitValue(lowerLimit);
  const upper = limitValue(upperLimit);

  const candidates = [mean - 4 * sigma, mean + 4 * sigma];
  if (lower !== null) {
    candidates.push(lower - 0.5 * sigma);
    if (mean - 3 * sigma < lower) candidates.push(lower - sigma);
  }
  if (upper !== null) {
    candidates.push(upper + 0.5 * sigma);
    if (mean + 3 * sigma > upper) candidates.push(upper + sigma);
  }
  const xmin = Math.min(...candidates);
  const xmax = Math.max(...candidates);
  const span = Math.max(xmax - xmin, minimumSpan);

  const toX = (value: number) => chartMargins.left + ((value - xmin) / span) * plotWidth;
  const toY = (value: number) =>
    chartBaseY - Math.exp(-((value - mean) ** 2) / (2 * sigma * sigma)) * plotHeight;
  const pointAt = (v: number): CurvePoint => ({ v, x: toX(v), y: toY(v) });

  const samples: number[] = [];
  const last = curveSampleCount - 1;
  for (let k = 0; k <= last; k += 1) samples.push(xmin + (span * k) / last);
  const half = bellSamplesEachSide;
  for (let k = -half; k <= half; k += 1) samples.push(mean + (4 * sigma * k) / half);
  samples.sort((a, b) => a - b);
  const points = samples
    .filter((v, index) => index === 0 || v - samples[index - 1] > pointTolerance)
    .map(pointAt);

  const target = usableTarget(analysis.targetCpk);
  const fromTarget = analysis.cpk !== "NA" && target !== null;
  const leftBound =
    lower === null ? null : fromTarget ? mean - (mean - lower) / (target as number) : lower;
  const rightBound =
    upper === null ? null : fromTarget ? mean + (upper - mean) / (target as number) : upper;

  const first = points[0].v;
  const final = points[points.length - 1].v;
  for (const v of [lower, upper, leftBound, rightBound]) {
    if (v === null || v <= first || v >= final) continue;
    if (points.some((point) => Math.abs(point.v - v) <= pointTolerance)) continue;
    points.push(pointAt(v));
  }
  points.sort((a, b) => a.v - b.v);

  const lowerX = lower === null ? null : toX(lower);
  const upperX = upper === null ? null : toX(upper);
  const centerFrom = leftBound ?? xmin;
  const centerTo = rightBound ?? xmax;
  return {
    lower,
    upper,
    baseY: chartBaseY,
    area: closedPath(toX(xmin), points, toX(xmax)),
    leftArea:
      leftBound === null ? null : regionPath(points, xmin, leftBound, toX(xmin), toX(leftBound)),
    centerArea: regionPath(points, centerFrom, centerTo, toX(centerFrom), toX(centerTo)),
    rightArea:
      rightBound === null ? null : regionPath(points, rightBound, xmax, toX(rightBound), toX(xmax)),
    lowerX,
    upperX,
    meanX: toX(mean),
    mean,
    capabilityMarkers: computeCapabilityMarkers(
      mean,
      sigma,
      lower,
      upper,
      analysis.cpk,
      analysis.targetCpk,
      toX,
      lowerX,
      upperX,
    ),
  };
}

/** Where the target lines are drawn (null: not drawn) and where the two Cpk labels stand. */
export interface MarkerPlacement {
  readonly targetLowerLineX: number | null;
  readonly targetUpperLineX: number | null;
  readonly cpkLabelX: number;
  readonly targetLabelX: number;
}

/** A target line stays hidden when it (almost) covers its limit line. */
function targetLine(targetX: number | null, limitX: number | null): number | null {
  if (targetX === null) return null;
  if (limitX !== null && Math.abs(targetX - limitX) <= targetLineSuppression) return null;
  return targetX;
}

/**
 * The Cpk label stands on the limiting side, the target label on the other one: each at that
 * side's target position, or at its 3σ line when the side has no limit.
 */
export function placeMarkers(markers: CapabilityMarkers): MarkerPlacement {
  const lowerLabelX = markers.targetLowerX ?? markers.minus3SigmaX;
  const upperLabelX = markers.targetUpperX ?? markers.plus3SigmaX;
  const lowerLimits = markers.limitingSide === "lower";
  return {
    targetLowerLineX: targetLine(markers.targetLowerX, markers.lowerX),
    targetUpperLineX: targetLine(markers.targetUpperX, markers.upperX),
    cpkLabelX: lowerLimits ? lowerLabelX : upperLabelX,
    targetLabelX: lowerLimits ? upperLabelX : lowerLabelX,
  };
}

/**
 * About how wide a label is drawn, in drawing units: a Chinese character a full em, any other
 * character 0.6 em (the width of a monospaced face, wider than most sans-serif letters).
 */
export function estimatedLabelWidth(text: string, fontSize: number): number {
  let ems = 0;
  for (const character of text) ems += /[\u2e80-\u9fff\uff00-\uffef]/.test(character) ? 1 : 0.6;
  return ems * fontSize;
}

/** How wide a text is drawn at a font size, in drawing units. */
export type LabelMeasure = (text: string, fontSize: number) => number;

/** A centred label of one line of labels: where it wants to stand and how wide it is. */
export interface LabelSpan {
  readonly x: number;
  readonly width: number;
}

/**
 * Centres for the labels of one line: each as near its own x as it can be while it stays
 * within `left` … `right` and keeps `gap` from its neighbours (their order along the line is
 * kept). Labels that together are wider than the line keep the gap from the left.
 */
export function spreadLabels(
  labels: readonly LabelSpan[],
  left: number,
  right: number,
  gap = 3,
): number[] {
  const order = labels.map((_, index) => index).sort((a, b) => labels[a].x - labels[b].x);
  const centres = labels.map(({ x, width }) =>
    Math.min(Math.max(x, left + width / 2), Math.max(left + width / 2, right - width / 2)),
  );
  for (let k = 1; k < order.length; k += 1) {
    const [before, at] = [order[k - 1], order[k]];
    const least = centres[before] + (labels[before].width + labels[at].width) / 2 + gap;
    centres[at] = Math.max(centres[at], least);
  }
  for (let k = order.length - 1; k >= 0; k -= 1) {
    const at = order[k];
    const most =
      k === order.length - 1
        ? right - labels[at].width / 2
        : centres[order[k + 1]] - (labels[at].width + labels[order[k + 1]].width) / 2 - gap;
    centres[at] = Math.max(left + labels[at].width / 2, Math.min(centres[at], most));
  }
  return centres;
}

/** The texts of the chart's labels, as one view writes them (absent: not drawn). */
export interface ChartLabelTexts {
  readonly lower?: string;
  readonly upper?: string;
  readonly mean: string;
  readonly target?: string;
  readonly cpk?: string;
}

export type ChartLabelPositions = { readonly [K in keyof ChartLabelTexts]-?: number };

/**
 * Where the chart's labels stand: the μ and limit labels share one line below the axis, the
 * target and Cpk labels the next; on each line they are kept inside the drawing and apart.
 */
export function chartLabelPositions(
  geometry: ChartGeometry,
  place: MarkerPlacement | null,
  texts: ChartLabelTexts,
  measure: LabelMeasure = estimatedLabelWidth,
): ChartLabelPositions {
  const edge = 2;
  const spread = (entries: [keyof ChartLabelTexts, number | null, number][]) => {
    const drawn = entries.filter(
      (entry): entry is [keyof ChartLabelTexts, number, number] =>
        entry[1] !== null && texts[entry[0]] !== undefined,
    );
    const centres = spreadLabels(
      drawn.map(([key, x, size]) => ({ x, width: measure(texts[key] ?? "", size) })),
      edge,
      chartWidth - edge,
    );
    return Object.fromEntries(drawn.map(([key], index) => [key, centres[index]]));
  };
  const first = spread([
    ["lower", geometry.lowerX, 8],
    ["mean", geometry.meanX, 8],
    ["upper", geometry.upperX, 8],
  ]);
  const second = spread([
    ["target", place?.targetLabelX ?? null, 7],
    ["cpk", place?.cpkLabelX ?? null, 7],
  ]);
  return {
    lower: first.lower ?? 0,
    upper: first.upper ?? 0,
    mean: first.mean ?? geometry.meanX,
    target: second.target ?? 0,
    cpk: second.cpk ?? 0,
  };
}
