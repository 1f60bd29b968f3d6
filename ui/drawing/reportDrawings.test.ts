import { createHash } from "node:crypto";
import { describe, expect, it } from "vitest";
import { layoutChainDiagram } from "../core/diagramLayout";
import { computeAnalysis } from "../core/engine";
import { workingCopyOf } from "../core/normalize";
import { seedChainRows, type Chain, type ChainRow, type Specification } from "../core/records";
import { crowdedChains, wideLabelChains } from "../testing/crowdedChains";
import { drawingDigests } from "../testing/drawingDigests";
import { recordingContext } from "../testing/recordingCanvas";
import { layoutMatrixProject, longChainProject, okChain } from "../testing/reportFixtures";
import { chainDiagramMetrics } from "./chainDiagramModel";
import { drawChainDiagram } from "./chainDiagramCanvas";
import { renderChainDiagramSvg } from "./chainDiagramSvg";
import { renderDistributionChartSvg } from "./distributionChartSvg";

const digest = (text: string | undefined) =>
  text === undefined ? "none" : createHash("sha256").update(text).digest("hex");

interface Case {
  readonly rows: readonly ChainRow[];
  readonly specification: Specification;
}

const caseOf = (chain: Chain): Case => {
  const { chainRows: rows, specification } = workingCopyOf(chain);
  return { rows, specification };
};

/** The chains drawn: gasket mode, fits of every kind, open limits, crowded rows, wide codes. */
function cases(locale: string): [string, Case][] {
  const seed = okChain(locale).specification;
  const withLimits = (lowerLimit: number | "NA", upperLimit: number | "NA") => ({
    ...seed,
    lowerLimit,
    upperLimit,
  });
  const seedRows = seedChainRows(locale);
  const named = (chains: Record<string, ChainRow[]>) =>
    Object.entries(chains).map(([name, rows]): [string, Case] => [
      name,
      { rows, specification: withLimits(-1, 1) },
    ]);
  return [
    ...layoutMatrixProject(locale).chains.map((chain): [string, Case] => [chain.id, caseOf(chain)]),
    ["seed, lower limit only", { rows: seedRows, specification: withLimits(-1, "NA") }],
    ["seed, upper limit only", { rows: seedRows, specification: withLimits("NA", 1) }],
    ["seed, no limits", { rows: seedRows, specification: withLimits("NA", "NA") }],
    ["seed, target Cpk 1", { rows: seedRows, specification: { ...seed, targetCpk: 1 } }],
    ...named(crowdedChains()),
    ...named(wideLabelChains()),
  ];
}

/** What the reports print of each chain: its diagram's and its chart's SVG texts. */
function reportTexts(): Record<string, string> {
  const texts: Record<string, string> = {};
  for (const locale of ["en-US", "zh-CN"]) {
    for (const [name, { rows, specification }] of cases(locale)) {
      const analysis = computeAnalysis({ specification, chainRows: rows });
      const { lowerLimit, upperLimit } = specification;
      texts[`${locale} ${name} diagram`] = digest(
        renderChainDiagramSvg(rows, specification, analysis, locale),
      );
      texts[`${locale} ${name} chart`] = digest(
        renderDistributionChartSvg(analysis, lowerLimit, upperLimit, locale),
      );
    }
  }
  return texts;
}

/** The marks a long chain's picture draws (the reports draw it band by band on a canvas). */
function pictureMarks(): Record<string, string> {
  const long = caseOf(longChainProject(600).chains[0]);
  const chains: [string, Case][] = [["600 seed rows", long], ...cases("zh-CN").slice(0, 8)];
  const marks: Record<string, string> = {};
  for (const [name, { rows, specification }] of chains) {
    const analysis = computeAnalysis({ specification, chainRows: rows });
    const layout = layoutChainDiagram(rows, specification, analysis.nominalGap);
    const context = recordingContext();
    drawChainDiagram(context, {
      layout,
      metrics: chainDiagramMetrics(layout),
      worstCase: analysis.worstCaseTolerance,
      rss: analysis.rssTolerance,
      locale: "zh-CN",
    });
    marks[`picture ${name}`] = digest(JSON.stringify(context.marks));
  }
  return marks;
}

describe("the reports' drawings", () => {
  it("writes every chart and diagram as the same SVG text, byte for byte", () => {
    expect(reportTexts()).toEqual(drawingDigests.svgTexts);
  });

  it("draws a long chain's picture with the same marks", () => {
    expect(pictureMarks()).toEqual(drawingDigests.pictureMarks);
  });
});
