// Cost of the two SVG texts the reports rasterise: renderDistributionChartSvg and
// renderChainDiagramSvg for the active chain, as the chain-report button calls them.
//
// Run by hand from ui/:
//
//   cd ui && npx vitest bench --run ../bench/result-views.bench.ts
//
// For chains of 10 and 200 rows (cycling through the seed rows) it prints the median time of
// one call of each renderer and the length of the text it writes. Vitest's own table of the
// same calls follows. Figures only: nothing here passes or fails.

import { bench, describe } from "vitest";
import { computeAnalysis } from "../ui/core/engine";
import { workingCopyOf } from "../ui/core/records";
import { renderChainDiagramSvg } from "../ui/workspace/chainDiagramSvg";
import { renderDistributionChartSvg } from "../ui/workspace/distributionChartSvg";
import { medianMs, projectWithRows } from "./benchSupport";

const sizes = [10, 200];

function chainOf(rows: number) {
  const copy = workingCopyOf(projectWithRows(rows).chains[0]);
  const analysis = computeAnalysis(copy);
  const { specification, chainRows } = copy;
  return {
    chart: () =>
      renderDistributionChartSvg(
        analysis,
        specification.lowerLimit,
        specification.upperLimit,
      ) ?? "",
    diagram: () =>
      renderChainDiagramSvg(chainRows, specification, analysis) ?? "",
  };
}

const chains = new Map(sizes.map((rows) => [rows, chainOf(rows)]));

const lines = [
  "rows    chart (ms)  chart chars    diagram (ms)  diagram chars",
];
for (const [rows, chain] of chains) {
  const chartMs = medianMs(() => void chain.chart());
  const diagramMs = medianMs(() => void chain.diagram());
  lines.push(
    `${String(rows).padStart(4)} ${chartMs.toFixed(4).padStart(13)} ${String(chain.chart().length).padStart(12)} ${diagramMs.toFixed(4).padStart(15)} ${String(chain.diagram().length).padStart(14)}`,
  );
}
console.log(`SVG texts for the reports\n${lines.join("\n")}`);

for (const [rows, chain] of chains) {
  describe(`${rows} rows`, () => {
    bench("renderDistributionChartSvg", () => void chain.chart());
    bench("renderChainDiagramSvg", () => void chain.diagram());
  });
}
