/**
 * The distribution chart's elements, written once from its geometry and its labels: the screen's
 * chart (DistributionChartDrawing.tsx) and the reports' SVG text (distributionChartSvg.ts) are
 * both made of them. Each element is an SVG element's name, its attributes as SVG names them and
 * its children or its text, in the order they are drawn; where the two charts differ (the paint
 * of the baseline, of the curve's outline and of μ, the face of the texts, a group around the
 * markers) a style says how.
 */
import {
  chartBaseY,
  chartColors as colors,
  chartLabelPositions,
  chartLabelY,
  chartMargins,
  chartWidth,
  limitTickLength,
  markerTopY,
  placeMarkers,
  type CapabilityMarkers,
  type ChartGeometry,
  type ChartLabelPositions,
  type ChartLabelTexts,
  type MarkerPlacement,
} from "../core/chartGeometry";
import { formatAxisNumber } from "./format";
import { chartLabelFont, measureIn, type LabelFont } from "./labelWidth";

/** An element's attributes by their SVG names; an undefined value is not written. */
export type ChartAttributes = Readonly<Record<string, string | number | undefined>>;

export interface ChartElement {
  readonly name: "g" | "line" | "path" | "text";
  readonly attributes: ChartAttributes;
  readonly children?: readonly ChartElement[];
  readonly text?: string;
}

/** What one chart draws its own way. */
export interface ChartStyle {
  /** The paint of the baseline, of the curve's outline, of μ's line and of μ's label. */
  readonly baseline: ChartAttributes;
  readonly outline: ChartAttributes;
  readonly meanLine: ChartAttributes;
  readonly meanLabel: ChartAttributes;
  /** What every text carries besides its place, paint and size (its face, say). */
  readonly text: ChartAttributes;
  /** Whether the ±3σ and target lines and the Cpk labels stand in a group of their own. */
  readonly groupMarkers: boolean;
}

/**
 * The chart's label texts: the limits and μ as drawn in both forms, the target and Cpk labels
 * as the caller words them (given the two figures with two decimals).
 */
function chartLabelTexts(
  geometry: ChartGeometry,
  capability: (cpk: string, target: string) => { target: string; cpk: string },
): ChartLabelTexts {
  const markers = geometry.capabilityMarkers;
  return {
    lower: geometry.lower === null ? undefined : `LSL ${formatAxisNumber(geometry.lower)}`,
    upper: geometry.upper === null ? undefined : `USL ${formatAxisNumber(geometry.upper)}`,
    mean: `μ ${formatAxisNumber(geometry.mean)}`,
    ...(markers === null ? {} : capability(markers.cpk.toFixed(2), markers.targetCpk.toFixed(2))),
  };
}

/** The chart's labels as one view draws them: their texts and where each one stands. */
export interface ChartLabels {
  readonly markers: CapabilityMarkers | null;
  readonly place: MarkerPlacement | null;
  readonly texts: ChartLabelTexts;
  readonly at: ChartLabelPositions;
}

/**
 * The markers, the label texts (the target and Cpk labels as the caller words them) and the
 * labels' places, measured in the face the view draws them in.
 */
export function chartLabels(
  geometry: ChartGeometry,
  capability: (cpk: string, target: string) => { target: string; cpk: string },
  font: LabelFont = chartLabelFont,
): ChartLabels {
  const markers = geometry.capabilityMarkers;
  const place = markers === null ? null : placeMarkers(markers);
  const texts = chartLabelTexts(geometry, capability);
  return {
    markers,
    place,
    texts,
    at: chartLabelPositions(geometry, place, texts, measureIn(font)),
  };
}

const spreadStroke = {
  stroke: colors.processSpreadStroke,
  "stroke-width": colors.processSpreadStrokeWidth,
  "stroke-dasharray": colors.processSpreadStrokeDasharray,
};
const targetStroke = {
  stroke: colors.targetCpkStroke,
  "stroke-width": colors.targetCpkStrokeWidth,
  "stroke-dasharray": colors.targetCpkStrokeDasharray,
};

function line(x1: number, y1: number, x2: number, y2: number, stroke: ChartAttributes) {
  return { name: "line", attributes: { x1, y1, x2, y2, ...stroke } } as const;
}

/** A label centred on `x`, in `paint`, of size 7 or 8. */
function label(
  x: number,
  y: number,
  size: 7 | 8,
  paint: ChartAttributes,
  text: string,
  style: ChartStyle,
): ChartElement {
  const attributes = { x, y, "text-anchor": "middle", ...paint, ...style.text, "font-size": size };
  return { name: "text", attributes, text };
}

/**
 * The chart's elements in the order drawn: the baseline, the tails and the centre, the curve's
 * outline, the LSL and USL marks (a group each), the ±3σ and target lines with the target and
 * Cpk labels, then μ's line and label.
 */
export function chartElements(
  geometry: ChartGeometry,
  { markers, place, texts, at }: ChartLabels,
  style: ChartStyle,
): ChartElement[] {
  const right = chartWidth - chartMargins.right;
  const elements: ChartElement[] = [
    line(chartMargins.left, chartBaseY, right, chartBaseY, {
      ...style.baseline,
      "stroke-width": 1,
    }),
  ];
  const fills = [
    [geometry.leftArea, colors.outOfSpec],
    [geometry.rightArea, colors.outOfSpec],
    [geometry.centerArea, colors.inSpec],
  ] as const;
  for (const [d, fill] of fills) {
    if (d !== null) elements.push({ name: "path", attributes: { d, fill } });
  }
  elements.push({
    name: "path",
    attributes: { d: geometry.area, fill: "none", ...style.outline, "stroke-width": 1.2 },
  });
  const limitMarks = [
    [geometry.lowerX, texts.lower, at.lower],
    [geometry.upperX, texts.upper, at.upper],
  ] as const;
  for (const [x, text, labelX] of limitMarks) {
    if (x === null || text === undefined) continue;
    const tick = line(x, chartBaseY - limitTickLength, x, chartBaseY, {
      stroke: colors.specLimitStroke,
      "stroke-width": colors.specLimitStrokeWidth,
    });
    const paint = { fill: colors.specLimitStroke };
    const name = label(labelX, chartLabelY.limit, 8, paint, text, style);
    elements.push({ name: "g", attributes: {}, children: [tick, name] });
  }
  if (markers !== null && place !== null) {
    const marks: ChartElement[] = [];
    for (const x of [markers.minus3SigmaX, markers.plus3SigmaX]) {
      marks.push(line(x, markerTopY, x, chartBaseY, spreadStroke));
    }
    for (const x of [place.targetLowerLineX, place.targetUpperLineX]) {
      if (x !== null) marks.push(line(x, markerTopY, x, chartBaseY, targetStroke));
    }
    const y = chartLabelY.capability;
    marks.push(
      label(at.target, y, 7, { fill: colors.targetCpkStroke }, texts.target ?? "", style),
      label(at.cpk, y, 7, { fill: colors.processSpreadStroke }, texts.cpk ?? "", style),
    );
    if (style.groupMarkers) elements.push({ name: "g", attributes: {}, children: marks });
    else elements.push(...marks);
  }
  elements.push(
    line(geometry.meanX, markerTopY, geometry.meanX, chartBaseY, {
      ...style.meanLine,
      "stroke-width": 1,
    }),
    label(at.mean, chartLabelY.mean, 8, style.meanLabel, texts.mean, style),
  );
  return elements;
}
