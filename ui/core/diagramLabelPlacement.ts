/**
 * Where the chain diagram's labels stand, for its layout (diagramLayout.ts) to lay the rows out
 * with the room they take: a block's label in its block, moved apart from its neighbours, or on
 * lines above its row (straight above their segments, or side by side as a fan) with a leader
 * down to its segment; a fit's label beside its glyph or on a line above it; a label too wide
 * for the drawing shortened inside its code; and how far a crowded drawing widens for its labels.
 * Pure functions in drawing units.
 */
import { spreadLabels } from "./chartGeometry";
import type { BlockGeometry, DiagramSegment } from "./diagramLayout";

/** How far a fit's label stands from its glyph's side. */
const fitLabelGap = 4;
/** How close a label may come to the drawing's side edges. */
export const labelEdge = 2;
/** Room kept between two labels on one line. */
const labelGap = 3;
/** Half the height of a block label's text box (8 units, centred on its y). */
export const labelHalfHeight = 4.5;
/** The distance between two lines of labels above a drawing row. */
const labelLineStep = 11;
/** How far the middle of the first line of labels stands above the row's block top. */
const firstLabelLine = 11;
/** How many units a leader may run sideways for each unit it falls. */
export const leaderSlope = 3;

/** What stands in a shortened label for the part of its code left out. */
const labelEllipsis = "\u2026";

/**
 * A segment's label within `room` units: its code and the rest that follows it ("=25",
 * "= Ø10.200/Ø10") as they are where they fit; else the code shortened inside, with "…": as
 * much of its start as the room holds, then its end (at most a third of the room the code
 * has) and the rest whole. `measure` gives how wide a text is drawn.
 */
export function shortenedLabel(
  code: string,
  rest: string,
  room: number,
  measure: (text: string) => number,
): string {
  const whole = code + rest;
  const characters = Array.from(code);
  if (characters.length < 2 || measure(whole) <= room) return whole;
  const text = (start: number, end: number) =>
    characters.slice(0, start).join("") +
    labelEllipsis +
    characters.slice(characters.length - end).join("") +
    rest;
  // The end takes at most a third of the code's room and the start the rest; at least one
  // character of the start stays, and at least one is left out.
  const codeRoom = room - measure(labelEllipsis + rest);
  const endFits = (n: number) =>
    measure(characters.slice(characters.length - n).join("")) <= codeRoom / 3;
  const end = Math.max(longest(1, characters.length - 2, endFits), 0);
  const start = longest(1, characters.length - 1 - end, (n) => measure(text(n, end)) <= room);
  return start >= 1 ? text(start, end) : text(1, 0);
}

/** The largest n from `low` to `high` for which `holds` (true up to some n), or `low` − 1. */
function longest(low: number, high: number, holds: (n: number) => boolean): number {
  let [found, top] = [low - 1, high];
  while (found < top) {
    const middle = (found + top + 1) >> 1;
    if (holds(middle)) found = middle;
    else top = middle - 1;
  }
  return found;
}

/** The room a drawing row's lines of labels take above its blocks. */
export function labelLinesRoom(lines: number): number {
  return lines === 0 ? 0 : labelLineStep * lines + firstLabelLine - labelLineStep + 4;
}

/** The middle y of a row's line of labels (1 the nearest its blocks). */
function labelLineY(blockTop: number, line: number): number {
  return blockTop - firstLabelLine - labelLineStep * (line - 1);
}

/** Where a fit's label stands: its x with its anchor, and the middle of its text. */
export interface FitLabelPlace {
  readonly x: number;
  readonly y: number;
  readonly textAnchor: "start" | "end" | "middle";
}

/**
 * A fit's label beside its glyph (`x1` … `x2`): after it, or before it (anchored at its end)
 * when it would run past the drawing's right edge there; none when neither side has room, and
 * the label then takes a line of its own above the fit's row.
 */
export function fitLabelBeside(
  textWidth: number,
  x1: number,
  x2: number,
  width: number,
): { x: number; textAnchor: "start" | "end" } | null {
  const after = Math.max(x1, x2) + fitLabelGap;
  if (after + textWidth <= width - labelEdge) return { x: after, textAnchor: "start" };
  const before = Math.min(x1, x2) - fitLabelGap;
  if (before - textWidth >= labelEdge) return { x: before, textAnchor: "end" };
  return null;
}

/**
 * Where a fit's label stands in its row of block top `blockTop` and middle line `middle`: beside
 * its glyph as `fitLabelBeside` found, else on the line above the row, centred over the hole
 * (`holeX`) as far as the drawing's edges let it.
 */
