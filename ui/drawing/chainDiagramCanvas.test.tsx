import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { diagramBands, layoutChainDiagram } from "../core/diagramLayout";
import { computeAnalysis } from "../core/engine";
import { normalizeChainRow } from "../core/normalize";
import {
  defaultSpecification,
  seedChainRows,
  type ChainRow,
  type Specification,
} from "../core/records";
import { crowdedChains, wideLabelChains } from "../testing/crowdedChains";
import { recordingContext, type Mark } from "../testing/recordingCanvas";
import { ChainDiagramDrawing } from "./ChainDiagramDrawing";
import { chainDiagramMetrics } from "./chainDiagramModel";
import { drawChainDiagram, drawDiagramBand, type DiagramPicture } from "./chainDiagramCanvas";

const n = (value: number | string | null) => Number(Number(value).toFixed(3));
const xy = (x: number | string | null, y: number | string | null) => `${n(x)},${n(y)}`;

/** One line per mark of the SVG drawing, in the words `canvasMarks` uses. */
function svgMarks(text: string): string[] {
  const root = new DOMParser().parseFromString(text, "image/svg+xml").documentElement;
  const marks: string[] = [];
  for (const node of Array.from(root.querySelectorAll("*"))) {
    if (node.closest("pattern") !== null) continue;
    const a = (name: string) => node.getAttribute(name);
    switch (node.localName) {
      case "line":
        marks.push(
          `line ${xy(a("x1"), a("y1"))} ${xy(a("x2"), a("y2"))} ${a("stroke")} ${n(a("stroke-width"))} ` +
            `[${(a("stroke-dasharray") ?? "").split(" ").filter(Boolean).join(",")}] ${n(a("stroke-opacity") ?? 1)}`,
        );
        break;
      case "rect": {
        const box = `${xy(a("x"), a("y"))} ${xy(a("width"), a("height"))}`;
        const fill = a("fill");
        if (fill?.startsWith("url(")) marks.push(`hatch ${box}`);
        else if (fill !== "none") marks.push(`fill ${box} ${fill}`);
        if (a("stroke") !== null && a("stroke") !== "none") {
          marks.push(`stroke ${box} ${a("stroke")} ${n(a("stroke-width"))}`);
        }
        break;
      }
      case "polygon":
        marks.push(
          `polygon ${(a("points") ?? "")
            .split(" ")
            .map((p) => xy(...(p.split(",") as [string, string])))
            .join(" ")} ${a("fill")}`,
        );
        break;
      case "circle":
        marks.push(`circle ${xy(a("cx"), a("cy"))} ${n(a("r"))} ${a("fill")}`);
        break;
      case "text": {
        const halo = a("stroke") === "#ffffff";
        const baseline = a("dominant-baseline") === "middle" ? "middle" : "alphabetic";
        const size = a("font-size");
        const parts = node.querySelectorAll("tspan");
        if (parts.length > 0) {
          for (const part of Array.from(parts)) {
            const fill = part.getAttribute("fill") ?? a("fill");
            const weight = part.getAttribute("font-weight") ?? a("font-weight") ?? "400";
            marks.push(
              `text "${part.textContent}" y=${n(a("y"))} ${fill} ${size} ${weight} ${baseline} halo=${halo}`,
            );
          }
          break;
        }
        const align = { middle: "center", end: "right" }[a("text-anchor") ?? ""] ?? "left";
        marks.push(
          `text "${node.textContent}" ${xy(a("x"), a("y"))} ${a("fill")} ${size} ${a("font-weight") ?? "400"} ` +
            `${align} ${baseline} halo=${halo}`,
        );
        break;
      }
    }
  }
  return marks.sort();
}

/** The box a path of a rectangle (plain or with rounded corners) goes round. */
function pathBox(mark: Mark): string {
  const rect = mark.path.find(([op]) => op === "rect");
  if (rect !== undefined) return `${xy(rect[1], rect[2])} ${xy(rect[3], rect[4])}`;
  const xs = mark.path.flatMap(([, ...v]) => [v[0], v[2]].filter((x) => x !== undefined));
  const ys = mark.path.flatMap(([, ...v]) => [v[1], v[3]].filter((y) => y !== undefined));
  const [x, y] = [Math.min(...xs), Math.min(...ys)];
  return `${xy(x, y)} ${xy(Math.max(...xs) - x, Math.max(...ys) - y)}`;
}

