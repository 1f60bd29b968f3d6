import { describe, expect, it } from "vitest";
import {
  connector,
  diagramBands,
  diagramHeight,
  diagramMetrics,
  dimensionLine,
  drawnChainEnd,
  fitArrow,
  fitCentreLines,
  fitFactor,
  fitGlyph,
  fitRowGeometry,
  groupDiagramRows,
  layoutChainDiagram,
  sameDiagramLayout,
  segmentBlock,
  segmentExtent,
  steppedZoom,
  viewerFitFactor,
  type DiagramLayout,
  type DiagramSegment,
} from "./diagramLayout";
import { labelEdge, shortenedLabel } from "./diagramLabelPlacement";
import { estimatedLabelWidth } from "./chartGeometry";
import { computeNominalGap } from "./engine";
import {
  defaultSpecification,
  type ChainRow,
  type ShaftHoleAlign,
  type ShaftHoleOrder,
} from "./records";
import { normalizeChainRow } from "./normalize";
import { widePartCode, wideLabelChains } from "../testing/crowdedChains";

const linear = (partCode: string, nominalDim: number | null, direction = 1) =>
  normalizeChainRow({ partCode, nominalDim, direction });
const fit = (align: ShaftHoleAlign, order: ShaftHoleOrder, hole = 10.2, shaft = 10) =>
  normalizeChainRow({
    itemType: "shaft-hole",
    partCode: "B",
    holeNominal: hole,
    shaftNominal: shaft,
    shaftHoleAlign: align,
    shaftHoleOrder: order,
  });

function layoutOf(rows: readonly ChainRow[], spec = defaultSpecification): DiagramLayout {
  return layoutChainDiagram(rows, spec, computeNominalGap(rows));
}

/** Where each segment is drawn, rounded to 1e-9 mm. */
function drawnSpans(layout: DiagramLayout): [string, number, number][] {
  const round = (value: number) => Math.round(value * 1e9) / 1e9;
  return layout.segments.map((segment, index) => {
    const extent = segmentExtent(layout.segments, index);
    return [segment.label, round(extent.visualStart), round(extent.visualEnd)];
  });
}

