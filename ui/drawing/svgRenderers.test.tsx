import { describe, expect, it } from "vitest";
import { estimatedLabelWidth } from "../core/chartGeometry";
import {
  fitSegmentPlaces,
  layoutChainDiagram,
  segmentBlock,
  type Box,
  type DiagramMetrics,
} from "../core/diagramLayout";
import { labelHalfHeight, leaderSlope } from "../core/diagramLabelPlacement";
import { computeAnalysis } from "../core/engine";
import {
  defaultSpecification,
  seedChainRows,
  type ChainRow,
  type Specification,
} from "../core/records";
import { normalizeChainRow } from "../core/normalize";
import { chainDiagramMetrics, segmentText } from "./chainDiagramModel";
import { renderChainDiagramSvg } from "./chainDiagramSvg";
import { renderDistributionChartSvg } from "./distributionChartSvg";
import { crowdedChains, wideLabelChains, widePartCode } from "../testing/crowdedChains";

const svgNs = "http://www.w3.org/2000/svg";

/** Parses an SVG document text; fails the test when it is not well-formed. */
function parseSvg(text: string): Element {
  const document = new DOMParser().parseFromString(text, "image/svg+xml");
  expect(document.getElementsByTagName("parsererror")).toHaveLength(0);
  const root = document.documentElement;
  expect(root.namespaceURI).toBe(svgNs);
  expect(root.localName).toBe("svg");
  return root;
}

const texts = (root: Element) =>
  Array.from(root.getElementsByTagNameNS(svgNs, "text"), (node) => node.textContent);

const row = (fields: Partial<ChainRow>) => normalizeChainRow(fields);
const limits = (lowerLimit: number | "NA", upperLimit: number | "NA"): Specification => ({
  ...defaultSpecification,
  lowerLimit,
  upperLimit,
});

describe("renderDistributionChartSvg", () => {
  const worked = { mean: 10, sigmaTotal: 0.125, cpk: 0.5 / 0.375, targetCpk: 1.5 };

  it("writes a well-formed 320 × 168 document with the labels in place", () => {
    const root = parseSvg(renderDistributionChartSvg(worked, 9.5, 10.5)!);
    expect(root.getAttribute("viewBox")).toBe("0 0 320 168");
    expect(root.getAttribute("width")).toBe("320");
    expect(root.getAttribute("height")).toBe("168");
    expect(root.getAttribute("role")).toBe("img");
    expect(root.getAttribute("aria-label")).toBe("Tolerance distribution comparison chart");
    expect(texts(root)).toEqual(["LSL 9.500", "USL 10.500", "Target Cpk 1.50", "Cpk 1.33", "μ 10"]);
    for (const text of root.getElementsByTagNameNS(svgNs, "text")) {
      expect(text.getAttribute("font-family")).toBe("sans-serif");
    }
    // The two limit marks are groups; two tails and the centre are filled paths.
    expect(root.getElementsByTagNameNS(svgNs, "g")).toHaveLength(2);
    const fills = Array.from(root.getElementsByTagNameNS(svgNs, "path"), (p) =>
      p.getAttribute("fill"),
    );
    expect(fills).toEqual(["#f87171", "#f87171", "#bbf7d0", "none"]);
  });

  it("writes the Chinese aria label and target label for any locale but en-US", () => {
    for (const locale of ["zh-CN", "en-GB"]) {
      const root = parseSvg(renderDistributionChartSvg(worked, 9.5, 10.5, locale)!);
      expect(root.getAttribute("aria-label")).toBe("公差分布对比图");
      expect(texts(root)).toContain("目标 Cpk 1.50");
      expect(texts(root)).toContain("Cpk 1.33");
    }
  });

  it("prints a negative μ with three decimals", () => {
    const root = parseSvg(
      renderDistributionChartSvg({ ...worked, mean: -2.5, cpk: "NA" }, "NA", "NA")!,
    );
    expect(texts(root)).toEqual(["μ -2.500"]);
  });

  it("gives none without a usable σ", () => {
    expect(renderDistributionChartSvg({ ...worked, sigmaTotal: 0 }, 9.5, 10.5)).toBeUndefined();
    expect(
      renderDistributionChartSvg({ ...worked, sigmaTotal: Infinity }, 9.5, 10.5),
    ).toBeUndefined();
  });
});

