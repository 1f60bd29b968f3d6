/**
 * The distribution chart as a standalone SVG document text (320 × 168) with fixed colours and
 * its texts written in place, for the PDF reports to rasterise.
 */
import {
  chartBaseY,
  chartLabelPositions,
  type CapabilityMarkers,
  type ChartGeometry,
  type ChartLabelPositions,
  type ChartLabelTexts,
  type MarkerPlacement,
  chartColors as colors,
  chartHeight,
  chartLabelY,
  chartMargins,
  chartWidth,
  computeChartGeometry,
  limitTickLength,
  markerTopY,
  placeMarkers,
  type ChartAnalysis,
} from "../core/chartGeometry";
import { chartLabelFont, measureIn, type LabelFont } from "./labelWidth";
import type { SpecLimit } from "../core/records";
import { formatAxisNumber } from "./format";

type Attributes = Readonly<Record<string, string | number | undefined>>;

const escapeXml = (text: string) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

function element(name: string, attributes: Attributes, content = ""): string {
  let text = `<${name}`;
  for (const [key, value] of Object.entries(attributes)) {
    if (value !== undefined) text += ` ${key}="${escapeXml(String(value))}"`;
  }
  return content === "" ? `${text}/>` : `${text}>${content}</${name}>`;
}

function line(x1: number, y1: number, x2: number, y2: number, stroke: Attributes): string {
  return element("line", { x1, y1, x2, y2, ...stroke });
}

function label(x: number, y: number, size: 7 | 8, fill: string, text: string): string {
  return element(
    "text",
    { x, y, "text-anchor": "middle", fill, "font-family": "sans-serif", "font-size": size },
    escapeXml(text),
  );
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

/**
 * The chart's label texts: the limits and μ as drawn in both forms, the target and Cpk labels
 * as the caller words them (given the two figures with two decimals).
 */
export function chartLabelTexts(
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

/** The chart's SVG text; undefined when μ or σ cannot be drawn. */
export function renderDistributionChartSvg(
  analysis: ChartAnalysis,
  lowerLimit: SpecLimit,
  upperLimit: SpecLimit,
  locale = "en-US",
): string | undefined {
  const geometry = computeChartGeometry(analysis, lowerLimit, upperLimit);
  if (geometry === null) return undefined;
  const english = locale === "en-US";
  const parts: string[] = [
    line(chartMargins.left, chartBaseY, chartWidth - chartMargins.right, chartBaseY, {
      stroke: "#d4d4d4",
      "stroke-width": 1,
    }),
  ];
  if (geometry.leftArea !== null)
    parts.push(element("path", { d: geometry.leftArea, fill: colors.outOfSpec }));
  if (geometry.rightArea !== null)
    parts.push(element("path", { d: geometry.rightArea, fill: colors.outOfSpec }));
  if (geometry.centerArea !== null)
    parts.push(element("path", { d: geometry.centerArea, fill: colors.inSpec }));
  parts.push(
    element("path", { d: geometry.area, fill: "none", stroke: "#525252", "stroke-width": 1.2 }),
  );
  const { markers, place, texts, at } = chartLabels(geometry, (cpk, target) => ({
    target: `${english ? "Target Cpk " : "目标 Cpk "}${target}`,
    cpk: `Cpk ${cpk}`,
  }));
  const {
    lower: lowerText,
    upper: upperText,
    mean: meanText,
    target: targetText,
    cpk: cpkText,
  } = texts;
  const limitMarks = [
    [geometry.lowerX, lowerText, at.lower],
    [geometry.upperX, upperText, at.upper],
  ] as const;
  for (const [x, name, labelX] of limitMarks) {
    if (x === null || name === undefined) continue;
    const tick = line(x, chartBaseY - limitTickLength, x, chartBaseY, {
      stroke: colors.specLimitStroke,
      "stroke-width": colors.specLimitStrokeWidth,
    });
    const text = label(labelX, chartLabelY.limit, 8, colors.specLimitStroke, name);
    parts.push(element("g", {}, tick + text));
  }
  if (markers !== null && place !== null) {
    for (const x of [markers.minus3SigmaX, markers.plus3SigmaX])
      parts.push(line(x, markerTopY, x, chartBaseY, spreadStroke));
    for (const x of [place.targetLowerLineX, place.targetUpperLineX])
      if (x !== null) parts.push(line(x, markerTopY, x, chartBaseY, targetStroke));
    parts.push(
      label(at.target, chartLabelY.capability, 7, colors.targetCpkStroke, targetText ?? ""),
      label(at.cpk, chartLabelY.capability, 7, colors.processSpreadStroke, cpkText ?? ""),
    );
  }
  parts.push(
    line(geometry.meanX, markerTopY, geometry.meanX, chartBaseY, {
      stroke: colors.meanStroke,
      "stroke-width": 1,
    }),
    label(at.mean, chartLabelY.mean, 8, colors.meanStroke, meanText),
  );
  return element(
    "svg",
    {
      xmlns: "http://www.w3.org/2000/svg",
      viewBox: `0 0 ${chartWidth} ${chartHeight}`,
      width: chartWidth,
      height: chartHeight,
      role: "img",
      "aria-label": english ? "Tolerance distribution comparison chart" : "公差分布对比图",
    },
    parts.join(""),
  );
}
