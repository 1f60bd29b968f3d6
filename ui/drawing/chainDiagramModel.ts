/**
 * What the two drawings of the chain diagram share beyond its layout: the SVG elements of
 * ChainDiagramDrawing.tsx (on screen and, as text, in the reports) and the canvas picture of
 * chainDiagramCanvas.ts (a long chain's, on screen and in the reports). The metrics with the
 * segments' labels measured in the diagram's face; the segments' texts, shortened to the
 * drawing's room; the places of the dimension labels and of the marks that run through the whole
 * drawing; the texts of the limits and of the result line; the halo and the leaders' stroke.
 */
import { spreadLabels } from "../core/chartGeometry";
import {
  diagramColors as colors,
  diagramFontFamily,
  diagramMetrics,
  diagramWidth,
  type DiagramLayout,
  type DiagramMetrics,
  type DiagramSegment,
  type DimensionLineGeometry,
  type SegmentExtent,
} from "../core/diagramLayout";
import { labelEdge, shortenedLabel, type FitLabelPlace } from "../core/diagramLabelPlacement";
import { translate } from "../core/texts";
import { formatAxisNumber, formatPlusMinus } from "./format";
import { labelWidth, type LabelFont } from "./labelWidth";

/** The text on a segment: A=12.500, L2=−3, or for a fit B= Ø10.200/Ø10. */
export function segmentText(segment: DiagramSegment): string {
  return segment.label + segmentValueText(segment);
}

/** What follows a segment's code in its text: =12.500, =−3, = Ø10.200/Ø10. */
function segmentValueText(segment: DiagramSegment): string {
  const { holeNominal, shaftNominal } = segment;
  if (segment.itemType === "shaft-hole" && holeNominal !== null && shaftNominal !== null) {
    return `= Ø${formatAxisNumber(holeNominal)}/Ø${formatAxisNumber(shaftNominal)}`;
  }
  const minus = segment.signedValue < 0 ? "\u2212" : "";
  return `=${minus}${formatAxisNumber(Math.abs(segment.value))}`;
}

/** Keeps the diagram's texts off the dashed lines and rules drawn through them. */
export const textHalo = { stroke: "#ffffff", strokeWidth: 3, paintOrder: "stroke" } as const;
/** The faces of the diagram's texts, to measure them in. */
const plainFace: LabelFont = { family: diagramFontFamily };
const mediumFace: LabelFont = { family: diagramFontFamily, weight: 500 };
const boldFace: LabelFont = { family: diagramFontFamily, weight: 600 };
/** Room between the two parts of a dimension's label. */
export const subLabelGap = 3;

/**
 * Where a dimension's label is centred and how wide it is: over the line's middle, kept inside
 * the drawing when its width is given.
 */
export function dimensionLabelPlace(
  line: DimensionLineGeometry,
  label: string | undefined,
  subLabel: string | undefined,
  width: number | undefined,
): { labelX: number; textWidth: number } {
  const textWidth =
    labelWidth(label ?? "", 8, mediumFace) +
    (subLabel === undefined ? 0 : subLabelGap + labelWidth(subLabel, 8, plainFace));
  const labelX =
    width === undefined
      ? line.labelX
      : spreadLabels([{ x: line.labelX, width: textWidth }], labelEdge, width - labelEdge)[0];
  return { labelX, textWidth };
}

/** The thin line from a label above its row to the middle of its segment. */
export const leaderStroke = { color: colors.muted, width: 0.5 } as const;

/** The size a segment's label is drawn at: a block's 8, a fit's 7. */
const segmentLabelSize = (segment: DiagramSegment) => (segment.itemType === "shaft-hole" ? 7 : 8);

/** How wide a text of a segment's label (the whole text or a shortened one) is drawn. */
const labelTextWidth = (segment: DiagramSegment, text: string) =>
  labelWidth(text, segmentLabelSize(segment), boldFace);

/**
 * A segment's label as a drawing draws it (`metrics.labelRoom`): its text, shortened inside
 * its code where it is wider than the room, so that its start and its value stay in view.
 */
