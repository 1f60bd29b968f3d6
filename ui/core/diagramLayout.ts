/**
 * Layout of the chain diagram: which rows are drawn, where each one starts and ends along the
 * chain (in chain units, millimetres), how a hole/shaft fit is placed, how rows are grouped
 * into horizontal drawing rows, how chain units map to a drawing 520 units wide and how high
 * each row stands with the lines of labels its labels take (their places and the widening of a
 * crowded drawing: diagramLabelPlacement.ts). Also the drawing primitives' geometry, the zoom
 * steps of the viewer and the bands a picture is drawn in. Pure functions, no drawing.
 */
import {
  blockLabelPlaces,
  fitLabelBeside,
  fitLabelPlace,
  labelEdge,
  labelLinesRoom,
  placeBlockLabels,
  widenedForLabels,
  type BlockLabelPlace,
  type FitLabelPlace,
} from "./diagramLabelPlacement";
import { fitNominalOffset, rowAlignment, rowOrder } from "./engine";
import type {
  ChainRow,
  ItemType,
  ShaftHoleAlign,
  ShaftHoleOrder,
  SpecLimit,
  Specification,
} from "./records";

export const diagramWidth = 520;
export const diagramPadding = Object.freeze({ top: 12, right: 20, bottom: 64, left: 20 });
export const rowStep = 28;
export const firstBlockTop = diagramPadding.top + 4;
export const blockHeight = 12;
export const fitGlyphHeight = 16;
export const fitGlyphMinWidth = 4;
export const arrowLength = 5;
export const arrowHalfWidth = 3;
export const tickHalfLength = 5;
export const minimumDimensionLength = 8;
export const minimumBlockWidth = 2;
const minimumSpanMm = 1e-6;
const fitCentreTolerance = 1e-9;
/** Centre lines closer than this (drawing units) are drawn as one. */
const centreMergeDistance = 0.5;
/** Connectors shorter than this are not drawn; a centre line this close to the exit is solid. */
const shortDistance = 0.75;

/** The diagram's own colours, the same on screen and in the SVG text. */
export const diagramColors = Object.freeze({
  fg: "#171717",
  muted: "#737373",
  border: "#e5e5e5",
  spec: "#ea580c",
  posFill: "#fecaca",
  posStroke: "#fca5a5",
  negFill: "#bfdbfe",
  negStroke: "#93c5fd",
  red: "#ef4444",
  blue: "#3b82f6",
});

export const diagramFontFamily = "ui-monospace, monospace";

export interface DiagramSegment {
  readonly id: string;
  readonly label: string;
  /** Length drawn: |nominal| of a linear row, |fit offset| of a fit row. */
  readonly value: number;
  /** Drawing advance: the signed nominal of a linear row, +value for a fit row. */
  readonly signedValue: number;
  readonly start: number;
  readonly end: number;
  readonly itemType: ItemType;
  readonly holeNominal: number | null;
  readonly shaftNominal: number | null;
  readonly shaftHoleAlign: ShaftHoleAlign;
  readonly shaftHoleOrder: ShaftHoleOrder;
}

export interface DiagramLayout {
  readonly segments: readonly DiagramSegment[];
  /** The running drawing position after the last segment. */
  readonly totalSigned: number;
  /** The signed nominal sum shown as Σ (equals the analysis's μ). */
  readonly nominalTotalSigned: number;
  readonly nominalGap: number | null;
  readonly specLower: SpecLimit;
  readonly specUpper: SpecLimit;
  readonly isEmpty: boolean;
}

export interface DiagramRow {
  readonly sign: 1 | -1;
  readonly segments: readonly DiagramSegment[];
  readonly rowIndex: number;
  readonly isShaftHole: boolean;
}

export interface FitRowGeometry {
  readonly holeCenterMm: number;
  readonly shaftCenterMm: number;
  /** Centre of the element the chain meets first: always the segment's start. */
  readonly diagramFirstRowCenterMm: number;
  /** Centre of the element the chain leaves from. */
  readonly diagramSecondRowCenterMm: number;
}

export interface FitArrow {
  readonly fromMm: number;
  readonly toMm: number;
  readonly hasArrowhead: true;
}

export interface SegmentExtent {
  readonly visualStart: number;
  readonly visualEnd: number;
  readonly holeCenterMm?: number;
}