/** Crowded chains with the labels that keep their set places in the row. */
const staying: Record<string, string[]> = {
  "a housing, ten 0.5 mm laminations and a cover": ["HSG=42", "CVR=18"],
  "forty 1 mm plates, unnamed": [],
  "a fit between two rows of shims": ["A=30", "Z=20"],
  "both directions, crowded at the drawing's right edge": [
    "BASE=30",
    "L10=\u221212",
    "GAP=\u22121.500",
  ],
};
const crowded = Object.entries(crowdedChains()).map(
  ([name, rows]) => [name, rows, staying[name]] as [string, ChainRow[], string[]],
);

describe("renderChainDiagramSvg", () => {
  it("writes the seed chain as a well-formed document at its natural size", () => {
    const rows = seedChainRows();
    const analysis = computeAnalysis({ specification: defaultSpecification, chainRows: rows });
    const text = renderChainDiagramSvg(rows, defaultSpecification, analysis)!;
    expect(text.match(/xmlns=/g)).toHaveLength(1);
    const root = parseSvg(text);
    // A, then B (negative) on a row of its own, then the fit: three drawing rows.
    expect(root.getAttribute("viewBox")).toBe(`0 0 520 ${88 + 28 * 3}`);
    expect(root.getAttribute("width")).toBe("520");
    expect(root.getAttribute("height")).toBe(String(88 + 28 * 3));
    expect(root.getAttribute("aria-label")).toBe("Dimension chain diagram");
    const all = texts(root);
    expect(all).toContain("A=8");
    expect(all).toContain("B=\u22128.300");
    expect(all).toContain("D= Ø3.400/Ø3");
    expect(all).toContain("Σ = -0.300Accumulated sum");
    expect(all).toContain("LL -1");
    expect(all).toContain("UL 1");
    expect(all).toContain("Worst-case ±0.500 · RSS ±0.134"); // with the centred fit's clearance
    expect(root.getElementsByTagNameNS(svgNs, "pattern")).toHaveLength(2);
  });

  it("uses the given locale's texts and escapes the part codes", () => {
    const rows = [row({ partCode: "<A&B>", nominalDim: 5, direction: 1 })];
    const spec = limits(4, "NA");
    const analysis = computeAnalysis({ specification: spec, chainRows: rows });
    const root = parseSvg(renderChainDiagramSvg(rows, spec, analysis, "zh-CN")!);
    expect(root.getAttribute("aria-label")).toBe("尺寸链示意图");
    const all = texts(root);
    expect(all).toContain("<A&B>=5");
    expect(all).toContain("Σ = 5叠算和");
    expect(all.some((text) => text?.startsWith("极值 ±0.000"))).toBe(true);
  });

  it("gives none when no row is drawn", () => {
    const rows = [row({}), row({ itemType: "shaft-hole", holeNominal: 3 })];
    const analysis = computeAnalysis({ specification: defaultSpecification, chainRows: rows });
    expect(renderChainDiagramSvg(rows, defaultSpecification, analysis)).toBeUndefined();
    expect(renderChainDiagramSvg([], defaultSpecification, analysis)).toBeUndefined();
  });

  /** The red limit line (width 1.5, running along the spec line), if any. */
  const limitLine = (root: Element) =>
    Array.from(root.getElementsByTagNameNS(svgNs, "line")).find(
      (line) =>
        line.getAttribute("stroke-width") === "1.5" &&
        line.getAttribute("y1") === line.getAttribute("y2"),
    );

  it.each<[string, number | "NA", number | "NA", string | null, [number, number] | null]>([
    ["both limits: a solid line", -2, 12, null, [20, 500]],
    ["an open upper side: dashed to the right edge", -2, "NA", "4 2", [20, 500]],
    ["an open lower side: dashed from the left edge", "NA", 12, "4 2", [20, 500]],
    ["no limits: no line", "NA", "NA", null, null],
  ])("draws the limits with %s", (_name, lower, upper, dashes, ends) => {
    const rows = [row({ partCode: "A", nominalDim: 10 })];
    const spec = limits(lower, upper);
    const analysis = computeAnalysis({ specification: spec, chainRows: rows });
    const line = limitLine(parseSvg(renderChainDiagramSvg(rows, spec, analysis)!));
    if (ends === null) {
      expect(line).toBeUndefined();
      return;
    }
    expect(line).toBeDefined();
    expect([Number(line!.getAttribute("x1")), Number(line!.getAttribute("x2"))]).toEqual(ends);
    expect(line!.getAttribute("stroke-dasharray")).toBe(dashes);
  });

  it("draws description-only rows as the guides and an 8-unit Σ line from x 20", () => {
    const rows = [row({ description: "a note" })];
    const spec = limits("NA", "NA");
    const analysis = computeAnalysis({ specification: spec, chainRows: rows });
    const root = parseSvg(renderChainDiagramSvg(rows, spec, analysis)!);
    expect(root.getAttribute("height")).toBe("116");
    // No block: the only box is the white ground behind the Σ label.
    const boxes = Array.from(root.getElementsByTagNameNS(svgNs, "rect"));
    expect(boxes.map((box) => box.getAttribute("fill"))).toEqual(["#ffffff"]);
    const summaryY = String(116 - 60);
    const sumLine = Array.from(root.getElementsByTagNameNS(svgNs, "line")).find(
      (line) => line.getAttribute("y1") === summaryY && line.getAttribute("y2") === summaryY,
    )!;
    expect([sumLine.getAttribute("x1"), sumLine.getAttribute("x2")]).toEqual(["20", "28"]);
    expect(texts(root)).toContain("Σ = 0Accumulated sum");
  });

  it.each<[string, ChainRow[], Specification]>([
    [
      "narrow blocks between long ones, both signs, near both edges",
      [
        row({ partCode: "WIDE-HOUSING-FLANGE", nominalDim: 0.02 }),
        row({ partCode: "A", nominalDim: 0.01 }),
        row({ partCode: "SPACER-RING-B", nominalDim: 0.01 }),
        row({ partCode: "C", nominalDim: 40 }),
        row({ partCode: "RETAINING-CLIP-D", nominalDim: 0.03, direction: -1 }),
        row({ partCode: "SHIM-E", nominalDim: 0.01, direction: -1 }),
      ],
      limits(39.8, 39.9),
    ],
    [
      "a fit at the left edge and Σ in a narrow span",
      [
        row({ itemType: "shaft-hole", partCode: "BORE-H7", holeNominal: 8, shaftNominal: 7.995 }),
        row({ partCode: "LONG-LABEL-HERE", nominalDim: 0.3, direction: -1 }),
        row({ partCode: "FAR", nominalDim: 80 }),
        row({ partCode: "BACK", nominalDim: 80, direction: -1 }),
      ],
      limits(-0.31, -0.29),
    ],
    ...crowded.map(
      ([name, rows]) => [name, rows, limits(-1, 1)] as [string, ChainRow[], Specification],
    ),
    ...Object.entries(wideLabelChains()).map(
      ([name, rows]) => [name, rows, limits(-1, 1)] as [string, ChainRow[], Specification],
    ),
  ])("keeps every label inside the drawing and apart: %s", (_, rows, spec) => {
    const analysis = computeAnalysis({ specification: spec, chainRows: rows });
    for (const locale of ["en-US", "zh-CN"]) {
      const root = parseSvg(renderChainDiagramSvg(rows, spec, analysis, locale)!);
      const width = Number(root.getAttribute("width"));
      const boxes = Array.from(root.getElementsByTagNameNS(svgNs, "text"), (node) => {
        const size = Number(node.getAttribute("font-size"));
        const textWidth = estimatedLabelWidth(node.textContent ?? "", size);
        const x = Number(node.getAttribute("x"));
        const anchor = node.getAttribute("text-anchor");
        const left = anchor === "end" ? x - textWidth : anchor === "start" ? x : x - textWidth / 2;
        const y = Number(node.getAttribute("y"));
        return { text: node.textContent, left, right: left + textWidth, y, size };
      });
      for (const box of boxes) {
        expect(box.left, box.text ?? "").toBeGreaterThanOrEqual(0);
        expect(box.right, box.text ?? "").toBeLessThanOrEqual(width);
      }
      boxes.forEach((a, index) =>
        boxes.slice(index + 1).forEach((b) => {
          const sameLine = Math.abs(a.y - b.y) < Math.max(a.size, b.size);
          const apart = a.right <= b.left || b.right <= a.left;
          expect(sameLine && !apart, `${a.text} / ${b.text}`).toBe(false);
        }),
      );
    }
  });

  it.each(crowded)(
    "sets labels that do not fit beside their segments on lines above the row: %s",
    (_, rows, staying) => {
      const spec = limits(-1, 1);
      const analysis = computeAnalysis({ specification: spec, chainRows: rows });
      const layout = layoutChainDiagram(rows, spec, analysis.nominalGap);
      const metrics = chainDiagramMetrics(layout);
      const root = parseSvg(renderChainDiagramSvg(rows, spec, analysis)!);
      expect(Number(root.getAttribute("height"))).toBe(metrics.height);
      const leaders = Array.from(root.getElementsByTagNameNS(svgNs, "line"))
        .filter((line) => line.getAttribute("stroke-width") === "0.5")
        .map((line) => ["x1", "y1", "x2", "y2"].map((key) => Number(line.getAttribute(key))));
      const drawnLeaders: number[][] = [];
      const inPlace: string[] = [];
      for (const row of metrics.rows) {
        const { blockTop } = metrics.getRowLayout(row.rowIndex);
        const above = row.rowIndex === 0 ? 0 : metrics.getRowLayout(row.rowIndex - 1).dimLineY + 5;
        for (const label of metrics.blockLabels[row.rowIndex]) {
          const extent = metrics.extents[layout.segments.indexOf(label.segment)];
          const block = segmentBlock(
            metrics.scale(extent.visualStart),
            metrics.scale(extent.visualEnd),
            blockTop,
            1,
          );
          const [left, right] = [label.x - label.width / 2, label.x + label.width / 2];
          const name = label.segment.label;
          if (label.line === 0) {
            inPlace.push(segmentText(label.segment));
            // In its block, over part of it.
            expect(label.y, name).toBe(blockTop + 6);
            expect(left <= block.x + block.width && right >= block.x, name).toBe(true);
            expect(label.leader, name).toBeNull();
            continue;
          }
          // Near its segment: its leader falls a unit for every three it runs sideways.
          const leaderRun = Math.max(Math.abs(label.x - block.textX) - label.width / 2, 0);
          expect(leaderRun, name).toBeLessThanOrEqual(
            leaderSlope * (blockTop - label.y - labelHalfHeight) + 1e-9,
          );
          // Between the row above and its own blocks.
          expect(label.y - labelHalfHeight, name).toBeGreaterThan(above);
          expect(label.y + labelHalfHeight, name).toBeLessThan(blockTop);
          // A leader from the label's foot to the middle of its segment's top.
          const leader = label.leader!;
          expect(leader.y1, name).toBe(label.y + labelHalfHeight);
          expect(leader.x1 >= left && leader.x1 <= right, name).toBe(true);
          expect([leader.x2, leader.y2], name).toEqual([block.textX, blockTop]);
          drawnLeaders.push([leader.x1, leader.y1, leader.x2, leader.y2]);
        }
      }
      expect(drawnLeaders.length).toBeGreaterThan(4);
      expect(leaders).toEqual(drawnLeaders);
      // A label whose place touches no other keeps it.
      expect(inPlace).toEqual(staying);
    },
  );

  it("draws a label wider than the drawing shortened inside its code, its start and value whole", () => {
    const rows = seedChainRows().map((seed, index) =>
      index === 0 ? { ...seed, partCode: widePartCode, nominalDim: 25 } : seed,
    );
    rows[2] = { ...rows[2], partCode: `${widePartCode}-D` };
    const analysis = computeAnalysis({ specification: defaultSpecification, chainRows: rows });
    const all = texts(parseSvg(renderChainDiagramSvg(rows, defaultSpecification, analysis)!));
    const shortened = all.filter((text) => text?.includes("\u2026"));
    expect(shortened).toHaveLength(2);
    // Its start, then its end with the value.
    for (const end of ["壳体=25", "体-D= Ø3.400/Ø3"]) {
      const text = shortened.find((candidate) => candidate!.endsWith(end));
      expect(text?.startsWith(widePartCode.slice(0, 30)), end).toBe(true);
    }
    // The labels that fit, as they were.
    expect(all).toContain("B=\u22128.300");
    expect(all.some((text) => text?.includes(widePartCode))).toBe(false);
  });

  it("keeps labels that fit in their row, moved apart where they touch, without lines above", () => {
    const rows = [
      row({ partCode: "A", nominalDim: 20 }),
      row({ partCode: "SPACER-1", nominalDim: 2 }),
      row({ partCode: "SPACER-2", nominalDim: 2 }),
      row({ partCode: "C", nominalDim: 20 }),
    ];
    const analysis = computeAnalysis({ specification: defaultSpecification, chainRows: rows });
    const layout = layoutChainDiagram(rows, defaultSpecification, analysis.nominalGap);
    const metrics = chainDiagramMetrics(layout);
    const [a, one, two, c] = metrics.blockLabels[0];
    const middle = (index: number) => {
      const extent = metrics.extents[index];
      return (metrics.scale(extent.visualStart) + metrics.scale(extent.visualEnd)) / 2;
    };
    // The two spacers' labels would touch at their blocks' middles; they stand apart instead.
    expect(one.x).toBeLessThan(middle(1));
    expect(two.x).toBeGreaterThan(middle(2));
    expect(two.x - one.x).toBeCloseTo((one.width + two.width) / 2 + 3, 9);
    expect([a.x, c.x]).toEqual([middle(0), middle(3)]);
    expect(metrics.blockLabels[0].every((label) => label.line === 0)).toBe(true);
    expect(metrics.height).toBe(88 + 28);
  });
});