/** One line per mark the canvas drawing made. */
function canvasMarks(marks: readonly Mark[]): string[] {
  const lines: string[] = [];
  marks.forEach((mark, index) => {
    const ops = mark.path.map(([op]) => op).join(" ");
    if (mark.kind === "stroke" && ops === "moveTo lineTo") {
      const [[, x1, y1], [, x2, y2]] = mark.path;
      lines.push(
        `line ${xy(x1, y1)} ${xy(x2, y2)} ${mark.color} ${n(mark.lineWidth)} [${mark.dash.join(",")}] ${n(mark.alpha)}`,
      );
    } else if (mark.kind === "stroke" && mark.lineWidth === 0.35) {
      const clip = mark.clip as Mark["path"];
      lines.push(`hatch ${xy(clip[0][1], clip[0][2])} ${xy(clip[0][3], clip[0][4])}`);
    } else if ((mark.kind === "fill" || mark.kind === "stroke") && /rect|arcTo/.test(ops)) {
      const width = mark.kind === "stroke" ? ` ${n(mark.lineWidth)}` : "";
      lines.push(`${mark.kind} ${pathBox(mark)} ${mark.color}${width}`);
    } else if (mark.kind === "fill" && ops === "arc") {
      const [, x, y, r] = mark.path[0];
      lines.push(`circle ${xy(x, y)} ${n(r)} ${mark.color}`);
    } else if (mark.kind === "fill") {
      const points = mark.path.filter(([op]) => op !== "closePath");
      lines.push(`polygon ${points.map(([, x, y]) => xy(x, y)).join(" ")} ${mark.color}`);
    } else if (mark.kind === "fillText") {
      // Texts centred on their middle are set half a device pixel lower, as SVG rounds them.
      const y = (mark.y ?? 0) - (mark.baseline === "middle" ? 0.5 : 0);
      const [weight, size] = (mark.font ?? "").split(" ");
      const before = marks[index - 1];
      const halo = before?.kind === "strokeText" && before.text === mark.text;
      // The parts of a dimension's label stand one after the other (placed by width, not compared).
      const place = mark.align === "left" && mark.baseline === "alphabetic";
      lines.push(
        place
          ? `text "${mark.text}" y=${n(y)} ${mark.color} ${size.replace("px", "")} ${weight} ${mark.baseline} halo=${halo}`
          : `text "${mark.text}" ${xy(mark.x ?? 0, y)} ${mark.color} ${size.replace("px", "")} ${weight} ${mark.align} ${mark.baseline} halo=${halo}`,
      );
    }
  });
  return lines.sort();
}

const row = (fields: Partial<ChainRow>) => normalizeChainRow(fields);
const limits = (lowerLimit: number | "NA", upperLimit: number | "NA"): Specification => ({
  ...defaultSpecification,
  lowerLimit,
  upperLimit,
});

/** Linear rows both ways, unnamed rows, and fits of every alignment and order. */
const mixedChain = Array.from({ length: 40 }, (_, i) =>
  i % 5 === 4
    ? row({
        itemType: "shaft-hole",
        partCode: `H${i}`,
        holeNominal: 10.2,
        shaftNominal: i % 2 === 0 ? 10 : 10.2,
        shaftHoleAlign: (["left", "center", "right"] as const)[i % 3],
        shaftHoleOrder: i % 3 === 0 ? "shaft-first" : "hole-first",
      })
    : row({
        partCode: i % 7 === 0 ? "" : `P${i}`,
        no: i + 1,
        nominalDim: 3 + (i % 4),
        direction: i % 3 === 0 ? -1 : 1,
      }),
);

function pictureOf(rows: readonly ChainRow[], specification: Specification, locale = "en-US") {
  const analysis = computeAnalysis({ specification, chainRows: rows });
  const layout = layoutChainDiagram(rows, specification, analysis.nominalGap);
  const picture: DiagramPicture = {
    layout,
    metrics: chainDiagramMetrics(layout),
    worstCase: analysis.worstCaseTolerance,
    rss: analysis.rssTolerance,
    locale,
  };
  return picture;
}