export interface RowLayout {
  /** Where the row's room starts: its block top, or above the lines of labels it has. */
  readonly top: number;
  readonly blockTop: number;
  readonly blockHeight: number;
  readonly dimLineY: number;
}

export interface DiagramMetrics {
  readonly width: number;
  readonly height: number;
  readonly padding: typeof diagramPadding;
  readonly originMm: number;
  readonly scale: (mm: number) => number;
  readonly rows: readonly DiagramRow[];
  readonly getRowLayout: (rowIndex: number) => RowLayout;
  readonly summaryY: number;
  /** Where the chain is drawn to end (see `drawnChainEnd`). */
  readonly drawnEnd: number;
  /** Each segment's extent, by index into the layout's segments. */
  readonly extents: readonly SegmentExtent[];
  /** The labels of each drawing row's linear blocks, by row index (see `placeBlockLabels`). */
  readonly blockLabels: readonly (readonly BlockLabelPlace[])[];
  /** Where each fit's label stands: beside its glyph (see `fitLabelBeside`), or above it. */
  readonly fitLabels: ReadonlyMap<DiagramSegment, FitLabelPlace>;
  /**
   * The widest a segment's label is drawn: the width the drawing was asked for, within its side
   * edges. A wider label is measured and drawn shortened to it (`shortenedLabel`), also in a
   * drawing widened for its labels.
   */
  readonly labelRoom: number;
}

const isFit = (segment: { itemType: ItemType }) => segment.itemType === "shaft-hole";

/** A row is drawn when it names something, has a nominal, or is a fit with both nominals. */
export function isCountedRow(row: ChainRow): boolean {
  if (row.partCode !== "" || row.description !== "" || row.nominalDim !== null) return true;
  return row.itemType === "shaft-hole" && row.holeNominal !== null && row.shaftNominal !== null;
}

/** The segments of the counted rows, laid end to end, with the drawn and the signed sum. */
export function layoutChainDiagram(
  chainRows: readonly ChainRow[],
  specification: Pick<Specification, "lowerLimit" | "upperLimit">,
  nominalGap: number | null | undefined,
): DiagramLayout {
  const segments: DiagramSegment[] = [];
  let position = 0;
  let signedSum = 0;
  for (const row of chainRows) {
    if (!isCountedRow(row)) continue;
    const fit = row.itemType === "shaft-hole";
    const offset = fit ? fitNominalOffset(row) : 0;
    const value = fit ? Math.abs(offset) : (row.nominalDim ?? 0);
    const sign = fit || (row.direction ?? 1) >= 0 ? 1 : -1;
    const signedValue = value * sign;
    const start = position;
    position += signedValue;
    signedSum += fit ? offset : signedValue;
    segments.push({
      id: row.id,
      label: row.partCode !== "" ? row.partCode : `L${row.no ?? "?"}`,
      value: Math.abs(value),
      signedValue,
      start,
      end: position,
      itemType: row.itemType,
      holeNominal: row.holeNominal,
      shaftNominal: row.shaftNominal,
      shaftHoleAlign: rowAlignment(row),
      shaftHoleOrder: rowOrder(row),
    });
  }
  return {
    segments,
    totalSigned: position,
    nominalTotalSigned: signedSum,
    nominalGap: typeof nominalGap === "number" ? nominalGap : null,
    specLower: specification.lowerLimit,
    specUpper: specification.upperLimit,
    isEmpty: segments.length === 0,
  };
}

const segmentKeys = [
  "id",
  "label",
  "value",
  "signedValue",
  "start",
  "end",
  "itemType",
  "holeNominal",
  "shaftNominal",
  "shaftHoleAlign",
  "shaftHoleOrder",
] as const satisfies readonly (keyof DiagramSegment)[];

/**
 * Whether two layouts draw the same picture. An edit of a tolerance, a Cp or a description
 * gives a new layout equal to the last one; the drawing then need not be redrawn.
 */
export function sameDiagramLayout(a: DiagramLayout, b: DiagramLayout): boolean {
  if (a === b) return true;
  if (
    a.segments.length !== b.segments.length ||
    !Object.is(a.totalSigned, b.totalSigned) ||
    !Object.is(a.nominalTotalSigned, b.nominalTotalSigned) ||
    !Object.is(a.nominalGap, b.nominalGap) ||
    a.specLower !== b.specLower ||
    a.specUpper !== b.specUpper
  ) {
    return false;
  }
  return a.segments.every((segment, index) => {
    const other = b.segments[index];
    return segmentKeys.every((key) => Object.is(segment[key], other[key]));
  });
}

