// Cost of the two SVG texts the reports rasterise: renderDistributionChartSvg and
// renderChainDiagramSvg for the active chain, as the chain-report button calls them.
//
// Run by hand from ui/:
//
//   cd ui && npx vitest bench --run ../bench/result-views.bench.ts
//
// For chains of 10 and 200 rows (cycling through the seed rows) it prints the median time of
// one call of each renderer and the length of the text it writes. Then, for the same sizes,
// the median time of one keystroke (updateChainRow of a tolerance, which leaves the drawing as
// it is, and of a nominal, which moves it) with the results panel and the diagram viewer
// mounted, against the store alone: jsdom, so React's work without layout or paint, and
// React's development build unless NODE_ENV=production is set:
//
//   cd ui && NODE_ENV=production npx vitest bench --run ../bench/result-views.bench.ts
//
// Vitest's own table of the two renderers follows. Figures only: nothing here passes or fails.

import { createElement } from "../ui/node_modules/react";
import { flushSync } from "../ui/node_modules/react-dom";
import { createRoot } from "../ui/node_modules/react-dom/client";
import { bench, describe } from "vitest";
import { computeAnalysis } from "../ui/core/engine";
import { workingCopyOf } from "../ui/core/normalize";
import { appActions, appStore } from "../ui/core/store";
import { useAppStore } from "../ui/workspace/storeHooks";
import { ChainDiagramViewer } from "../ui/workspace/ChainDiagramViewer";
import { ResultsSummaryPanel } from "../ui/workspace/ResultsSummaryPanel";
import { renderChainDiagramSvg } from "../ui/drawing/chainDiagramSvg";
import { renderDistributionChartSvg } from "../ui/drawing/distributionChartSvg";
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

// One keystroke with the result views mounted.
function MountedViews() {
  const chainRows = useAppStore((state) => state.chainRows);
  const specification = useAppStore((state) => state.specification);
  const analysis = useAppStore((state) => state.analysis);
  return createElement(
    "div",
    null,
    createElement(ResultsSummaryPanel),
    createElement(ChainDiagramViewer, { chainRows, specification, analysis }),
  );
}

const editLines = [
  "rows    tolerance edit with views (ms)    nominal edit with views (ms)    store only (ms)",
];
for (const rows of sizes) {
  appActions.loadProject(null, projectWithRows(rows));
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  flushSync(() => root.render(createElement(MountedViews)));
  const rowId = appStore.getState().chainRows[Math.floor(rows / 2)].id;
  let turn = 0;
  const edit = () => {
    turn ^= 1;
    appActions.updateChainRow(rowId, { dimTolerance: turn ? 0.21 : 0.22 });
  };
  const nominalEdit = () => {
    turn ^= 1;
    appActions.updateChainRow(rowId, {
      nominalDim: turn ? 8.1 : 8.2,
      holeNominal: turn ? 3.4 : 3.5,
    });
  };
  const withViews = medianMs(() => flushSync(edit), 15);
  const nominalWithViews = medianMs(() => flushSync(nominalEdit), 15);
  root.unmount();
  const storeOnly = medianMs(edit, 15);
  host.remove();
  editLines.push(
    `${String(rows).padStart(4)} ${withViews.toFixed(4).padStart(33)} ${nominalWithViews.toFixed(4).padStart(31)} ${storeOnly.toFixed(4).padStart(18)}`,
  );
}
console.log(`Edits with the result views mounted\n${editLines.join("\n")}`);
