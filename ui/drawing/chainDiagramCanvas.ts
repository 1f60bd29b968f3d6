/**
 * The chain diagram drawn straight from its layout onto a 2D canvas: the same marks, in the same
 * order, colours and places as the SVG drawing of ChainDiagramDrawing.tsx, without building any
 * text or element. A long chain's picture draws only the drawing rows that reach into a band of
 * pixels, so that a band costs about the same however long the chain.
 */
import {
  arrowheadPoints,
  connector,
  diagramColors as colors,
  diagramFontFamily,
  dimensionLine,
  fitArrow,
  fitSegmentPlaces,
  segmentBlock,
  tickHalfLength,
  type DiagramBand,
  type DiagramLayout,
  type DiagramMetrics,
  type DiagramRow,
  type DiagramSegment,
  type SegmentExtent,
} from "../core/diagramLayout";
import { formatAxisNumber } from "./format";
import { labelWidth } from "./labelWidth";
import { translate } from "../core/texts";
import {
  diagramGuides,
  dimensionLabelPlace,
  drawnSegmentText,
  fitLabelPlaceOf,
  leaderStroke,
  limitText,
  resultLineText,
  segmentExtents,
  subLabelGap,
  textHalo,
} from "./chainDiagramModel";

/** What a picture shows. */
export interface DiagramPicture {
  readonly layout: DiagramLayout;
  readonly metrics: DiagramMetrics;
  readonly worstCase: number;
  readonly rss: number;
  readonly locale: string;
}

/** The part of a 2D context the drawing uses. */
export type DiagramContext = Pick<
  CanvasRenderingContext2D,
  | "save"
  | "restore"
  | "setTransform"
  | "getTransform"
  | "beginPath"
  | "closePath"
  | "moveTo"
  | "lineTo"
  | "arc"
  | "arcTo"
  | "rect"
  | "clip"
  | "fill"
  | "stroke"
  | "clearRect"
  | "fillText"
  | "strokeText"
  | "setLineDash"
  | "fillStyle"
  | "strokeStyle"
  | "lineWidth"
  | "lineJoin"
  | "miterLimit"
  | "globalAlpha"
  | "font"
  | "textAlign"
  | "textBaseline"
>;

interface Stroke {
  readonly color: string;
  readonly width: number;
  readonly dash?: readonly number[];
  readonly opacity?: number;
}

function strokePath(context: DiagramContext, { color, width, dash, opacity }: Stroke): void {
  context.strokeStyle = color;
  context.lineWidth = width;
  context.setLineDash(dash ?? []);
  context.globalAlpha = opacity ?? 1;
  context.stroke();
  context.globalAlpha = 1;
}

function line(
  context: DiagramContext,
  x1: number,
  y1: number,
  x2: number,
  y2: number,
  stroke: Stroke,
): void {
  context.beginPath();
  context.moveTo(x1, y1);
  context.lineTo(x2, y2);
  strokePath(context, stroke);
}

/** A rectangle path with rounded corners, the radius clamped as SVG clamps it. */
function roundedRect(
  context: DiagramContext,
  x: number,
  y: number,
  width: number,
  height: number,
  radius: number,
): void {
  const r = Math.min(radius, width / 2, height / 2);
  context.beginPath();
  context.moveTo(x + r, y);
  context.arcTo(x + width, y, x + width, y + height, r);
  context.arcTo(x + width, y + height, x, y + height, r);
  context.arcTo(x, y + height, x, y, r);
  context.arcTo(x, y, x + width, y, r);
  context.closePath();
}

function arrowhead(context: DiagramContext, x: number, y: number, direction: 1 | -1): void {
  const points = arrowheadPoints(x, y, direction);
  context.beginPath();
  points.forEach(([px, py], index) =>
    index === 0 ? context.moveTo(px, py) : context.lineTo(px, py),
  );
  context.closePath();
  context.fillStyle = colors.fg;
  context.fill();
}

interface TextStyle {
  readonly size: number;
  readonly weight?: number;
  readonly color: string;
  readonly align: CanvasTextAlign;
  readonly baseline: CanvasTextBaseline;
  readonly halo?: boolean;
}