/**
 * Horizontal drawing rows: consecutive linear segments of one sign share a row; a fit has a
 * row of its own; linear segments of length 0 are not drawn.
 */
export function groupDiagramRows(segments: readonly DiagramSegment[]): DiagramRow[] {
  const rows: {
    sign: 1 | -1;
    segments: DiagramSegment[];
    rowIndex: number;
    isShaftHole: boolean;
  }[] = [];
  for (const segment of segments) {
    const fit = isFit(segment);
    if (!fit && segment.value === 0 && segment.signedValue === 0) continue;
    const sign = segment.signedValue >= 0 ? 1 : -1;
    const last = rows.at(-1);
    if (!fit && last !== undefined && !last.isShaftHole && last.sign === sign) {
      last.segments.push(segment);
      continue;
    }
    rows.push({ sign, segments: [segment], rowIndex: rows.length, isShaftHole: fit });
  }
  return rows;
}

/**
 * The hole and shaft centres of a fit, shifted so that the element met first sits at the
 * segment's start; the chain leaves the fit at the second element's centre.
 */
export function fitRowGeometry(segment: DiagramSegment): FitRowGeometry {
  const start = segment.start;
  const end = start + segment.value;
  let hole = start;
  let shaft = start;
  const together =
    segment.shaftHoleAlign === "center" ||
    segment.holeNominal === null ||
    segment.shaftNominal === null ||
    segment.holeNominal === segment.shaftNominal;
  if (!together && segment.shaftHoleAlign === "left") hole = end;
  if (!together && segment.shaftHoleAlign === "right") shaft = end;
  const holeFirst = segment.shaftHoleOrder !== "shaft-first";
  const first = holeFirst ? hole : shaft;
  const second = holeFirst ? shaft : hole;
  const shift = start - first;
  return {
    holeCenterMm: hole + shift,
    shaftCenterMm: shaft + shift,
    diagramFirstRowCenterMm: first + shift,
    diagramSecondRowCenterMm: second + shift,
  };
}

/** The arrow from the first to the second centre of a fit, when they differ. */
export function fitArrow(geometry: FitRowGeometry): FitArrow[] {
  const from = geometry.diagramFirstRowCenterMm;
  const to = geometry.diagramSecondRowCenterMm;
  return Math.abs(to - from) < fitCentreTolerance
    ? []
    : [{ fromMm: from, toMm: to, hasArrowhead: true }];
}

const halfHole = (segment: DiagramSegment) =>
  segment.holeNominal !== null && segment.holeNominal > 0 ? segment.holeNominal / 2 : 0;

/**
 * Where segment `index` is drawn: a fit spans its hole around the hole centre; the segment
 * right after a fit starts where the chain leaves the fit; any other at its running position.
 */
export function segmentExtent(segments: readonly DiagramSegment[], index: number): SegmentExtent {
  const segment = segments[index];
  if (isFit(segment)) {
    const hole = fitRowGeometry(segment).holeCenterMm;
    const half = halfHole(segment);
    return { visualStart: hole - half, visualEnd: hole + half, holeCenterMm: hole };
  }
  const previous = index > 0 ? segments[index - 1] : undefined;
  if (previous !== undefined && isFit(previous)) {
    const visualStart = fitRowGeometry(previous).diagramSecondRowCenterMm;
    return { visualStart, visualEnd: visualStart + segment.signedValue };
  }
  return { visualStart: segment.start, visualEnd: segment.end };
}

/** The drawn end of the chain: where the last fit leaves off, or the last segment's end. */
export function drawnChainEnd(segments: readonly DiagramSegment[]): number {
  if (segments.length === 0) return 0;
  const last = segments[segments.length - 1];
  if (isFit(last)) return fitRowGeometry(last).diagramSecondRowCenterMm;
  return segmentExtent(segments, segments.length - 1).visualEnd;
}

/** Drawing height for a number of drawing rows (at least one row's room), without label lines. */
export function diagramHeight(rowCount: number): number {
  return diagramPadding.top + 4 + rowStep * Math.max(rowCount, 1) + diagramPadding.bottom + 8;
}