describe("layoutChainDiagram and segmentExtent", () => {
  it.each<[ShaftHoleAlign, ShaftHoleOrder, number, number, number, number, number]>([
    // alignment, order, hole centre, shaft centre, C from, Σ, drawn end
    ["left", "hole-first", 10, 9.9, 9.9, 15.1, 14.9],
    ["left", "shaft-first", 10.1, 10, 10.1, 15.1, 15.1],
    ["right", "hole-first", 10, 10.1, 10.1, 14.9, 15.1],
    ["right", "shaft-first", 9.9, 10, 9.9, 14.9, 14.9],
  ])(
    "A +10, a %s / %s fit, C +5: hole %d, shaft %d, C from %d, Σ %d, drawn end %d",
    (align, order, holeCentre, shaftCentre, cFrom, sum, end) => {
      const rows = [linear("A", 10), fit(align, order), linear("C", 5)];
      const layout = layoutOf(rows);
      expect(layout.segments.map((s) => [s.label, s.start, s.end])).toEqual([
        ["A", 0, 10],
        ["B", 10, expect.closeTo(10.1, 12)],
        ["C", expect.closeTo(10.1, 12), expect.closeTo(15.1, 12)],
      ]);
      const geometry = fitRowGeometry(layout.segments[1]);
      expect(geometry.holeCenterMm).toBeCloseTo(holeCentre, 12);
      expect(geometry.shaftCenterMm).toBeCloseTo(shaftCentre, 12);
      expect(geometry.diagramFirstRowCenterMm).toBe(10);
      expect(drawnSpans(layout)[2]).toEqual(["C", cFrom, cFrom + 5]);
      expect(layout.nominalTotalSigned).toBeCloseTo(sum, 12);
      expect(layout.nominalTotalSigned).toBe(computeNominalGap(rows));
      expect(layout.totalSigned).toBeCloseTo(15.1, 12);
      expect(drawnChainEnd(layout.segments)).toBeCloseTo(end, 12);
    },
  );

  it.each<[ShaftHoleAlign, ShaftHoleOrder, number]>([
    ["left", "hole-first", 18.1],
    ["right", "shaft-first", 17.9],
  ])(
    "with D +3 after C and a %s / %s fit: a 0.2 gap, Σ %d, drawn end 18.1",
    (align, order, sum) => {
      const layout = layoutOf([linear("A", 10), fit(align, order), linear("C", 5), linear("D", 3)]);
      expect(drawnSpans(layout).slice(2)).toEqual([
        ["C", 9.9, 14.9],
        ["D", 15.1, 18.1],
      ]);
      expect(layout.nominalTotalSigned).toBeCloseTo(sum, 12);
      expect(drawnChainEnd(layout.segments)).toBeCloseTo(18.1, 12);
    },
  );

  it("draws a fit's hole box over the hole's nominal around the hole centre", () => {
    const layout = layoutOf([linear("A", 10), fit("left", "hole-first")]);
    expect(segmentExtent(layout.segments, 1)).toEqual({
      visualStart: expect.closeTo(4.9, 12),
      visualEnd: expect.closeTo(15.1, 12),
      holeCenterMm: 10,
    });
    // The chain ends where it leaves the last fit.
    expect(drawnChainEnd(layout.segments)).toBeCloseTo(9.9, 12);
  });

  it.each<[string, ShaftHoleAlign, number, number]>([
    ["centred", "center", 10.2, 10],
    ["with equal nominals", "left", 10, 10],
  ])("puts both centres of a fit %s at its start: no arrow, one solid line", (_n, align, h, s) => {
    const layout = layoutOf([linear("A", 10), fit(align, "hole-first", h, s)]);
    const geometry = fitRowGeometry(layout.segments[1]);
    expect(geometry.holeCenterMm).toBe(10);
    expect(geometry.shaftCenterMm).toBe(10);
    expect(fitArrow(geometry)).toEqual([]);
    expect(fitCentreLines(100, 100)).toEqual({ lines: [{ x: 100, solid: true }], dot: false });
  });

  it("counts named rows and complete fits, leaves the rest out", () => {
    const rows = [
      normalizeChainRow({}),
      normalizeChainRow({ dimTolerance: 0.1 }),
      normalizeChainRow({ description: "spacer" }),
      normalizeChainRow({ itemType: "shaft-hole", holeNominal: 3 }),
      normalizeChainRow({ itemType: "shaft-hole", holeNominal: 3, shaftNominal: 2.8, no: 7 }),
      normalizeChainRow({ itemType: "shaft-hole", partCode: "H" }),
      normalizeChainRow({ nominalDim: -4, no: 9 }),
      normalizeChainRow({ nominalDim: 2 }),
    ];
    const layout = layoutOf(rows);
    expect(layout.segments.map((s) => [s.label, s.value, s.signedValue])).toEqual([
      ["L?", 0, 0],
      ["L7", expect.closeTo(0.1, 12), expect.closeTo(0.1, 12)],
      ["H", 0, 0],
      ["L9", 4, -4],
      ["L?", 2, 2],
    ]);
    expect(layout.segments[1].shaftHoleAlign).toBe("right");
    expect(layout.segments[1].shaftHoleOrder).toBe("hole-first");
  });

  it("is empty without a counted row; description-only rows give one empty drawing row", () => {
    expect(layoutOf([normalizeChainRow({})]).isEmpty).toBe(true);
    const layout = layoutOf([normalizeChainRow({ description: "note" })]);
    expect(layout.isEmpty).toBe(false);
    const metrics = diagramMetrics(layout);
    expect(metrics.rows).toEqual([]);
    expect(metrics.height).toBe(116);
    // All positions at 0 with the default limits −1 / 1: origin in the middle.
    expect(metrics.scale(0)).toBe(260);
    const open = layoutOf([normalizeChainRow({ description: "note" })], {
      ...defaultSpecification,
      lowerLimit: "NA",
      upperLimit: "NA",
    });
    expect(diagramMetrics(open).scale(0)).toBe(20);
  });

  it("places a zero row after a fit where the chain leaves the fit", () => {
    const layout = layoutOf([
      linear("A", 10),
      fit("left", "hole-first"),
      normalizeChainRow({ description: "gap" }),
      linear("C", 5),
    ]);
    expect(drawnSpans(layout).slice(2)).toEqual([
      ["L?", 9.9, 9.9],
      ["C", 10.1, 15.1],
    ]);
  });
});