export function fitLabelPlace(
  beside: ReturnType<typeof fitLabelBeside>,
  textWidth: number,
  holeX: number,
  width: number,
  blockTop: number,
  middle: number,
): FitLabelPlace {
  if (beside !== null) return { ...beside, y: middle };
  const half = textWidth / 2;
  const x = Math.min(
    Math.max(holeX, labelEdge + half),
    Math.max(labelEdge + half, width - labelEdge - half),
  );
  return { x, y: labelLineY(blockTop, 1), textAnchor: "middle" };
}

/** A block label to place: its block's drawn x range, its set place (centre) and its width. */
interface LabelRequest {
  readonly from: number;
  readonly to: number;
  readonly x: number;
  readonly width: number;
}

/** Where a label stands: its centre x, and its line (0: its set place in the row). */
export interface LabelSpot {
  readonly x: number;
  readonly line: number;
}

/** A linear block's label in the drawing, with a leader to its segment when it stands above. */
export interface BlockLabelPlace {
  readonly segment: DiagramSegment;
  /** Centre, and middle of the text (dominant baseline "middle"). */
  readonly x: number;
  readonly y: number;
  readonly width: number;
  /** 0: in its block; 1, 2, …: the lines above the row's blocks, the nearest first. */
  readonly line: number;
  /** Drawn with the halo: on a line above the blocks, or wider than its block. */
  readonly halo: boolean;
  /** From the label's foot to the middle of its segment's top edge. */
  readonly leader: { x1: number; y1: number; x2: number; y2: number } | null;
}

/** A linear block as its label is placed: its left edge, its width and its middle. */
export type LabelBlock = Pick<BlockGeometry, "x" | "width" | "textX">;

/** Where the labels of a drawing row of linear blocks stand, before the row is laid out. */
export interface RowLabelSpots {
  readonly spots: readonly LabelSpot[];
  /** The labels' widths, in the blocks' order. */
  readonly widths: readonly number[];
  /** The lines of labels above the row (0 when every label stands in its block). */
  readonly lines: number;
  /** The width the drawing needs for them (see `placeRowLabels`). */
  readonly neededWidth: number;
}

/**
 * The places of the labels (`widths` wide) of one drawing row's blocks in a drawing `width`
 * wide whose side padding is `sides`: in their blocks, or on lines above the row.
 */
export function placeBlockLabels(
  blocks: readonly LabelBlock[],
  widths: readonly number[],
  width: number,
  sides: number,
): RowLabelSpots {
  const placed = placeRowLabels(
    blocks.map((block, index) => ({
      from: block.x,
      to: block.x + block.width,
      x: block.textX,
      width: widths[index],
    })),
    width,
    sides,
  );
  const { spots } = placed;
  const lines = spots.reduce((most, spot) => Math.max(most, spot.line), 0);
  return { spots, widths, lines, neededWidth: placed.width };
}

/**
 * The block labels of a laid out row (block top `blockTop`, blocks' middle line `middle`): each
 * at its spot, with the halo where it stands above the row or is wider than its block, and a
 * leader from its foot to the middle of its segment's top edge where it stands above.
 */
export function blockLabelPlaces(
  segments: readonly DiagramSegment[],
  blocks: readonly LabelBlock[],
  { spots, widths }: RowLabelSpots,
  blockTop: number,
  middle: number,
): BlockLabelPlace[] {
  return spots.map(({ x, line }, index) => {
    const block = blocks[index];
    const textWidth = widths[index];
    const y = line === 0 ? middle : labelLineY(blockTop, line);
    const blockMiddle = block.textX;
    return {
      segment: segments[index],
      x,
      y,
      width: textWidth,
      line,
      halo: line > 0 || textWidth > block.width - 2,
      leader:
        line === 0
          ? null
          : {
              x1: Math.min(Math.max(blockMiddle, x - textWidth / 2), x + textWidth / 2),
              y1: y + labelHalfHeight,
              x2: blockMiddle,
              y2: blockTop,
            },
    };
  });
}

/** Label order along a line: by x, ties by their order in the row. */
function byX(xs: readonly number[]): number[] {
  return xs.map((_, index) => index).sort((a, b) => xs[a] - xs[b] || a - b);
}