/**
 * How wide a segment's label is drawn, in drawing units (a block's, or a fit's), when it is
 * shortened to `room` units where it is wider.
 */
export type SegmentLabelWidth = (segment: DiagramSegment, room: number) => number;

/**
 * The scale from chain units to drawing x (every drawn position, Σ, the limits and the origin
 * fit between x 20 and x width − 20), the drawing rows, where their block labels stand and the
 * drawing's height. The labels are measured with `labelWidth`, each within the width's room
 * (`labelRoom`); without it they take no room.
 */
export function diagramMetrics(
  layout: DiagramLayout,
  width = diagramWidth,
  labelWidth: SegmentLabelWidth = () => 0,
): DiagramMetrics {
  // Measured once against the width asked for: a label as wide as that room stays inside any
  // wider drawing, and the widening sees the same widths at every step.
  const labelRoom = width - 2 * labelEdge;
  const measure = (segment: DiagramSegment) => labelWidth(segment, labelRoom);
  const metrics = widenedForLabels(width, (at) => metricsAt(layout, at, measure));
  return finished(metrics, labelRoom);
}

function finished({ neededWidth: _, ...metrics }: MetricsAt, labelRoom: number): DiagramMetrics {
  return { ...metrics, labelRoom };
}

type MetricsAt = Omit<DiagramMetrics, "labelRoom"> & { neededWidth: number };

function metricsAt(
  layout: DiagramLayout,
  width: number,
  labelWidth: (segment: DiagramSegment) => number,
): MetricsAt {
  const { segments } = layout;
  const originMm = segments.length > 0 ? segments[0].start : 0;
  const extents = segments.map((_, index) => segmentExtent(segments, index));
  const drawnEnd = drawnChainEnd(segments);
  const positions: number[] = [originMm, layout.totalSigned, drawnEnd];
  segments.forEach((segment, index) => {
    positions.push(extents[index].visualStart, extents[index].visualEnd);
    if (!isFit(segment)) return;
    const fit = fitRowGeometry(segment);
    positions.push(
      fit.holeCenterMm,
      fit.shaftCenterMm,
      fit.diagramFirstRowCenterMm,
      fit.diagramSecondRowCenterMm,
    );
  });
  if (layout.nominalGap !== null) positions.push(layout.nominalGap);
  if (layout.specLower !== "NA") positions.push(layout.specLower);
  if (layout.specUpper !== "NA") positions.push(layout.specUpper);

  let chainMin = 0;
  let chainMax = 0;
  for (const position of positions) {
    const relative = position - originMm;
    // A value that is not a finite number cannot be placed; it does not widen the scale.
    if (!Number.isFinite(relative)) continue;
    if (relative < chainMin) chainMin = relative;
    if (relative > chainMax) chainMax = relative;
  }
  const span = Math.max(chainMax - chainMin, minimumSpanMm);
  const drawable = width - diagramPadding.left - diagramPadding.right;
  const scale = (mm: number) =>
    diagramPadding.left + ((mm - originMm - chainMin) / span) * drawable;
  const rows = groupDiagramRows(segments);
  const extentOf = new Map(segments.map((segment, index) => [segment, extents[index]]));

  // Each row's labels on their lines, then the rows laid out with the room those take.
  const sides = diagramPadding.left + diagramPadding.right;
  const rowLayouts: RowLayout[] = [];
  const blockLabels: BlockLabelPlace[][] = [];
  let top = firstBlockTop;
  let neededWidth = 0;
  const fitLabels = new Map<DiagramSegment, FitLabelPlace>();
  for (const row of rows) {
    if (row.isShaftHole) {
      // A fit has a row of its own; its label stands beside its glyph, or above it where
      // neither side has room.
      const segment = row.segments[0];
      const extent = extentOf.get(segment) as SegmentExtent;
      const textWidth = labelWidth(segment);
      const beside = fitLabelBeside(
        textWidth,
        scale(extent.visualStart),
        scale(extent.visualEnd),
        width,
      );
      const blockTop = top + labelLinesRoom(beside === null ? 1 : 0);
      rowLayouts.push({ top, blockTop, blockHeight, dimLineY: blockTop + blockHeight + 8 });
      const holeX = scale(fitRowGeometry(segment).holeCenterMm);
      fitLabels.set(
        segment,
        fitLabelPlace(beside, textWidth, holeX, width, blockTop, blockTop + blockHeight / 2),
      );
      blockLabels.push([]);
      top = blockTop + rowStep;
      continue;
    }
    const linear = row.segments;
    // The blocks' x extents (their top and colour do not matter here).
    const blocks = linear.map((segment) => {
      const extent = extentOf.get(segment) as SegmentExtent;
      return segmentBlock(scale(extent.visualStart), scale(extent.visualEnd), 0, 1);
    });
    const placed = placeBlockLabels(blocks, linear.map(labelWidth), width, sides);
    neededWidth = Math.max(neededWidth, placed.neededWidth);
    const blockTop = top + labelLinesRoom(placed.lines);
    rowLayouts.push({ top, blockTop, blockHeight, dimLineY: blockTop + blockHeight + 8 });
    blockLabels.push(
      blockLabelPlaces(linear, blocks, placed, blockTop, blockTop + blockHeight / 2),
    );
    top = blockTop + rowStep;
  }
  const height = diagramHeight(rows.length) + (top - firstBlockTop - rowStep * rows.length);
  const uniform = (rowIndex: number): RowLayout => {
    // Past the last row (the band split asks): further rows of the plain step.
    const last = rowLayouts.at(-1);
    const blockTop =
      (last === undefined ? firstBlockTop - rowStep : last.blockTop) +
      rowStep * (rowIndex - rowLayouts.length + 1);
    return { top: blockTop, blockTop, blockHeight, dimLineY: blockTop + blockHeight + 8 };
  };
  return {
    width,
    height,
    padding: diagramPadding,
    originMm,
    scale,
    rows,
    getRowLayout: (rowIndex) => rowLayouts[rowIndex] ?? uniform(rowIndex),
    summaryY: height - diagramPadding.bottom + 4,
    drawnEnd,
    extents,
    blockLabels,
    fitLabels,
    neededWidth,
  };
}