type Segment = readonly [x1: number, y1: number, x2: number, y2: number];

/** Whether two segments cross or touch anywhere but at an end they share. */
function segmentsCross([ax, ay, bx, by]: Segment, [cx, cy, dx, dy]: Segment): boolean {
  const side = (px: number, py: number, qx: number, qy: number, rx: number, ry: number) =>
    Math.sign((qx - px) * (ry - py) - (qy - py) * (rx - px));
  return (
    side(ax, ay, bx, by, cx, cy) * side(ax, ay, bx, by, dx, dy) < 0 &&
    side(cx, cy, dx, dy, ax, ay) * side(cx, cy, dx, dy, bx, by) < 0
  );
}

/** Whether a segment passes through the inside of a box (kept 0.25 in from its edges). */
function segmentInBox([x1, y1, x2, y2]: Segment, box: Box): boolean {
  const [left, right] = [box.x + 0.25, box.x + box.width - 0.25];
  const [top, bottom] = [box.y + 0.25, box.y + box.height - 0.25];
  // Clip the segment to the box's rows, then see whether what is left reaches into its columns.
  let [from, to] = [0, 1];
  for (const [p, q] of [
    [-(x2 - x1), x1 - left],
    [x2 - x1, right - x1],
    [-(y2 - y1), y1 - top],
    [y2 - y1, bottom - y1],
  ]) {
    if (p === 0) {
      if (q < 0) return false;
      continue;
    }
    const t = q / p;
    if (p < 0) from = Math.max(from, t);
    else to = Math.min(to, t);
  }
  return from < to;
}

