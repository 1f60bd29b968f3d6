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
        `export { renderChainDiagramSvg } from ${from("drawing/chainDiagramSvg.tsx")};`,
        `export { drawDiagramBand } from ${from("drawing/chainDiagramCanvas.ts")};`,
        `export { chainDiagramMetrics } from ${from("drawing/chainDiagramModel.ts")};`,
        `export { diagramBands, layoutChainDiagram } from ${from("core/diagramLayout.ts")};`,
        `export { renderDistributionChartSvg } from ${from("drawing/distributionChartSvg.ts")};`,
        `export { computeAnalysis } from ${from("core/engine.ts")};`,
        `export { defaultSpecification, seedChainRows } from ${from("core/records.ts")};`,
        `export { normalizeChainRow } from ${from("core/normalize.ts")};`,
        `export { crowdedChains, wideLabelChains } from ${from("testing/crowdedChains.ts")};`,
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

/**
 * In the page: a chain of `count` rows (linear rows both ways and fits) drawn at `scale` device
 * pixels per unit, once from its whole SVG text and once on a canvas from its layout, band by
 * band, as the workspace draws a long chain: the part of the picture from pixel row `from` (a
 * fraction of its height) to `to`, on a canvas of that part's size. Answers the size, how many
 * pixels of the part differ by more than `tolerance` in a channel, and how many are not white.
 */
function canvasAgainstSvg(page, count, scale, perBand, tolerance, from, to) {
  return page.evaluate(
    async ({ count, scale, perBand, tolerance, from, to }) => {
      const r = window.kestraneRenderers;
      const rows = Array.from({ length: count }, (_, i) =>
        i % 5 === 4
          ? r.normalizeChainRow({
              itemType: "shaft-hole",
              partCode: `H${i}`,
              holeNominal: 10.2,
              holeTolerance: 0.05,
              shaftNominal: 10,
              shaftTolerance: 0.05,
              shaftHoleAlign: ["left", "center", "right"][i % 3],
            })
          : r.normalizeChainRow({
              partCode: `P${i}`,
              nominalDim: 3 + (i % 4),
              dimTolerance: 0.1,
              direction: i % 3 === 0 ? -1 : 1,
            }),
      );
      const specification = r.defaultSpecification;
      const analysis = r.computeAnalysis({ specification, chainRows: rows });
      const layout = r.layoutChainDiagram(
        rows,
        specification,
        analysis.nominalGap,
      );
      const metrics = r.chainDiagramMetrics(layout);
      const width = Math.round(metrics.width * scale);
      const height = Math.round(metrics.height * scale);
      const region = {
        x: 0,
        y: Math.round(height * from),
        width,
        height: Math.round(height * to) - Math.round(height * from),
      };
      const image = new Image();
      image.src = URL.createObjectURL(
        new Blob([r.renderChainDiagramSvg(rows, specification, analysis)], {
          type: "image/svg+xml",
        }),
      );
      await image.decode();
      const canvasOf = (w, h) => {
        const canvas = document.createElement("canvas");
        canvas.width = w;
        canvas.height = h;
        return canvas.getContext("2d");
      };
      const whole = canvasOf(width, height);
      whole.fillStyle = "#ffffff";
      whole.fillRect(0, 0, width, height);
      whole.drawImage(image, 0, 0, width, height);
      const part = canvasOf(region.width, region.height);
      const picture = {
        layout,
        metrics,
        worstCase: analysis.worstCaseTolerance,
        rss: analysis.rssTolerance,
        locale: "en-US",
      };
      const bands = r.diagramBands(metrics, height, perBand, {
        from: region.y,
        to: region.y + region.height,
      });
      for (const band of bands) {
        r.drawDiagramBand(part, picture, { width, height }, region, band);
      }
      // On white, as the workspace shows it.
      part.globalCompositeOperation = "destination-over";
      part.fillStyle = "#ffffff";
      part.fillRect(0, 0, region.width, region.height);
      const a = whole.getImageData(
        region.x,
        region.y,
        region.width,
        region.height,
      ).data;
      const b = part.getImageData(0, 0, region.width, region.height).data;
      let differing = 0;
      let inked = 0;
      for (let i = 0; i < a.length; i += 4) {
        if (a[i] < 250 || a[i + 1] < 250 || a[i + 2] < 250) inked += 1;
        for (let c = 0; c < 3; c += 1) {
          if (Math.abs(a[i + c] - b[i + c]) > tolerance) {
            differing += 1;
            break;
          }
        }
      }
      return {
        size: [region.width, region.height],
        bands: bands.length,
        differing,
        inked,
      };
    },
    { count, scale, perBand, tolerance, from, to },
  );
}

