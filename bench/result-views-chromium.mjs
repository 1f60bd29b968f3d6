// The two SVG texts for the reports timed where the reports make them: in Debian's Chromium,
// with the renderers bundled from the page's sources (production React) and loaded into the
// built page of dist/ (build it first: `make page`).
//
//   node bench/result-views-chromium.mjs
//
// Prints, for chains of 10 and 200 rows (cycling through the seed rows), the median time of
// one renderDistributionChartSvg and one renderChainDiagramSvg call. Figures only.
import { createRequire } from "node:module";
import { startServer } from "../tests/browser/harness.mjs";
import { openWithRenderers } from "../tests/browser/results.e2e.mjs";

const require = createRequire(new URL("../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const server = await startServer();
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu"],
});
try {
  const page = await browser.newPage();
  await openWithRenderers(page, server.url);
  const figures = await page.evaluate(
    (sizes) => {
      const r = window.kestraneRenderers;
      const median = (fn) => {
        for (let i = 0; i < 3; i += 1) fn();
        const times = [];
        for (let i = 0; i < 21; i += 1) {
          const start = performance.now();
          fn();
          times.push(performance.now() - start);
        }
        return times.sort((a, b) => a - b)[10];
      };
      return sizes.map((count) => {
        const seed = r.seedChainRows();
        const rows = Array.from({ length: count }, (_, i) =>
          r.normalizeChainRow({
            ...seed[i % seed.length],
            id: `row-${i}`,
            no: i + 1,
          }),
        );
        const spec = r.defaultSpecification;
        const analysis = r.computeAnalysis({
          specification: spec,
          chainRows: rows,
        });
        return {
          count,
          chart: median(() =>
            r.renderDistributionChartSvg(
              analysis,
              spec.lowerLimit,
              spec.upperLimit,
            ),
          ),
          diagram: median(() => r.renderChainDiagramSvg(rows, spec, analysis)),
        };
      });
    },
    [10, 200],
  );
  console.log(
    "SVG texts for the reports, in Chromium\nrows    chart (ms)    diagram (ms)",
  );
  for (const { count, chart, diagram } of figures) {
    console.log(
      `${String(count).padStart(4)} ${chart.toFixed(3).padStart(13)} ${diagram.toFixed(3).padStart(15)}`,
    );
  }
} finally {
  await browser.close();
  await server.close();
}