/**
 * Where the block labels of one drawing row stand, in a drawing `width` wide. As long as the
 * labels moved apart along the row (`spreadLabels`) all keep clear of each other and cover part
 * of their segments, there; otherwise each label whose set place touches no other label's stays
 * there and the others go onto lines above the row: straight above their segments on two lines
 * where each has room between its neighbours' middles, else side by side on one line, in their
 * segments' order and as near their set places as the line allows, the line as high as their
 * leaders' slope asks. Also the width the drawing needs for them: more than `width` where they
 * do not fit side by side (they overlap then; the metrics widen the drawing until they fit), the
 * drawing's `sides` (its side padding) staying as they are as it widens. Per row in n log n of
 * its labels.
 */
function placeRowLabels(
  labels: readonly LabelRequest[],
  width: number,
  sides: number,
): { spots: LabelSpot[]; width: number } {
  const left = labelEdge;
  const right = width - labelEdge;
  const minimum = (a: LabelRequest, b: LabelRequest) => (a.width + b.width) / 2 + labelGap;
  const spread = spreadLabels(labels, left, right, labelGap);
  const order = byX(spread);
  const apart = order.every(
    (at, k) =>
      k === 0 ||
      spread[at] - spread[order[k - 1]] >= minimum(labels[order[k - 1]], labels[at]) - 1e-9,
  );
  const covering = labels.every(
    (label, index) =>
      spread[index] - label.width / 2 <= label.to && spread[index] + label.width / 2 >= label.from,
  );
  if (apart && covering) return { spots: spread.map((x) => ({ x, line: 0 })), width };

  // Set places, kept inside the drawing; a label stays when its box keeps the gap to every other.
  const lowest = labels.map((label) => left + label.width / 2);
  const highest = labels.map((label, index) => Math.max(lowest[index], right - label.width / 2));
  const places = labels.map((label, index) =>
    Math.min(Math.max(label.x, lowest[index]), highest[index]),
  );
  const lefts = places.map((x, index) => x - labels[index].width / 2);
  const byLeft = byX(lefts);
  const stays = labels.map(() => true);
  let rightmost = -Infinity;
  byLeft.forEach((at, k) => {
    const rightEdge = lefts[at] + labels[at].width;
    const next = byLeft[k + 1];
    if (
      rightmost + labelGap > lefts[at] ||
      (next !== undefined && lefts[next] < rightEdge + labelGap)
    ) {
      stays[at] = false;
    }
    rightmost = Math.max(rightmost, rightEdge);
  });

  const spots: LabelSpot[] = places.map((x) => ({ x, line: 0 }));
  const moving = byX(labels.map((label) => label.x)).filter((index) => !stays[index]);
  if (moving.length === 0) return { spots, width };
  // Straight above their segments where each has room between its neighbours' middles.
  const columns = columnSpots(
    moving.map((at) => labels[at]),
    left,
    right,
  );
  if (columns !== null) {
    moving.forEach((at, k) => {
      spots[at] = columns[k];
    });
    return { spots, width };
  }

  // Else side by side on one line above the row, in the order of their segments and as near
  // them as the line allows. Each leader runs from its label's foot to its segment, between the
  // same two heights as every other: in that order no two cross, and none passes under a label.
  const xs = centredOnLine(
    moving.map((at) => places[at]),
    moving.map((at) => labels[at].width),
    moving.map((at) => lowest[at]),
    moving.map((at) => highest[at]),
  );
  // The line stands high enough for the leaders to fall at least one unit for every
  // `leaderSlope` units they run sideways.
  const run = moving.reduce(
    (most, at, k) => Math.max(most, Math.abs(xs[k] - labels[at].x) - labels[at].width / 2),
    0,
  );
  const fall = firstLabelLine - labelHalfHeight;
  const line = 1 + Math.max(Math.ceil((run / leaderSlope - fall) / labelLineStep - 1e-9), 0);
  moving.forEach((at, k) => {
    spots[at] = { x: xs[k], line };
  });
  const sideBySide = moving.reduce((sum, at) => sum + labels[at].width + labelGap, -labelGap);
  if (sideBySide <= right - left) return { spots, width };
  // The least of the widths at which they fit side by side, and at which each would find room
  // between its neighbours' middles, these spreading with the drawing's width.
  const room = moving.reduce((most, at, k) => {
    const before = k > 0 ? labels[moving[k - 1]].x : left - labelGap / 2;
    const after = k + 1 < moving.length ? labels[moving[k + 1]].x : right + labelGap / 2;
    return Math.max(most, (labels[at].width + labelGap) / Math.max(after - before, 1e-9));
  }, 0);
  const columnsWidth = sides + (width - sides) * room;
  return { spots, width: Math.max(Math.min(sideBySide + 2 * labelEdge, columnsWidth), width + 1) };
}