describe("groupDiagramRows", () => {
  it("keeps positive runs together, starts a row at a sign change and around each fit", () => {
    const layout = layoutOf([
      linear("A", 1),
      linear("B", 2),
      linear("C", 3, -1),
      linear("D", 4, -1),
      fit("left", "hole-first"),
      linear("E", 5),
      normalizeChainRow({ description: "zero" }),
      linear("F", 6),
      fit("center", "hole-first"),
      fit("right", "hole-first"),
    ]);
    const rows = groupDiagramRows(layout.segments);
    expect(
      rows.map((r) => [r.rowIndex, r.sign, r.isShaftHole, r.segments.map((s) => s.label)]),
    ).toEqual([
      [0, 1, false, ["A", "B"]],
      [1, -1, false, ["C", "D"]],
      [2, 1, true, ["B"]],
      [3, 1, false, ["E", "F"]],
      [4, 1, true, ["B"]],
      [5, 1, true, ["B"]],
    ]);
  });
});

describe("diagramMetrics", () => {
  it.each([
    [0, 116],
    [1, 116],
    [2, 144],
    [10, 368],
  ])("with %d drawing rows is %d high", (rows, height) => {
    expect(diagramHeight(rows)).toBe(height);
    expect(diagramHeight(rows)).toBe(88 + 28 * Math.max(rows, 1));
  });

  it("maps the chain and the limits onto x 20 … 500 and lays the rows out 28 apart", () => {
    const layout = layoutOf([linear("A", 10), linear("B", 4, -1)], {
      ...defaultSpecification,
      lowerLimit: -2,
      upperLimit: 12,
    });
    const metrics = diagramMetrics(layout);
    expect(metrics.scale(-2)).toBe(20);
    expect(metrics.scale(12)).toBe(500);
    expect(metrics.scale(0)).toBeCloseTo(20 + (2 / 14) * 480, 9);
    expect(metrics.height).toBe(144);
    expect(metrics.summaryY).toBe(84);
    expect(metrics.getRowLayout(1)).toEqual({
      top: 44,
      blockTop: 44,
      blockHeight: 12,
      dimLineY: 64,
    });
    expect(diagramMetrics(layout, 260).scale(12)).toBe(240);
  });
});