/**
 * A text, set at its size in drawing units on the context's transform, as the SVG drawing sets
 * its texts (geometric precision): its width is then the one measured at that size whatever the
 * scale, where a face's hinted advances at the scaled size would make it wider or narrower.
 */
function text(context: DiagramContext, value: string, x: number, y: number, style: TextStyle) {
  const { d: scaleY } = context.getTransform();
  context.save();
  context.font = `${style.weight ?? 400} ${style.size}px ${diagramFontFamily}`;
  context.textAlign = style.align;
  context.textBaseline = style.baseline;
  // A text of baseline "middle" comes out half a pixel lower in an SVG picture than on a canvas
  // (the two round its place to whole pixels each its own way).
  const atY = style.baseline === "middle" && scaleY !== 0 ? y + 0.5 / scaleY : y;
  if (style.halo === true) {
    context.strokeStyle = textHalo.stroke;
    context.lineWidth = textHalo.strokeWidth;
    context.setLineDash([]);
    context.lineJoin = "miter";
    // SVG's default miter limit; a canvas's is 10.
    context.miterLimit = 4;
    context.strokeText(value, x, atY);
  }
  context.fillStyle = style.color;
  context.fillText(value, x, atY);
  context.restore();
}

/**
 * A dimension line (ticks, line, arrowheads) with an optional label of two parts, the second
 * muted, centred over it as one text.
 */
function dimension(
  context: DiagramContext,
  x1: number,
  x2: number,
  y: number,
  mode: "terminal" | "both",
  positive: boolean,
  label?: { text: string; subText: string; width: number },
): void {
  const geometry = dimensionLine(x1, x2, y, mode, positive);
  const solid = { color: colors.fg, width: 1 };
  for (const x of [geometry.from, geometry.to]) {
    line(context, x, y - tickHalfLength, x, y + tickHalfLength, solid);
  }
  line(context, geometry.from, y, geometry.to, y, solid);
  for (const head of geometry.arrowheads) arrowhead(context, head.x, y, head.direction);
  if (label === undefined) return;
  const place = dimensionLabelPlace(geometry, label.text, label.subText, label.width);
  context.beginPath();
  context.rect(
    place.labelX - place.textWidth / 2 - 2,
    geometry.labelY - 8,
    place.textWidth + 4,
    9.5,
  );
  context.fillStyle = "#ffffff";
  context.fill();
  // The two parts one after the other from the left end of the whole label.
  let x = place.labelX - place.textWidth / 2;
  const style = { size: 8, align: "left", baseline: "alphabetic", halo: true } as const;
  text(context, label.text, x, geometry.labelY, { ...style, weight: 500, color: colors.fg });
  x += labelWidth(label.text, 8, { family: diagramFontFamily, weight: 500 }) + subLabelGap;
  text(context, label.subText, x, geometry.labelY, { ...style, color: colors.muted });
}

/** The shaft's hatch: stripes at 45°, 4 units apart and 0.35 wide, clipped to the box. */
function hatch(context: DiagramContext, x: number, y: number, width: number, height: number) {
  context.save();
  context.beginPath();
  context.rect(x, y, width, height);
  context.clip();
  context.beginPath();
  // A stripe is where (x + y) / √2, taken modulo 4, lies between 0 and 0.35.
  const pitch = 4 * Math.SQRT2;
  const offset = 0.175 * Math.SQRT2;
  const first = Math.floor((x + y - offset) / pitch);
  const last = Math.ceil((x + width + y + height - offset) / pitch);
  for (let k = first; k <= last; k += 1) {
    const c = k * pitch + offset;
    context.moveTo(c - (y - 1), y - 1);
    context.lineTo(c - (y + height + 1), y + height + 1);
  }
  strokePath(context, { color: colors.red, width: 0.35 });
  context.restore();
}

