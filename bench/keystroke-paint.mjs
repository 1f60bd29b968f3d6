// Keystroke-to-next-paint in the chain table: the built page (dist/) in Debian's Chromium,
// driven by playwright-core, typing into one row's nominal field of a 10-, 200- and
// 1,000-row chain.
//
//   make page && node bench/keystroke-paint.mjs [--keys 60] [--sizes 10,200,1000] [--url URL]
//
// For every keystroke the page records, from the input event's time stamp:
//   frame  the start of the first animation frame after the store update (the edit, the
//          analysis and the stored entry are all done synchronously before it), and
//   paint  the moment right after that frame was painted (a task posted from the frame).
// Keystrokes alternate a digit and Backspace, one at a time: the next key is pressed only
// after the previous one has been painted. The first 10 of each size warm up and are not
// counted. Prints p50 / p95 / max in milliseconds: figures only, nothing passes or fails.
// (Aim: p95 under 16 ms at 200 rows.)
//
// Wall-clock figures include every wait for the processor, so on a busy machine they say more
// about the machine than about the page. The last column adds what does not depend on that:
// the renderer main thread's own processor time per keystroke (script, layout, paint and
// layerizing together), from a trace of 20 further keystrokes.
//
// With --url the same is measured against a page served elsewhere (a `vite preview`, say);
// by default dist/ is served on loopback by the browser suite's own server.
import { randomUUID } from "node:crypto";
import { createRequire } from "node:module";
import { startServer } from "../tests/browser/harness.mjs";

const require = createRequire(new URL("../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  return index >= 0 && index + 1 < process.argv.length
    ? process.argv[index + 1]
    : fallback;
}

const keyCount = Math.max(50, Number(option("keys", "60")) || 60);
const sizes = option("sizes", "10,200,1000")
  .split(",")
  .map(Number)
  .filter((n) => Number.isInteger(n) && n > 0);
const warmUp = 10;

/** The stored entry of a project whose one chain holds `count` rows: linear, linear, fit, … */
function storedEntry(count) {
  const rows = [];
  for (let i = 0; i < count; i += 1) {
    const common = {
      id: randomUUID(),
      no: i + 1,
      partCode: `P${i + 1}`,
      cp: 1,
      direction: 1,
    };
    rows.push(
      i % 3 === 2
        ? {
            ...common,
            itemType: "shaft-hole",
            description: "Hole",
            shaftPartCode: `p${i + 1}`,
            shaftDescription: "Shaft",
            holeNominal: 3.4,
            holeTolerance: 0.05,
            holeCp: 1,
            shaftNominal: 3,
            shaftTolerance: 0.05,
            shaftCp: 1,
            shaftHoleAlign: "center",
            shaftHoleOrder: "hole-first",
          }
        : {
            ...common,
            itemType: "linear",
            description: `Dimension ${i + 1}`,
            nominalDim: 8 + (i % 7) / 10,
            dimTolerance: 0.05,
            direction: i % 2 === 0 ? 1 : -1,
          },
    );
  }
  const now = new Date().toISOString();
  const chain = { id: randomUUID(), chainRows: rows };
  return JSON.stringify({
    state: {
      project: {
        version: 6,
        projectName: "Benchmark",
        createdAt: now,
        updatedAt: now,
        chains: [chain],
      },
      activeChainId: chain.id,
      locale: "en-US",
      projectFilePath: null,
      previewOpen: true,
      sidebarVisible: true,
      bottomPanelOpen: true,
      activeView: "explorer",
      activeHelpTopic: "user-guide",
    },
    version: 0,
  });
}

/** Installed in the page: records frame and paint times of every input event. */
function installProbe() {
  window.__keystrokes = [];
  document.addEventListener(
    "input",
    (event) => {
      const start = event.timeStamp;
      requestAnimationFrame(() => {
        const frame = performance.now();
        const channel = new MessageChannel();
        channel.port1.onmessage = () =>
          window.__keystrokes.push({
            frame: frame - start,
            paint: performance.now() - start,
          });
        channel.port2.postMessage(0);
      });
    },
    true,
  );
}

function percentile(sorted, p) {
  return sorted[
    Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)
  ];
}

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const f = (v) => v.toFixed(2).padStart(8);
  return `${f(percentile(sorted, 50))} ${f(percentile(sorted, 95))} ${f(sorted[sorted.length - 1])}`;
}