export function drawnSegmentText(segment: DiagramSegment, room: number): string {
  return shortenedLabel(segment.label, segmentValueText(segment), room, (text) =>
    labelTextWidth(segment, text),
  );
}

/**
 * How wide a segment's label (a block's or a fit's) is drawn in the diagram's face, shortened to
 * `room`.
 */
export function segmentLabelWidth(segment: DiagramSegment, room: number): number {
  const width = labelTextWidth(segment, segmentText(segment));
  return width <= room ? width : labelTextWidth(segment, drawnSegmentText(segment, room));
}

/** The metrics both drawings of a layout use, with the segments' labels measured in their face. */
export function chainDiagramMetrics(layout: DiagramLayout, width = diagramWidth): DiagramMetrics {
  return diagramMetrics(layout, width, segmentLabelWidth);
}

/** Where a fit's label stands in `metrics`; an error for a fit the metrics were not made for. */
export function fitLabelPlaceOf(metrics: DiagramMetrics, segment: DiagramSegment): FitLabelPlace {
  const place = metrics.fitLabels.get(segment);
  if (place === undefined) {
    throw new Error(
      `The diagram's metrics hold no place for the label of the fit ${segment.label} (row ${segment.id}): they were made for another layout.`,
    );
  }
  return place;
}

/** Each segment's extent, kept per metrics: a long chain's picture draws its rows band by band. */
const extentsByMetrics = new WeakMap<DiagramMetrics, Map<DiagramSegment, SegmentExtent>>();
export function segmentExtents(
  layout: DiagramLayout,
  metrics: DiagramMetrics,
): Map<DiagramSegment, SegmentExtent> {
  const kept = extentsByMetrics.get(metrics);
  if (kept !== undefined) return kept;
  const extents = new Map<DiagramSegment, SegmentExtent>();
  layout.segments.forEach((segment, index) => extents.set(segment, metrics.extents[index]));
  extentsByMetrics.set(metrics, extents);
  return extents;
}

/**
 * The places of the marks that run through the whole drawing: the drawable edges, the last
 * drawing row, the top of the end line, the foot of the origin and end lines, the limit line's
 * height and the centres of the two limit labels (kept inside the drawing and apart).
 */
export function diagramGuides(layout: DiagramLayout, metrics: DiagramMetrics, locale: string) {
  const { scale, rows, width, summaryY } = metrics;
  const left = metrics.padding.left;
  const right = width - metrics.padding.right;
  const lastRow = rows.at(-1);
  const lastSegment = layout.segments.at(-1);
  const lastBlockTop = metrics.getRowLayout(lastRow?.rowIndex ?? 0).blockTop;
  const endTop = lastSegment?.itemType === "shaft-hole" ? lastBlockTop - 2 : lastBlockTop;
  const guideBottom = summaryY + 18;
  const specY = summaryY + 18;
  const limitLabels = (
    [
      [layout.specLower, "chain.diagramLowerLimit"],
      [layout.specUpper, "chain.diagramUpperLimit"],
    ] as const
  ).map(([limit, key]) =>
    limit === "NA"
      ? { x: -1e6, width: 0 }
      : { x: scale(limit), width: labelWidth(limitText(locale, key, limit), 8, plainFace) },
  );
  const drawnLimits = limitLabels.filter((label) => label.width > 0);
  const spread = spreadLabels(drawnLimits, labelEdge, width - labelEdge, limitLabelGap);
  const limitLabelX = limitLabels.map((label) => (label.width > 0 ? (spread.shift() ?? 0) : 0));
  return { left, right, lastRow, endTop, guideBottom, specY, limitLabelX };
}

/** Room kept between the two limits' labels: more than a space, so that they read as two. */
const limitLabelGap = 8;

/** A limit's label: LL 9.5. */
export function limitText(locale: string, key: string, limit: number): string {
  return `${translate(locale, key)} ${formatAxisNumber(limit)}`;
}

/** The text of the worst-case and RSS line. */
export function resultLineText(locale: string, worstCase: number, rss: number): string {
  return `${translate(locale, "chain.diagramWorstCase")} ${formatPlusMinus(worstCase, 3)} \u00b7 RSS ${formatPlusMinus(rss, 3)}`;
}
