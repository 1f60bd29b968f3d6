// Times the PDF reports in Chromium on the report test page (ui/testing/reportHarness.html):
// the first load of the report font, and building and serialising the chain report of the
// seed chain and of a 50-row chain and a 20-chain project report with the font loaded.
// Prints figures only; run with `node bench/reports-pdf.mjs` after `make setup`.
import { statSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import { openReportsPage, reportsPage } from "../tests/browser/reportsPage.mjs";

const require = createRequire(new URL("../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

const runs = 7;
const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { outDir } = await reportsPage();
const fontFiles = ["NotoSansSC-Regular.ttf", "DejaVuSans.ttf"].map((name) =>
  fileURLToPath(new URL(`../ui/public/fonts/${name}`, import.meta.url)),
);
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu"],
});
try {
  const fontLoads = [];
  for (let i = 0; i < 3; i += 1) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await openReportsPage(page);
    fontLoads.push(
      await page.evaluate(() => window.reportHarness.timeFontLoad()),
    );
    await context.close();
  }
  console.log(
    `report fonts: ${fontFiles.reduce((sum, file) => sum + statSync(file).size, 0)} bytes, held as ${fontLoads[0].fontLength} characters`,
  );
  console.log(
    `first font load (fetch and the writer's binary strings), median of 3 fresh pages: ${median(fontLoads.map((l) => l.ms)).toFixed(1)} ms`,
  );

  const page = await browser.newPage();
  await openReportsPage(page);
  console.log(
    `build + serialise, font loaded, ${runs} runs (first run, median, max):`,
  );
  for (const [kind, label] of [
    ["seed", "chain report, seed chain (3 rows)"],
    ["rows50", "chain report, 50-row chain"],
    ["project20", "project report, 20 chains"],
  ]) {
    const { times, bytes } = await page.evaluate(
      ([k, n]) => window.reportHarness.timeReport(k, n),
      [kind, runs],
    );
    console.log(
      `  ${label.padEnd(36)} ${times[0].toFixed(0).padStart(6)} ms ${median(times).toFixed(0).padStart(6)} ms ${Math.max(
        ...times,
      )
        .toFixed(0)
        .padStart(6)} ms   ${(bytes / 1024).toFixed(0)} KiB`,
    );
  }
  console.log(`(page built in ${outDir})`);
} finally {
  await browser.close();
}
process.exit(0);