/** The boxes of a drawing's block and fit labels, its leaders and its fits' glyphs. */
function drawnMarks(layout: ReturnType<typeof layoutChainDiagram>, metrics: DiagramMetrics) {
  const labels: { name: string; box: Box }[] = [];
  const leaders: { name: string; line: Segment }[] = [];
  const glyphs: { name: string; box: Box }[] = [];
  for (const row of metrics.rows) {
    const { blockTop } = metrics.getRowLayout(row.rowIndex);
    for (const label of metrics.blockLabels[row.rowIndex]) {
      const name = segmentText(label.segment);
      const box = {
        x: label.x - label.width / 2,
        y: label.y - labelHalfHeight,
        width: label.width,
        height: 2 * labelHalfHeight,
      };
      labels.push({ name, box });
      const { leader } = label;
      if (leader !== null) {
        leaders.push({ name, line: [leader.x1, leader.y1, leader.x2, leader.y2] });
      }
    }
    for (const segment of row.segments) {
      if (segment.itemType !== "shaft-hole") continue;
      const extent = metrics.extents[layout.segments.indexOf(segment)];
      const { hole } = fitSegmentPlaces(segment, extent, metrics, blockTop);
      const name = segmentText(segment);
      const place = metrics.fitLabels.get(segment)!;
      const width = estimatedLabelWidth(name, 7);
      const left = place.x - { start: 0, middle: width / 2, end: width }[place.textAnchor];
      labels.push({ name, box: { x: left, y: place.y - 3.5, width, height: 7 } });
      glyphs.push({ name, box: hole });
    }
  }
  return { labels, leaders, glyphs };
}