async function measure(page, url, rows) {
  await page.goto(url);
  await page.evaluate((text) => {
    localStorage.clear();
    localStorage.setItem("kestrane-app", text);
  }, storedEntry(rows));
  await page.reload();
  // A long chain draws only the rows in view; the table is drawn once its first rows are.
  await page.waitForFunction(
    (count) =>
      document.querySelectorAll("[data-slot=chain-row]").length >=
      Math.min(count, 10),
    rows,
    { timeout: 60000 },
  );
  await page.evaluate(installProbe);
  // A linear row near the top of the chain, drawn also when only the rows in view are.
  const index = 1;
  const field = page
    .locator("[data-slot=chain-row]")
    .nth(index)
    .getByRole("textbox", { name: "Nominal dimension" });
  await field.click();
  await page.keyboard.press("End");
  for (let i = 0; i < keyCount + warmUp; i += 1) {
    const before = await page.evaluate(() => window.__keystrokes.length);
    await page.keyboard.press(i % 2 === 0 ? String((i / 2) % 10) : "Backspace");
    await page.waitForFunction((n) => window.__keystrokes.length > n, before);
  }
  const samples = (await page.evaluate(() => window.__keystrokes)).slice(
    warmUp,
  );
  return {
    frame: summary(samples.map((s) => s.frame)),
    paint: summary(samples.map((s) => s.paint)),
    count: samples.length,
    cpu: await mainThreadCpu(page),
  };
}

/** Renderer main-thread processor time per keystroke, in ms, over 20 traced keystrokes. */
async function mainThreadCpu(page) {
  const traced = 20;
  await browser.startTracing(page, {
    categories: ["devtools.timeline", "disabled-by-default-devtools.timeline"],
  });
  for (let i = 0; i < traced; i += 1) {
    const before = await page.evaluate(() => window.__keystrokes.length);
    await page.keyboard.press(i % 2 === 0 ? "7" : "Backspace");
    await page.waitForFunction((n) => window.__keystrokes.length > n, before);
  }
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const events = trace.traceEvents ?? trace;
  const main = events.find(
    (event) =>
      event.name === "thread_name" && event.args?.name === "CrRendererMain",
  );
  // Top-level tasks only: a task run inside another is already in the outer one's time.
  const tasks = events
    .filter(
      (event) =>
        event.ph === "X" &&
        event.name === "RunTask" &&
        event.tdur !== undefined &&
        (!main || (event.pid === main.pid && event.tid === main.tid)),
    )
    .sort((a, b) => a.ts - b.ts);
  let cpu = 0;
  let end = -Infinity;
  for (const task of tasks) {
    if (task.ts < end) continue;
    end = task.ts + task.dur;
    cpu += task.tdur / 1000;
  }
  return cpu / traced;
}

const server = option("url", null) ? null : await startServer();
const url = option("url", null) ?? server.url;
const browser = await chromium.launch({
  executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--no-first-run", "--disable-background-networking"],
});
try {
  const page = await browser.newPage({
    viewport: { width: 1280, height: 800 },
  });
  console.log(`keystroke to next paint, ${url}, Chromium ${browser.version()}`);
  console.log(
    "rows  keys     frame: p50      p95      max    paint: p50      p95      max   main-thread cpu  (ms)",
  );
  for (const rows of sizes) {
    const { frame, paint, count, cpu } = await measure(page, url, rows);
    console.log(
      `${String(rows).padStart(5)} ${String(count).padStart(5)}   ${frame}          ${paint}   ${cpu.toFixed(2).padStart(8)}`,
    );
  }
} finally {
  await browser.close();
  await server?.close();
}