function fitSegment(
  context: DiagramContext,
  segment: DiagramSegment,
  extent: SegmentExtent,
  metrics: DiagramMetrics,
  blockTop: number,
  lineBottom: number,
): void {
  const { scale } = metrics;
  const { cy, fit, secondX, centres, hole, shaft } = fitSegmentPlaces(
    segment,
    extent,
    metrics,
    blockTop,
  );
  for (const arrow of fitArrow(fit)) {
    const path = connector(scale(arrow.fromMm), scale(arrow.toMm));
    if (path === null) continue;
    line(context, path.from, cy, path.to, cy, { color: colors.muted, width: 0.75, dash: [2, 2] });
    arrowhead(context, path.arrowX, cy, path.direction);
  }
  for (const centre of centres.lines) {
    const stroke = centre.solid
      ? { color: colors.fg, width: 1, opacity: 0.8 }
      : { color: colors.muted, width: 0.75, opacity: 0.7, dash: [8, 3, 2, 3] };
    line(context, centre.x, blockTop, centre.x, lineBottom, stroke);
  }
  if (centres.dot) {
    context.beginPath();
    context.arc(secondX, cy, 2, 0, 2 * Math.PI);
    context.fillStyle = colors.fg;
    context.fill();
  }
  hatch(context, shaft.x, shaft.y, shaft.width, shaft.height);
  for (const x of [shaft.x, shaft.x + shaft.width]) {
    line(context, x, shaft.y, x, shaft.y + shaft.height, { color: colors.red, width: 1 });
  }
  roundedRect(context, hole.x, hole.y, hole.width, hole.height, 1);
  strokePath(context, { color: colors.red, width: 1.25 });
  const label = drawnSegmentText(segment, metrics.labelRoom);
  const place = fitLabelPlaceOf(metrics, segment);
  const aligns = { start: "left", end: "right", middle: "center" } as const;
  text(context, label, place.x, place.y, {
    size: 7,
    weight: 600,
    color: colors.fg,
    align: aligns[place.textAnchor],
    baseline: "middle",
    halo: true,
  });
}

function drawingRow(
  context: DiagramContext,
  picture: DiagramPicture,
  row: DiagramRow,
  isLast: boolean,
  span: (segment: DiagramSegment) => readonly [number, number],
  extentOf: Map<DiagramSegment, SegmentExtent>,
  edges: { left: number; right: number },
): void {
  const { metrics } = picture;
  const { blockTop, dimLineY } = metrics.getRowLayout(row.rowIndex);
  const lineBottom = isLast ? dimLineY + 5 : metrics.getRowLayout(row.rowIndex + 1).top;
  line(context, edges.left, blockTop + 12, edges.right, blockTop + 12, {
    color: colors.border,
    width: 1,
  });
  for (const segment of row.segments) {
    if (segment.itemType === "shaft-hole") {
      const extent = extentOf.get(segment) as SegmentExtent;
      fitSegment(context, segment, extent, metrics, blockTop, lineBottom);
      continue;
    }
    const block = segmentBlock(...span(segment), blockTop, segment.signedValue);
    roundedRect(context, block.x, block.y, block.width, block.height, 2);
    context.fillStyle = block.positive ? colors.posFill : colors.negFill;
    context.fill();
    strokePath(context, { color: block.positive ? colors.posStroke : colors.negStroke, width: 1 });
  }
  for (const segment of row.segments) {
    if (segment.itemType === "shaft-hole") continue;
    const [x1, x2] = span(segment);
    dimension(context, x1, x2, dimLineY, "terminal", segment.signedValue >= 0);
  }
}

/**
 * Draws the diagram in drawing units on the context's transform: the drawing rows `fromRow` …
 * `toRow` (every row when not given) and the marks that run through the whole drawing.
 */
