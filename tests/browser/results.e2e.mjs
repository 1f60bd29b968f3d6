// The result views in the built page, and the two SVG renderers as the reports use them: each
// document must decode as an image and draw onto a canvas at 4 px per drawing unit.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { assert } from "./harness.mjs";

const uiDir = fileURLToPath(new URL("../../ui/", import.meta.url));
const require = createRequire(join(uiDir, "package.json"));

let rendererBundle;

/**
 * The renderers with the records and the engine, bundled for the browser as one script that
 * sets `window.kestraneRenderers` (built once per run, in memory).
 */
export async function renderers() {
  if (rendererBundle !== undefined) return rendererBundle;
  const { build } = await import(pathToFileURL(require.resolve("vite")).href);
  const { default: react } = await import(
    pathToFileURL(require.resolve("@vitejs/plugin-react")).href
  );
  const dir = await mkdtemp(join(tmpdir(), "kestrane-renderers-"));
  try {
    const entry = join(dir, "entry.ts");
    const from = (path) => JSON.stringify(join(uiDir, path));
    await writeFile(
      entry,
      [
        `export { renderChainDiagramSvg } from ${from("workspace/chainDiagramSvg.tsx")};`,
        `export { renderDistributionChartSvg } from ${from("workspace/distributionChartSvg.ts")};`,
        `export { computeAnalysis } from ${from("core/engine.ts")};`,
        `export { defaultSpecification, seedChainRows } from ${from("core/records.ts")};`,
        `export { normalizeChainRow } from ${from("core/normalize.ts")};`,
      ].join("\n"),
    );
    const output = await build({
      configFile: false,
      root: uiDir,
      logLevel: "silent",
      plugins: [react()],
      define: { "process.env.NODE_ENV": JSON.stringify("production") },
      build: {
        write: false,
        minify: false,
        lib: {
          entry,
          formats: ["iife"],
          name: "kestraneRenderers",
          fileName: "renderers",
        },
      },
    });
    const chunks = (Array.isArray(output) ? output : [output]).flatMap(
      (result) => result.output,
    );
    rendererBundle = chunks.find((chunk) => chunk.type === "chunk").code;
    return rendererBundle;
  } finally {
    await rm(dir, { recursive: true, force: true });
  }
}

/** Opens the built page with the renderers loaded into it. */
export async function openWithRenderers(page, url) {
  await page.goto(url);
  await page.waitForSelector("[data-slot=main-layout]");
  await page.addScriptTag({ content: await renderers() });
}

/**
 * In the page: decodes SVG text as an image and draws it at 4 px per unit; answers the canvas
 * size and how many pixels of a colour family were painted.
 */
function rasterise(page, kind) {
  return page.evaluate(async (kind) => {
    const r = window.kestraneRenderers;
    const rows = r.seedChainRows();
    if (kind === "diagram") {
      rows.push(
        r.normalizeChainRow({ partCode: "E", nominalDim: 4, direction: -1 }),
      );
    }
    const specification = r.defaultSpecification;
    const analysis = r.computeAnalysis({ specification, chainRows: rows });
    const text =
      kind === "chart"
        ? r.renderDistributionChartSvg(
            analysis,
            specification.lowerLimit,
            specification.upperLimit,
          )
        : r.renderChainDiagramSvg(rows, specification, analysis, "zh-CN");
    const parsed = new DOMParser().parseFromString(text, "image/svg+xml");
    if (parsed.getElementsByTagName("parsererror").length > 0)
      return { error: "not well-formed" };
    const [, , width, height] = parsed.documentElement
      .getAttribute("viewBox")
      .split(" ")
      .map(Number);
    const image = new Image();
    image.src = URL.createObjectURL(
      new Blob([text], { type: "image/svg+xml" }),
    );
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = Math.round(width * 4);
    canvas.height = Math.round(height * 4);
    const context = canvas.getContext("2d");
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let reddish = 0;
    let greenish = 0;
    let bluish = 0;
    let dark = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const [red, green, blue] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      if (red > 200 && green < 190 && blue < 190) reddish += 1;
      if (green > 200 && red < 200 && blue < 220 && green - red > 20)
        greenish += 1;
      if (blue > 200 && red < 200 && blue - red > 30) bluish += 1;
      if (red < 110 && green < 110 && blue < 110) dark += 1;
    }
    return {
      width,
      height,
      canvas: [canvas.width, canvas.height],
      natural: [image.naturalWidth, image.naturalHeight],
      reddish,
      greenish,
      bluish,
      dark,
    };
  }, kind);
}