// ---- drawing primitives (drawing units) ----

export type Point = readonly [x: number, y: number];

/** A filled arrowhead with its tip at (x, y), pointing right (+1) or left (−1). */
export function arrowheadPoints(x: number, y: number, direction: 1 | -1): Point[] {
  const back = x - arrowLength * direction;
  return [
    [x, y],
    [back, y - arrowHalfWidth],
    [back, y + arrowHalfWidth],
  ];
}

export interface DimensionLineGeometry {
  readonly from: number;
  /** The drawn right end: at least 8 units right of `from`. */
  readonly to: number;
  readonly y: number;
  readonly arrowheads: readonly { x: number; direction: 1 | -1 }[];
  readonly labelX: number;
  readonly labelY: number;
}

/**
 * A dimension line between two x positions: ticks at both ends, one arrowhead at the end the
 * chain runs to ("terminal") or one at each end ("both").
 */
export function dimensionLine(
  x1: number,
  x2: number,
  y: number,
  mode: "terminal" | "both",
  positive = true,
): DimensionLineGeometry {
  const from = Math.min(x1, x2);
  const right = Math.max(x1, x2);
  const to = Math.max(right, from + minimumDimensionLength);
  const arrowheads: { x: number; direction: 1 | -1 }[] =
    mode === "both"
      ? [
          { x: from, direction: -1 },
          { x: to, direction: 1 },
        ]
      : [positive ? { x: to, direction: 1 } : { x: from, direction: -1 }];
  return { from, to, y, arrowheads, labelX: (from + right) / 2, labelY: y - 7 };
}

export interface BlockGeometry {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly textX: number;
  readonly textY: number;
  readonly positive: boolean;
}

/** The coloured block of a linear segment, at least 2 units wide. */
export function segmentBlock(
  x1: number,
  x2: number,
  blockTop: number,
  signedValue: number,
): BlockGeometry {
  const left = Math.min(x1, x2);
  const length = Math.abs(x2 - x1);
  return {
    x: left,
    y: blockTop,
    width: Math.max(length, minimumBlockWidth),
    height: blockHeight,
    textX: left + length / 2,
    textY: blockTop + blockHeight / 2,
    positive: signedValue >= 0,
  };
}