/**
 * In the page: the diagram's SVG text of each chain (crowded rows, part codes wider than the
 * drawing) drawn in the document, every text's box as Chromium sets it (`getBBox`); answers the
 * pairs of boxes that overlap and the boxes that leave the drawing.
 */
function diagramTextClashes(page) {
  return page.evaluate(() => {
    const r = window.kestraneRenderers;
    const chains = { ...r.crowdedChains(), ...r.wideLabelChains() };
    const found = {};
    for (const [name, rows] of Object.entries(chains)) {
      const specification = r.defaultSpecification;
      const analysis = r.computeAnalysis({ specification, chainRows: rows });
      const holder = document.createElement("div");
      holder.innerHTML = r.renderChainDiagramSvg(rows, specification, analysis);
      document.body.append(holder);
      const svg = holder.querySelector("svg");
      const width = svg.viewBox.baseVal.width;
      const boxes = Array.from(svg.querySelectorAll("text"), (text) => {
        const box = text.getBBox();
        return { text: text.textContent, box };
      });
      holder.remove();
      const clashes = [];
      boxes.forEach(({ text, box: a }, i) => {
        if (a.x < 0 || a.x + a.width > width)
          clashes.push(`${text} leaves the drawing`);
        for (const { text: other, box: b } of boxes.slice(i + 1)) {
          const apart =
            a.x + a.width <= b.x ||
            b.x + b.width <= a.x ||
            a.y + a.height <= b.y ||
            b.y + b.height <= a.y;
          if (!apart) clashes.push(`${text} / ${other}`);
        }
      });
      found[name] = { texts: boxes.length, clashes };
    }
    return found;
  });
}

export const resultsCases = [
  [
    "no two texts of a diagram with crowded rows or wide part codes overlap or leave it as Chromium sets them",
    async ({ page, url }) => {
      await openWithRenderers(page, url);
      for (const [name, { texts, clashes }] of Object.entries(
        await diagramTextClashes(page),
      )) {
        assert(texts > 12, `${name}: ${texts} texts`);
        assert(
          clashes.length === 0,
          `${name}: ${clashes.length} clashes (${clashes.slice(0, 3).join("; ")})`,
        );
      }
    },
  ],
  [
    "a long chain's diagram drawn on a canvas from its layout is the picture of its SVG text",
    async ({ page, url }) => {
      await openWithRenderers(page, url);
      for (const [count, scale, perBand, from, to] of [
        [60, 1.5, 4, 0, 1],
        [60, 0.37, 3, 0, 1],
        [60, 2.25, 2, 0.3, 0.55],
        [600, 1.15, 16, 0.4, 0.45],
        [600, 0.05, 16, 0, 1],
      ]) {
        // Glyphs may be smoothed a little differently (by up to about half the range), and a
        // text whose place falls near the middle of a pixel may be set a pixel off (a few in a
        // hundred drawn pixels); a part drawn at the wrong place or scale, a seam between bands
        // or a cut mark differs by far more. Which marks are drawn, and where, the unit tests of
        // the renderer compare exactly.
        const result = await canvasAgainstSvg(
          page,
          count,
          scale,
          perBand,
          140,
          from,
          to,
        );
        assert(result.bands > 1, `${count} rows: only ${result.bands} bands`);
        assert(
          result.inked > 100,
          `${count} rows: nothing drawn (${result.inked} px)`,
        );
        assert(
          result.differing <= result.inked * 0.02,
          `${count} rows at ${scale}, ${from}–${to}: ${result.differing} of ${result.inked} ` +
            `drawn pixels differ (${result.size.join("×")}, ${result.bands} bands)`,
        );
      }
    },
  ],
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