describe("labels wider than the drawing", () => {
  const measure = (text: string) => estimatedLabelWidth(text, 8);
  const valueText = (segment: DiagramSegment) => `=${segment.value}`;
  const latinCode =
    "GEARBOX-HOUSING-FRONT-LEFT-ASSEMBLY-WITH-BEARING-SEAT-AND-OIL-CHANNEL-DRILLED-REV-C-0042";

  it.each<[string, ChainRow[], number]>([
    ["a lone block", [linear(widePartCode, 25)], 520],
    ["a negative block after a short one", [linear("A", 10), linear(widePartCode, 4, -1)], 520],
    ["a fit", [linear("A", 10), { ...fit("left", "hole-first"), partCode: widePartCode }], 520],
    ["a Latin code in a drawing of half the width", [linear(latinCode, 25)], 260],
    ...Object.entries(wideLabelChains()).map(([name, rows]): [string, ChainRow[], number] => [
      name,
      rows,
      520,
    ]),
  ])("keeps its value and its start inside the drawing: %s", (_, rows, width) => {
    const texts = new Map<DiagramSegment, string>();
    const layout = layoutOf(rows);
    const metrics = diagramMetrics(layout, width, (segment, room) => {
      const text = shortenedLabel(segment.label, valueText(segment), room, measure);
      texts.set(segment, text);
      return measure(text);
    });
    expect(metrics.labelRoom).toBe(width - 2 * labelEdge);
    const boxes = metrics.rows.flatMap((row) => {
      if (!row.isShaftHole) {
        return metrics.blockLabels[row.rowIndex].map((label) => ({
          segment: label.segment,
          left: label.x - label.width / 2,
          right: label.x + label.width / 2,
        }));
      }
      const segment = row.segments[0];
      const place = metrics.fitLabels.get(segment)!;
      const textWidth = measure(texts.get(segment)!);
      const left = place.x - { start: 0, middle: textWidth / 2, end: textWidth }[place.textAnchor];
      return [{ segment, left, right: left + textWidth }];
    });
    expect(boxes).toHaveLength(layout.segments.length);
    for (const { segment, left, right } of boxes) {
      const text = texts.get(segment)!;
      const { label } = segment;
      expect(left, text).toBeGreaterThanOrEqual(labelEdge - 1e-9);
      expect(right, text).toBeLessThanOrEqual(metrics.width - labelEdge + 1e-9);
      if (measure(label + valueText(segment)) <= metrics.labelRoom) {
        expect(text).toBe(label + valueText(segment));
        continue;
      }
      // Its start, "…", its end and its value whole.
      expect(text.startsWith(label.slice(0, 20)), text).toBe(true);
      expect(text.endsWith(`${label.slice(-3)}${valueText(segment)}`), text).toBe(true);
      expect(text).toContain("\u2026");
    }
    expect(boxes.some(({ segment }) => texts.get(segment)!.includes("\u2026"))).toBe(true);
  });

  it("widens a crowded row for its labels as they are shortened, less than for the whole code", () => {
    const layout = layoutOf(wideLabelChains()["a part code of 90 characters among short plates"]);
    const shortened = diagramMetrics(layout, 520, (segment, room) =>
      measure(shortenedLabel(segment.label, valueText(segment), room, measure)),
    );
    const whole = diagramMetrics(layout, 520, (segment) =>
      measure(segment.label + valueText(segment)),
    );
    // The labels go side by side above the row, the shortened one as wide as the room of the
    // width asked for: the drawing widens for them, by less than the whole code would take.
    expect(shortened.width).toBeGreaterThan(520);
    expect(shortened.width).toBeLessThan(whole.width - 100);
  });

  /** One unit a character. */
  const count = (text: string) => Array.from(text).length;

  it.each<[string, string, string, number, string]>([
    ["fits: as it is", "A", "=25", 4, "A=25"],
    [
      "the start, then at most a third of the code's room for its end",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
      "=25",
      16,
      "ABCDEFGH\u2026WXYZ=25",
    ],
    [
      "no room left: the first character and the value",
      "ABCDEFGH",
      "=\u221212.5",
      4,
      "A\u2026=\u221212.5",
    ],
    ["a one-character code stays whole", "H", "= Ø10.200/Ø10", 6, "H= Ø10.200/Ø10"],
    ["characters outside the basic plane stay whole", "𝔸𝔹ℂ𝔻𝔼𝔽𝔾", "=1", 8, "𝔸𝔹ℂ𝔻\u2026𝔾=1"],
  ])("shortenedLabel: %s", (_, code, rest, room, expected) => {
    expect(shortenedLabel(code, rest, room, count)).toBe(expected);
  });
});

describe("drawing primitives", () => {
  it("draws short dimension lines 8 long, with one or two arrowheads", () => {
    expect(dimensionLine(50, 47, 10, "terminal", false)).toEqual({
      from: 47,
      to: 55,
      y: 10,
      arrowheads: [{ x: 47, direction: -1 }],
      labelX: 48.5,
      labelY: 3,
    });
    expect(dimensionLine(20, 120, 10, "both").arrowheads).toEqual([
      { x: 20, direction: -1 },
      { x: 120, direction: 1 },
    ]);
  });

  it("draws a block at least 2 wide, coloured by its sign", () => {
    expect(segmentBlock(30, 30.5, 16, -1)).toMatchObject({ x: 30, width: 2, positive: false });
    expect(segmentBlock(90, 40, 16, 5)).toMatchObject({ x: 40, width: 50, textX: 65, textY: 22 });
  });

  it("skips connectors shorter than 0.75 and points the arrowhead away from the start", () => {
    expect(connector(10, 10.5)).toBeNull();
    expect(connector(30, 10)).toEqual({ from: 10, to: 30, arrowX: 10, direction: -1 });
  });

  it("draws two centre lines and a dot when the fit's centres lie apart", () => {
    expect(fitCentreLines(100, 110)).toEqual({
      lines: [
        { x: 100, solid: false },
        { x: 110, solid: true },
      ],
      dot: true,
    });
    expect(fitCentreLines(100, 100.4).lines).toHaveLength(1);
  });

  it.each<[ShaftHoleAlign, number | null, number, number]>([
    // alignment, shaft nominal, shaft width, shaft left (hole 80 … 180, centre 130)
    ["left", 5, 49.019607843, 80],
    ["right", 5, 49.019607843, 180 - 49.019607843],
    ["center", 5, 49.019607843, 130 - 49.019607843 / 2],
    ["center", null, 50, 105],
  ])("places the shaft of a %s fit (shaft %s) inside its hole", (align, shaft, width, left) => {
    const glyph = fitGlyph(130, 22, 100, align, 10.2, shaft);
    expect(glyph.hole).toEqual({ x: 80, y: 14, width: 100, height: 16 });
    expect(glyph.shaft.width).toBeCloseTo(width, 6);
    expect(glyph.shaft.x).toBeCloseTo(left, 6);
  });

  it("keeps the hole at least 4 wide and the shaft ratio within 0.12 … 0.92", () => {
    expect(fitGlyph(10, 22, 1, "center", 10, 10).hole.width).toBe(4);
    expect(fitGlyph(10, 22, 100, "center", 10, 0.5).shaft.width).toBeCloseTo(12, 9);
    expect(fitGlyph(10, 22, 100, "center", 10, 10).shaft.width).toBeCloseTo(92, 9);
  });
});