function svgOf(picture: DiagramPicture, band?: { fromRow: number; toRow: number }) {
  return renderToStaticMarkup(<ChainDiagramDrawing {...picture} band={band} />);
}

describe("the diagram drawn on a canvas", () => {
  it.each<[string, readonly ChainRow[], Specification, string]>([
    ["the seed chain", seedChainRows(), limits(-1, 1), "en-US"],
    ["fits of every kind among rows both ways", mixedChain, limits(9.5, 10.5), "en-US"],
    ["one open limit, in Chinese", mixedChain.slice(0, 12), limits("NA", 12), "zh-CN"],
    ["no limits", mixedChain.slice(3, 9), limits("NA", "NA"), "en-US"],
    ["rows that hold only texts", [row({ description: "a" })], limits(9.5, 10.5), "en-US"],
    ...Object.entries(crowdedChains()).map(
      ([name, rows]): [string, ChainRow[], Specification, string] => [
        `crowded rows, ${name}`,
        rows,
        limits(-1, 1),
        "en-US",
      ],
    ),
    ...Object.entries(wideLabelChains()).map(
      ([name, rows]): [string, ChainRow[], Specification, string] => [
        `labels wider than the drawing, ${name}`,
        rows,
        limits(-1, 1),
        "en-US",
      ],
    ),
  ])("%s: every mark of the SVG picture, in place, colour and size", (_, rows, spec, locale) => {
    const picture = pictureOf(rows, spec, locale);
    const context = recordingContext();
    drawChainDiagram(context, picture);
    const drawn = canvasMarks(context.marks);
    expect(drawn.length).toBeGreaterThan(10);
    expect(drawn).toEqual(svgMarks(svgOf(picture)));
  });

  it("draws the rows of a band and the marks through the whole drawing, as the band's SVG", () => {
    const picture = pictureOf(mixedChain, limits(9.5, 10.5));
    for (const band of [
      { fromRow: 0, toRow: 2 },
      { fromRow: 10, toRow: 14 },
      { fromRow: picture.metrics.rows.length - 2, toRow: picture.metrics.rows.length - 1 },
    ]) {
      const context = recordingContext();
      drawChainDiagram(context, picture, band);
      const drawn = canvasMarks(context.marks);
      expect(drawn).toEqual(svgMarks(svgOf(picture, band)));
      // The labels of the band's rows only.
      const labels = drawn.filter((line) => /text "(P|H|L)\d+=/.test(line));
      const rows = picture.metrics.rows.slice(band.fromRow, band.toRow + 1);
      expect(labels).toHaveLength(rows.reduce((sum, r) => sum + r.segments.length, 0));
    }
  });

  it("draws a band of a part of the picture clipped to its pixel rows, at the whole picture's scale", () => {
    const picture = pictureOf(mixedChain, limits(9.5, 10.5));
    const size = { width: 600, height: Math.round(picture.metrics.height * (600 / 520)) };
    const region = { x: 0, y: 300, width: 600, height: 250 };
    const bands = diagramBands(picture.metrics, size.height, 4, { from: 300, to: 550 });
    const context = recordingContext();
    for (const band of bands) drawDiagramBand(context, picture, size, region, band);
    // Scaled and centred as an SVG image of that size shows its view box.
    const scale = Math.min(600 / 520, size.height / picture.metrics.height);
    let y = 0;
    for (const band of bands) {
      // Cleared and drawn again within the band's rows of the region, nothing else.
      const cleared = context.marks.filter((mark) => mark.kind === "clearRect");
      const drawn = context.marks.filter(
        (mark) => mark.kind !== "clearRect" && mark.clip?.[0][2] === band.y - region.y,
      );
      expect(
        cleared.some((mark) => mark.path[0].join() === `rect,0,${band.y - 300},600,${band.height}`),
      ).toBe(true);
      expect(drawn.length).toBeGreaterThan(0);
      expect(new Set(drawn.map((mark) => mark.transform.join()))).toContain(
        [
          scale,
          0,
          0,
          scale,
          (600 - 520 * scale) / 2,
          (size.height - picture.metrics.height * scale) / 2 - 300,
        ].join(),
      );
      y += band.height;
    }
    expect(y).toBe(250);
  });
});