/**
 * Places for labels (in the order of their segments' middles) straight above those middles, on
 * the first or the second line above the row: possible where every label fits between its
 * neighbours' middles, half the gap clear of them, so that no label stands over the leader of
 * another, which rises straight from its middle. None where a label has no such room.
 */
function columnSpots(
  labels: readonly LabelRequest[],
  left: number,
  right: number,
): LabelSpot[] | null {
  const clear = labelGap / 2;
  const lineEnds = [-Infinity, -Infinity];
  const spots: LabelSpot[] = [];
  for (let k = 0; k < labels.length; k += 1) {
    const { x: middle, width } = labels[k];
    const low = Math.max(left, k > 0 ? labels[k - 1].x + clear : -Infinity);
    const high = Math.min(right, k + 1 < labels.length ? labels[k + 1].x - clear : Infinity);
    const x = Math.min(Math.max(middle, low + width / 2), high - width / 2);
    if (high - low < width || Math.abs(x - middle) > width / 2 - clear) return null;
    const line = lineEnds[0] + labelGap <= x - width / 2 + 1e-9 ? 0 : 1;
    if (lineEnds[line] + labelGap > x - width / 2 + 1e-9) return null;
    lineEnds[line] = x + width / 2;
    spots.push({ x, line: line + 1 });
  }
  return spots;
}

/**
 * Centres for the labels of one line, in their order: as near their targets as they can be in
 * the least-squares sense while they keep the gap between them (pooling adjacent violators),
 * then kept within their bounds.
 */
function centredOnLine(
  targets: readonly number[],
  widths: readonly number[],
  lowest: readonly number[],
  highest: readonly number[],
): number[] {
  const offsets: number[] = [];
  targets.forEach((_, k) => {
    offsets.push(k === 0 ? 0 : offsets[k - 1] + (widths[k - 1] + widths[k]) / 2 + labelGap);
  });
  // Pools of neighbours moved together: their summed targets and their count.
  const pools: { sum: number; count: number }[] = [];
  targets.forEach((target, k) => {
    let pool = { sum: target - offsets[k], count: 1 };
    for (let last = pools.at(-1); last !== undefined; last = pools.at(-1)) {
      if (last.sum / last.count < pool.sum / pool.count) break;
      pools.pop();
      pool = { sum: last.sum + pool.sum, count: last.count + pool.count };
    }
    pools.push(pool);
  });
  const xs: number[] = [];
  for (const pool of pools) {
    for (let n = 0; n < pool.count; n += 1) xs.push(pool.sum / pool.count + offsets[xs.length]);
  }
  const distance = (k: number) => offsets[k] - offsets[k - 1];
  for (let k = 0; k < xs.length; k += 1) {
    xs[k] = Math.max(xs[k], lowest[k], k > 0 ? xs[k - 1] + distance(k) : -Infinity);
  }
  for (let k = xs.length - 1; k >= 0; k -= 1) {
    xs[k] = Math.min(xs[k], highest[k], k < xs.length - 1 ? xs[k + 1] - distance(k + 1) : Infinity);
  }
  return xs;
}

/**
 * The metrics (`at` a width) of a drawing whose labels find places within its width. A row whose
 * labels above it find no places within the width widens the drawing: the segments spread with
 * it, so that fewer labels need the lines above, and those that do find room straight above
 * their segments sooner. The width grows to the rows' estimate of what they need (at least a
 * twentieth at a time) until they fit, then is narrowed again by a few halvings towards the
 * least width found to fit: a row with fewer labels above it may need less than the estimate.
 */
export function widenedForLabels<
  T extends { readonly width: number; readonly neededWidth: number },
>(width: number, at: (width: number) => T): T {
  const fits = (metrics: T) => metrics.neededWidth <= metrics.width;
  let metrics = at(width);
  if (fits(metrics)) return metrics;
  let tooNarrow = width;
  for (let round = 0; round < 64 && !fits(metrics); round += 1) {
    tooNarrow = metrics.width;
    metrics = at(Math.ceil(Math.max(metrics.neededWidth, metrics.width * 1.05)));
  }
  for (let round = 0; round < 3 && metrics.width - tooNarrow > 1; round += 1) {
    const between = at(Math.ceil((tooNarrow + metrics.width) / 2));
    if (fits(between)) metrics = between;
    else tooNarrow = between.width;
  }
  return metrics;
}