describe("viewer zoom", () => {
  it("steps out 1 → 0.85 → 0.7 → 0.55 → 0.5 and in up to 3", () => {
    const outs = [1];
    for (let i = 0; i < 4; i += 1) outs.push(steppedZoom(outs.at(-1)!, -1));
    expect(outs).toEqual([1, 0.85, 0.7, 0.55, 0.5]);
    let zoom = 1;
    for (let i = 0; i < 20; i += 1) zoom = steppedZoom(zoom, 1);
    expect(zoom).toBe(3);
    expect(steppedZoom(0.55, 1)).toBe(0.7);
    expect(steppedZoom(0.123, 1)).toBe(0.5);
  });

  it("fits the drawing into the container, 1 before it is measured", () => {
    expect(fitFactor({ width: 0, height: 300 }, 200)).toBe(1);
    expect(fitFactor({ width: 1040, height: 300 }, 200)).toBe(1.5);
    expect(fitFactor({ width: 260, height: 300 }, 200)).toBe(0.5);
  });

  it.each([
    // box, drawing height, factor, drawing width
    ["fitted whole where that is readable", { width: 600, height: 400 }, 172, 600 / 520],
    ["fitted by its height, still readable", { width: 600, height: 400 }, 500, 0.8],
    ["too small fitted whole: fitted to the width", { width: 600, height: 400 }, 700, 600 / 520],
    ["a long chain: fitted to the width", { width: 600, height: 400 }, 84088, 600 / 520],
    ["a narrow box: fitted to its width in any case", { width: 260, height: 400 }, 172, 0.5],
    ["unmeasured", { width: 0, height: 0 }, 84088, 1],
    ["widened, fitted whole where readable", { width: 1200, height: 400 }, 172, 1, 1200],
    ["widened, too small fitted whole", { width: 600, height: 400 }, 172, 600 / 520, 1200],
  ])("viewer's fit: %s", (_, box, height, factor, width = 520) => {
    expect(viewerFitFactor(box, height, width)).toBeCloseTo(factor, 9);
  });
});

describe("sameDiagramLayout", () => {
  const rows = [linear("A", 10), fit("left", "hole-first"), linear("C", 5)];
  const base = layoutOf(rows);

  it("holds for a new layout after an edit that moves nothing", () => {
    const edited = rows.map((row) => ({ ...row, dimTolerance: 0.3, description: "new" }));
    expect(sameDiagramLayout(base, layoutOf(edited))).toBe(true);
  });

  it.each<[string, ChainRow[]]>([
    ["a nominal", [linear("A", 11), rows[1], rows[2]]],
    ["a part code", [linear("X", 10), rows[1], rows[2]]],
    ["an alignment", [rows[0], { ...rows[1], shaftHoleAlign: "right" }, rows[2]]],
    ["an order", [rows[0], { ...rows[1], shaftHoleOrder: "shaft-first" }, rows[2]]],
    ["the row count", [rows[0], rows[1]]],
  ])("fails when %s changes", (_name, changed) => {
    expect(sameDiagramLayout(base, layoutOf(changed))).toBe(false);
  });

  it("fails when a limit changes", () => {
    expect(
      sameDiagramLayout(base, layoutOf(rows, { ...defaultSpecification, upperLimit: 2 })),
    ).toBe(false);
  });
});