export function drawChainDiagram(
  context: DiagramContext,
  picture: DiagramPicture,
  rows?: Pick<DiagramBand, "fromRow" | "toRow">,
): void {
  const { layout, metrics, locale } = picture;
  const { scale, width, summaryY } = metrics;
  const drawnRows =
    rows === undefined ? metrics.rows : metrics.rows.slice(rows.fromRow, rows.toRow + 1);
  const extentOf = segmentExtents(layout, metrics);
  const span = (segment: DiagramSegment) => {
    const extent = extentOf.get(segment) as SegmentExtent;
    return [scale(extent.visualStart), scale(extent.visualEnd)] as const;
  };
  const guides = diagramGuides(layout, metrics, locale);
  const { lastRow, specY } = guides;
  const guide = { color: colors.muted, width: 1, dash: [3, 3] };
  context.save();
  for (const row of drawnRows) {
    drawingRow(context, picture, row, row === lastRow, span, extentOf, guides);
  }
  for (const row of drawnRows) {
    const last = row.segments[row.segments.length - 1];
    if (row === lastRow || last.itemType === "shaft-hole") continue;
    const x = scale(last.end);
    const top = metrics.getRowLayout(row.rowIndex).dimLineY + 5;
    line(context, x, top, x, metrics.getRowLayout(row.rowIndex + 1).blockTop, guide);
  }
  const originX = scale(metrics.originMm);
  const endX = scale(metrics.drawnEnd);
  line(context, originX, 12, originX, guides.guideBottom, guide);
  line(context, endX, guides.endTop - 4, endX, guides.guideBottom, guide);
  for (const row of drawnRows) {
    const labels = metrics.blockLabels[row.rowIndex];
    for (const { leader } of labels) {
      if (leader !== null) line(context, leader.x1, leader.y1, leader.x2, leader.y2, leaderStroke);
    }
    for (const label of labels) {
      text(context, drawnSegmentText(label.segment, metrics.labelRoom), label.x, label.y, {
        size: 8,
        weight: 600,
        color: colors.fg,
        align: "center",
        baseline: "middle",
        halo: label.halo,
      });
    }
  }
  dimension(context, originX, endX, summaryY, "both", true, {
    text: `\u03a3 = ${formatAxisNumber(layout.nominalTotalSigned)}`,
    subText: translate(locale, "chain.diagramAccumulatedSum"),
    width,
  });
  const lower = layout.specLower;
  const upper = layout.specUpper;
  if (lower !== "NA" || upper !== "NA") {
    const open = lower === "NA" || upper === "NA";
    line(
      context,
      lower === "NA" ? guides.left : scale(lower),
      specY,
      upper === "NA" ? guides.right : scale(upper),
      specY,
      { color: colors.red, width: 1.5, dash: open ? [4, 2] : undefined },
    );
    const limits = [
      [lower, "chain.diagramLowerLimit", guides.limitLabelX[0]],
      [upper, "chain.diagramUpperLimit", guides.limitLabelX[1]],
    ] as const;
    for (const [limit, key, labelX] of limits) {
      if (limit === "NA") continue;
      const x = scale(limit);
      line(context, x, specY - 4, x, specY + 4, { color: colors.red, width: 1.5 });
      text(context, limitText(locale, key, limit), labelX, specY + 12, {
        size: 8,
        color: colors.spec,
        align: "center",
        baseline: "alphabetic",
      });
    }
  }
  text(context, resultLineText(locale, picture.worstCase, picture.rss), width / 2, summaryY + 46, {
    size: 8,
    color: colors.muted,
    align: "center",
    baseline: "alphabetic",
  });
  context.restore();
}

/** A rectangle of device pixels of the whole picture. */
export interface PixelRect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/**
 * Draws one band of the whole picture, drawn at `size` device pixels, onto a canvas that holds
 * the part `region` of it: the band's rows of pixels are cleared and drawn again, nothing else.
 * The drawing is scaled and centred as an SVG image of that size shows its view box.
 */
export function drawDiagramBand(
  context: DiagramContext,
  picture: DiagramPicture,
  size: { readonly width: number; readonly height: number },
  region: PixelRect,
  band: DiagramBand,
): void {
  const { metrics } = picture;
  const scale = Math.min(size.width / metrics.width, size.height / metrics.height);
  const dx = (size.width - metrics.width * scale) / 2 - region.x;
  const dy = (size.height - metrics.height * scale) / 2 - region.y;
  context.save();
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.beginPath();
  context.rect(0, band.y - region.y, region.width, band.height);
  context.clip();
  context.clearRect(0, band.y - region.y, region.width, band.height);
  context.setTransform(scale, 0, 0, scale, dx, dy);
  drawChainDiagram(context, picture, band);
  context.restore();
}