export interface ConnectorGeometry {
  readonly from: number;
  readonly to: number;
  readonly arrowX: number;
  readonly direction: 1 | -1;
}

/** A dashed connector with an arrowhead at `x2`; none when it would be shorter than 0.75. */
export function connector(x1: number, x2: number): ConnectorGeometry | null {
  if (Math.abs(x2 - x1) < shortDistance) return null;
  return {
    from: Math.min(x1, x2),
    to: Math.max(x1, x2),
    arrowX: x2,
    direction: x2 >= x1 ? 1 : -1,
  };
}

export interface Box {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** The hole box and the shaft box inside it; the shaft sits at the side of the alignment. */
export function fitGlyph(
  cx: number,
  cy: number,
  holeWidthPx: number,
  align: ShaftHoleAlign,
  holeNominal: number | null,
  shaftNominal: number | null,
): { hole: Box; shaft: Box } {
  const width = Math.max(holeWidthPx, fitGlyphMinWidth);
  const ratio =
    holeNominal !== null && shaftNominal !== null && holeNominal !== 0 && shaftNominal !== 0
      ? Math.min(Math.max(Math.abs(shaftNominal / holeNominal), 0.12), 0.92)
      : 0.5;
  const shaftWidth = width * ratio;
  const left = cx - width / 2;
  const top = cy - fitGlyphHeight / 2;
  const shaftLeft =
    align === "left" ? left : align === "right" ? left + width - shaftWidth : cx - shaftWidth / 2;
  return {
    hole: { x: left, y: top, width, height: fitGlyphHeight },
    shaft: { x: shaftLeft, y: top, width: shaftWidth, height: fitGlyphHeight },
  };
}

export interface CentreLine {
  readonly x: number;
  /** Solid for the line the chain continues from, dashed for the entry line. */
  readonly solid: boolean;
}

/**
 * The vertical centre lines of a fit at its entry and exit x; one line when the two (almost)
 * coincide, and a dot at the exit when there are two.
 */
export function fitCentreLines(
  firstX: number,
  secondX: number,
): { lines: CentreLine[]; dot: boolean } {
  const xs = Math.abs(secondX - firstX) <= centreMergeDistance ? [firstX] : [firstX, secondX];
  return {
    lines: xs.map((x) => ({ x, solid: Math.abs(x - secondX) <= shortDistance })),
    dot: xs.length === 2,
  };
}

/**
 * Where a fit row's marks stand in a drawing, in its units: the segment's ends, the line its
 * glyph sits on, the geometry of the fit, the centre lines (and the exit x a dot marks) and the
 * hole and shaft boxes. Both drawings of the diagram take their places from here.
 */
export function fitSegmentPlaces(
  segment: DiagramSegment,
  extent: SegmentExtent,
  metrics: Pick<DiagramMetrics, "scale">,
  blockTop: number,
) {
  const { scale } = metrics;
  const x1 = scale(extent.visualStart);
  const x2 = scale(extent.visualEnd);
  const cy = blockTop + 6;
  const fit = fitRowGeometry(segment);
  const secondX = scale(fit.diagramSecondRowCenterMm);
  const centres = fitCentreLines(scale(fit.diagramFirstRowCenterMm), secondX);
  const { hole, shaft } = fitGlyph(
    scale(fit.holeCenterMm),
    cy,
    Math.abs(x2 - x1),
    segment.shaftHoleAlign,
    segment.holeNominal,
    segment.shaftNominal,
  );
  return { cy, fit, secondX, centres, hole, shaft };
}

// ---- viewer zoom ----

export const minZoom = 0.5;
export const maxZoom = 3;
export const zoomStep = 0.15;

/** The zoom one step in or out, rounded to two decimals and kept within 0.5 … 3. */
export function steppedZoom(zoom: number, direction: 1 | -1): number {
  const next = Math.round((zoom + direction * zoomStep) * 100) / 100;
  return Math.min(Math.max(next, minZoom), maxZoom);
}

/** The factor that fits the natural drawing into a container; 1 before it is measured. */
export function fitFactor(
  container: { width: number; height: number },
  drawingHeight: number,
  width = diagramWidth,
): number {
  if (container.width <= 0 || container.height <= 0) return 1;
  return Math.min(container.width / width, container.height / drawingHeight);
}

/**
 * The smallest fitted scale at which the drawing's texts (8 units high) can still be read: a
 * drawing fitted smaller is fitted to the box's width instead, and the box scrolls.
 */
export const readableFit = 0.75;

/**
 * The factor the viewer draws at before its zoom: the fit into the container while the fitted
 * drawing stays readable; else the fit to the container's width, which lets the box scroll
 * (a chain of some tens of drawing rows fitted whole is a strip too narrow to read). A drawing
 * widened for its labels is drawn as large as one of the usual width would be, and the box
 * scrolls sideways too.
 */
export function viewerFitFactor(
  container: { width: number; height: number },
  drawingHeight: number,
  width = diagramWidth,
): number {
  const fitted = fitFactor(container, drawingHeight, width);
  if (fitted >= readableFit || container.width <= 0 || container.height <= 0) return fitted;
  return Math.max(fitted, container.width / Math.min(width, diagramWidth));
}

/**
 * One horizontal band of a drawing rasterised piece by piece: device pixel rows `y` to
 * `y + height` of the whole picture, with the drawing rows `fromRow` … `toRow` (inclusive) that
 * reach into it.
 */
export interface DiagramBand {
  readonly y: number;
  readonly height: number;
  readonly fromRow: number;
  readonly toRow: number;
}

/** How far a drawing row's marks reach above its room and below the next row's block top. */
const bandRowMargin = 12;

/**
 * Splits a drawing of `metrics.height` units, drawn at `pixelHeight` device pixels, into bands of
 * about `rowsPerBand` drawing rows each (cut where a row's room starts). The bands meet on whole
 * pixels and together cover every pixel row once, so that drawn one after the other they give the
 * whole picture without seams. With `range`, only the part of them within pixel rows
 * `range.from` … `range.to` (exclusive): the bands of a part of the picture meet where those of
 * the whole one do.
 */
export function diagramBands(
  metrics: Pick<DiagramMetrics, "height" | "rows" | "getRowLayout">,
  pixelHeight: number,
  rowsPerBand: number,
  range?: { readonly from: number; readonly to: number },
): DiagramBand[] {
  const total = Math.max(Math.round(pixelHeight), 0);
  if (total === 0 || metrics.height <= 0) return [];
  const from = Math.min(Math.max(Math.round(range?.from ?? 0), 0), total);
  const to = Math.min(Math.max(Math.round(range?.to ?? total), from), total);
  const unitsPerPixel = metrics.height / total;
  const perBand = Math.max(Math.floor(rowsPerBand), 1);
  const lastRow = metrics.rows.length - 1;
  const rowTop = (rowIndex: number) => metrics.getRowLayout(rowIndex).top;
  // Band j ends where row (j + 1) × perBand starts (rows past the last one at the plain step).
  const edge = (band: number) => {
    const units = rowTop((band + 1) * perBand);
    return units >= metrics.height ? total : Math.min(Math.round(units / unitsPerPixel), total);
  };
  // The first band that ends past `from`.
  let low = 0;
  let high = Math.ceil((lastRow + 1) / perBand) + Math.ceil(metrics.height / (rowStep * perBand));
  while (low < high) {
    const middle = (low + high) >> 1;
    if (edge(middle) > from) high = middle;
    else low = middle + 1;
  }
  // The last row whose room starts at or above `units`, by halving.
  const rowAt = (units: number) => {
    let [a, b] = [-1, lastRow];
    while (a < b) {
      const middle = (a + b + 1) >> 1;
      if (rowTop(middle) <= units) a = middle;
      else b = middle - 1;
    }
    return a;
  };
  const bands: DiagramBand[] = [];
  let y = low === 0 ? 0 : edge(low - 1);
  for (let band = low; y < to; band += 1) {
    const next = edge(band);
    if (next <= y) continue;
    const top = Math.max(y, from);
    const bottom = Math.min(next, to);
    y = next;
    if (bottom <= top) continue;
    // A row's marks run from a little above its room to a little below the next row's block top.
    const fromRow = Math.max(rowAt(top * unitsPerPixel - bandRowMargin) - 1, 0);
    const toRow = Math.min(rowAt(bottom * unitsPerPixel + bandRowMargin) + 1, lastRow);
    bands.push({ y: top, height: bottom - top, fromRow, toRow });
  }
  return bands;
}