describe("the diagram's block labels on crowded rows", () => {
  const chains: [string, ChainRow[]][] = [
    ...Object.entries(crowdedChains()),
    [
      "mixed short rows",
      [
        row({ partCode: "BODY", nominalDim: 40 }),
        row({ partCode: "W1", nominalDim: 0.8 }),
        row({ partCode: "SPACER-LONG-NAME", nominalDim: 1.2 }),
        row({ partCode: "W2", nominalDim: 0.8 }),
        row({ partCode: "NUT", nominalDim: 6, direction: -1 }),
        row({ partCode: "R1", nominalDim: 0.4, direction: -1 }),
        row({ partCode: "R2", nominalDim: 0.4, direction: -1 }),
        row({ partCode: "LID", nominalDim: 12 }),
      ],
    ],
    [
      "a fit with a one-letter code as wide as the drawing",
      [row({ itemType: "shaft-hole", partCode: "H", holeNominal: 10.2, shaftNominal: 10 })],
    ],
    [
      "a long fit label at the drawing's right edge",
      [
        row({ partCode: "HOUSING", nominalDim: 60 }),
        row({
          itemType: "shaft-hole",
          partCode: "GEARHUB-BORE",
          holeNominal: 25.02,
          shaftNominal: 25,
          shaftHoleAlign: "left",
        }),
      ],
    ],
  ];

  it.each(chains)(
    "no leader runs under another label or across another leader, and none leaves the drawing: %s",
    (_, rows) => {
      const spec = limits(-1, 1);
      const analysis = computeAnalysis({ specification: spec, chainRows: rows });
      const layout = layoutChainDiagram(rows, spec, analysis.nominalGap);
      const metrics = chainDiagramMetrics(layout);
      const { labels, leaders, glyphs } = drawnMarks(layout, metrics);
      const faults: string[] = [];
      leaders.forEach(({ name, line }, index) => {
        for (const other of labels) {
          if (other.name !== name && segmentInBox(line, other.box)) {
            faults.push(`${name}'s leader under ${other.name}`);
          }
        }
        for (const other of leaders.slice(index + 1)) {
          if (segmentsCross(line, other.line)) faults.push(`${name} crosses ${other.name}`);
        }
      });
      for (const { name, box } of labels) {
        if (box.x < 0 || box.x + box.width > metrics.width) faults.push(`${name} cut off`);
        for (const glyph of glyphs) {
          const apart =
            box.x + box.width <= glyph.box.x ||
            glyph.box.x + glyph.box.width <= box.x ||
            box.y + box.height <= glyph.box.y ||
            glyph.box.y + glyph.box.height <= box.y;
          if (!apart) faults.push(`${name} over ${glyph.name}'s glyph`);
        }
      }
      expect(faults).toEqual([]);
    },
  );
});

describe("the diagram's width", () => {
  const chains = crowdedChains();
  const metricsOf = (rows: ChainRow[]) => {
    const analysis = computeAnalysis({ specification: defaultSpecification, chainRows: rows });
    return chainDiagramMetrics(layoutChainDiagram(rows, defaultSpecification, analysis.nominalGap));
  };

  it("stays 520 where the labels find places within it, the crowded ones fanned out above", () => {
    for (const rows of [seedChainRows(), chains["a housing, ten 0.5 mm laminations and a cover"]]) {
      expect(metricsOf(rows).width).toBe(520);
    }
  });

  it("widens for forty plates until their labels stand straight above them", () => {
    const metrics = metricsOf(chains["forty 1 mm plates, unnamed"]);
    expect(metrics.width).toBeGreaterThan(520);
    // Not by more than a quarter, the drawing's first step: the labels need only a little room.
    expect(metrics.width).toBeLessThan(650);
    const labels = metrics.blockLabels[0];
    expect(
      labels.every((label) => label.leader !== null && label.leader.x1 === label.leader.x2),
    ).toBe(true);
    expect(new Set(labels.map((label) => label.line))).toEqual(new Set([1, 2]));
  });
});