export const resultsCases = [
  [
    "the chart's SVG text decodes and draws at 4 px per unit",
    async ({ page, url }) => {
      await openWithRenderers(page, url);
      const result = await rasterise(page, "chart");
      assert(!result.error, result.error);
      assert(
        result.width === 320 && result.height === 168,
        `viewBox ${result.width}×${result.height}`,
      );
      assert(result.canvas.join("×") === "1280×672", `canvas ${result.canvas}`);
      assert(
        result.natural.join("×") === "320×168",
        `natural size ${result.natural}`,
      );
      assert(
        result.greenish > 10000,
        `centre fill not drawn (${result.greenish} px)`,
      );
      assert(result.dark > 1000, `outline not drawn (${result.dark} px)`);
    },
  ],
  [
    "the diagram's SVG text decodes and draws at 4 px per unit",
    async ({ page, url }) => {
      await openWithRenderers(page, url);
      const result = await rasterise(page, "diagram");
      assert(!result.error, result.error);
      // A, B (negative), the fit, E (negative): four drawing rows.
      const height = 88 + 28 * 4;
      assert(
        result.width === 520 && result.height === height,
        `viewBox ${result.width}×${result.height}`,
      );
      assert(
        result.canvas.join("×") === `2080×${height * 4}`,
        `canvas ${result.canvas}`,
      );
      assert(
        result.reddish > 5000,
        `positive block and fit not drawn (${result.reddish} px)`,
      );
      assert(
        result.bluish > 5000,
        `negative blocks not drawn (${result.bluish} px)`,
      );
      assert(
        result.dark > 2000,
        `texts and dimension lines not drawn (${result.dark} px)`,
      );
    },
  ],
  [
    "the results panel shows the seed chain, and its chart matches the SVG text",
    async ({ page, url }) => {
      await openWithRenderers(page, url);
      const panel = page.locator("[data-slot=results-summary-panel]");
      await panel.getByText("Results Summary").waitFor();
      const badge = panel.locator("[data-slot=analysis-outcome]");
      assert(
        (await badge.textContent()) === "OK",
        `verdict ${await badge.textContent()}`,
      );
      assert(
        (await panel.locator("[data-slot=recap-item]").count()) === 3,
        "three recap items",
      );
      const same = await page.evaluate(() => {
        const r = window.kestraneRenderers;
        const rows = r.seedChainRows();
        const spec = r.defaultSpecification;
        const text = r.renderDistributionChartSvg(
          r.computeAnalysis({ specification: spec, chainRows: rows }),
          spec.lowerLimit,
          spec.upperLimit,
        );
        const paths = (root) =>
          Array.from(root.querySelectorAll("path"), (p) => p.getAttribute("d"));
        const parsed = new DOMParser().parseFromString(
          text,
          "image/svg+xml",
        ).documentElement;
        const screen = document.querySelector(
          "[data-slot=distribution-chart] svg",
        );
        return {
          svg: paths(parsed),
          screen: paths(screen),
          width: screen.getBoundingClientRect().width,
        };
      });
      // The seed chain's tails lie too far out to be filled: the centre and the outline.
      assert(same.svg.length === 2, `${same.svg.length} paths in the SVG text`);
      assert(
        JSON.stringify(same.svg) === JSON.stringify(same.screen),
        "screen and SVG text differ",
      );
      assert(same.width > 150, `chart is ${same.width}px wide`);
    },
  ],
];