describe("diagramBands", () => {
  // Alternating directions: every row its own drawing row.
  const rows = Array.from({ length: 40 }, (_, i) => linear(`P${i}`, 5, i % 2 === 0 ? 1 : -1));
  const metrics = diagramMetrics(layoutOf(rows));
  // Runs of short rows whose labels (40 units wide) stand on lines above them: rows of many heights.
  const crowded = diagramMetrics(
    layoutOf(
      Array.from({ length: 60 }, (_, i) =>
        linear(`P${i}`, i % 20 === 0 ? 30 : 0.5, Math.floor(i / 10) % 2 === 0 ? 1 : -1),
      ),
    ),
    520,
    () => 40,
  );

  it.each([
    ["about the natural size", metrics, metrics.height, 4],
    ["enlarged, one row a band", metrics, metrics.height * 3.3, 1],
    ["far smaller than the rows", metrics, 37, 2],
    ["a single pixel row", metrics, 1, 4],
    ["rows with lines of labels, enlarged", crowded, crowded.height * 2.5, 1],
    ["rows with lines of labels, smaller", crowded, crowded.height * 0.4, 2],
  ])(
    "%s: the bands tile every pixel row once and hold every row reaching into them",
    (_, metrics, height, perBand) => {
      const bands = diagramBands(metrics, height, perBand);
      const total = Math.round(height);
      expect(bands[0].y).toBe(0);
      bands.forEach((band, index) => {
        expect(band.height).toBeGreaterThan(0);
        expect(Number.isInteger(band.y) && Number.isInteger(band.height)).toBe(true);
        if (index > 0) expect(band.y).toBe(bands[index - 1].y + bands[index - 1].height);
      });
      const last = bands[bands.length - 1];
      expect(last.y + last.height).toBe(total);
      // The drawing units a band's pixel rows show.
      const unit = (pixel: number) => (pixel / total) * metrics.height;
      for (const band of bands) {
        const [bandTop, bandBottom] = [unit(band.y), unit(band.y + band.height)];
        for (const row of metrics.rows) {
          // A row draws from the top of its room (its lines of labels) to the next row's block
          // top (guides within).
          const { top } = metrics.getRowLayout(row.rowIndex);
          const bottom = metrics.getRowLayout(row.rowIndex + 1).blockTop;
          const reaches = top < bandBottom && bottom > bandTop;
          if (reaches) {
            expect(row.rowIndex).toBeGreaterThanOrEqual(band.fromRow);
            expect(row.rowIndex).toBeLessThanOrEqual(band.toRow);
          }
        }
      }
    },
  );

  it("keeps a band to about its rows, and has none for an empty picture", () => {
    const bands = diagramBands(metrics, metrics.height, 4);
    expect(bands.length).toBeGreaterThanOrEqual(10);
    for (const band of bands) expect(band.toRow - band.fromRow).toBeLessThanOrEqual(4 + 3);
    expect(diagramBands(metrics, 0, 4)).toEqual([]);
  });

  it.each([
    ["in the middle", metrics.height * 2, 4, [300, 700]],
    ["from the top", metrics.height * 2, 4, [0, 90]],
    ["to the bottom", metrics.height * 2, 3, [1500, Math.round(metrics.height * 2)]],
    ["within one band", metrics.height * 2, 16, [401, 402]],
  ])(
    "a part of the picture (%s): the whole picture's bands cut to it, tiling it once",
    (_, height, perBand, [from, to]) => {
      const whole = diagramBands(metrics, height, perBand);
      const part = diagramBands(metrics, height, perBand, { from, to });
      expect(part[0].y).toBe(from);
      let y = from;
      for (const band of part) {
        expect(band.y).toBe(y);
        y += band.height;
        // Within one band of the whole picture, with the rows of that band at least.
        const of = whole.find((w) => w.y <= band.y && band.y + band.height <= w.y + w.height);
        expect(of).toBeDefined();
        expect(band.fromRow).toBeGreaterThanOrEqual(of!.fromRow);
        expect(band.toRow).toBeLessThanOrEqual(of!.toRow);
      }
      expect(y).toBe(to);
      // Every edge of the whole picture's bands inside the part is an edge of the part's bands.
      const edges = new Set(part.map((band) => band.y));
      for (const w of whole) if (w.y > from && w.y < to) expect(edges).toContain(w.y);
    },
  );
});
