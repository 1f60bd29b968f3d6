// The PDF reports, built in Chromium from the fixed projects of ui/testing/reportFixtures.ts
// and checked as files with poppler's tools: A4 pages, the embedded font subset, the text in
// order (Chinese included), the footer on every page, the images and their resolution.
// With E2E_REPORTS=<dir> the documents and their pages as PNG stay there to be looked at.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { assert } from "./harness.mjs";
import { openReportsPage } from "./reportsPage.mjs";

const keep = process.env.E2E_REPORTS;
const outDir = keep ?? mkdtempSync(join(tmpdir(), "kestrane-reports-"));
if (!keep) process.once("exit", () => rmSync(outDir, { recursive: true, force: true }));

const footer = "Kestrane 链 · Kestrane Chain";

/** Builds a report in the page (`build` runs there) and saves it as `name`.pdf. */
async function report(page, name, build, ...args) {
  await openReportsPage(page);
  const base64 = await page.evaluate(build, args);
  const path = join(outDir, `${name}.pdf`);
  writeFileSync(path, Buffer.from(base64, "base64"));
  if (keep) execFileSync("pdftoppm", ["-r", "80", "-png", path, join(outDir, name)]);
  return path;
}

const run = (tool, ...args) => execFileSync(tool, args, { encoding: "utf8" });

function pageCount(path) {
  const info = run("pdfinfo", path);
  assert(/Page size:\s+595\.28 x 841\.89 pts \(A4\)/.test(info), `not A4: ${info}`);
  return Number(/Pages:\s+(\d+)/.exec(info)[1]);
}

/** The text of each page. */
function pageTexts(path) {
  return Array.from({ length: pageCount(path) }, (_, index) =>
    run("pdftotext", "-f", String(index + 1), "-l", String(index + 1), "-layout", path, "-"),
  );
}

/** The report font is embedded as subsets (a tag before the name), and no other font is used. */
function expectEmbeddedSubsetFont(path) {
  const lines = run("pdffonts", path).trim().split("\n").slice(2);
  assert(lines.length > 0, "no fonts");
  for (const line of lines) {
    assert(/^[A-Z]{6}\+NotoSansSC\s+CID TrueType\s+Identity-H\s+yes yes yes/.test(line), line);
  }
}

function expectFooterOnEveryPage(texts, exportedAt) {
  texts.forEach((text, index) => {
    const last = text.trimEnd().split("\n").pop();
    assert(last.includes(footer) && last.includes(exportedAt), `page ${index + 1} footer: ${last}`);
  });
}

/** Each heading appears, in this order, in the text. */
function expectInOrder(text, headings) {
  let from = 0;
  for (const heading of headings) {
    const at = text.indexOf(heading, from);
    assert(at >= 0, `"${heading}" missing or out of order`);
    from = at + heading.length;
  }
}

/** The images of the document: [page, width, height, x-ppi]. */
function images(path) {
  return run("pdfimages", "-list", path)
    .trim()
    .split("\n")
    .slice(2)
    .map((line) => line.trim().split(/\s+/))
    .map((cells) => [Number(cells[0]), Number(cells[3]), Number(cells[4]), Number(cells[12])]);
}

const exportedAt = "3/14/2026, 9:26:53 AM";

const englishSections = [
  "1 Tolerance Chain Information",
  "2 Specification & Targets",
  "3 Chain Inputs",
  "4 Tolerance Chain Diagram",
  "5 Analysis Results",
  "Tolerance Range vs Target",
];

export const reportsCases = [
  [
    "chain report (English): A4, embedded subset font, five sections, images at 4 px per unit",
    async ({ page }) => {
      const path = await report(
        page,
        "chain-en",
        ([i]) => window.reportHarness.chainReport("en-US", i),
        0,
      );
      const texts = pageTexts(path);
      const all = texts.join("\n");
      expectEmbeddedSubsetFont(path);
      expectInOrder(all, [
        "Tolerance Analysis Report",
        "Project：Bracket · ID 1 - Housing gap",
        ...englishSections,
      ]);
      assert(all.includes("Conclusion：OK"), "verdict OK");
      assert(all.includes("Notes： Measured in assembly order."), "notes line");
      assert(all.includes("Hole D") && all.includes("Shaft d"), "fit row lines");
      expectFooterOnEveryPage(texts, exportedAt);
      // The diagram (520 units wide) and the chart (320 × 168) rasterised at 4 px per unit.
      const [diagram, chart] = images(path);
      assert(diagram[1] === 2080, `diagram width ${diagram[1]}`);
      assert(chart[1] === 1280 && chart[2] === 672, `chart ${chart[1]} x ${chart[2]}`);
      assert(chart[3] >= 180, `chart resolution ${chart[3]} ppi`);
    },
  ],
  [
    "chain report (Chinese): labels extractable as text, NOK for the failing chain",
    async ({ page }) => {
      const path = await report(
        page,
        "chain-nok-zh",
        ([i]) => window.reportHarness.chainReport("zh-CN", i),
        1,
      );
      const texts = pageTexts(path);
      const all = texts.join("\n");
      expectEmbeddedSubsetFont(path);
      expectInOrder(all, [
        "公差分析报告",
        "项目：Bracket · 编号 2 — 盖板间隙",
        "1 公差链项目信息",
        "2 规格与目标",
        "3 尺寸链输入",
        "4 尺寸链示意图",
        "5 分析结果",
        "结论：NOK",
        "规格：-0.5000 ~ 0.0000",
        "过程能力",
        "公差范围 vs 目标范围",
      ]);
      assert(all.includes("孔轴公差") && all.includes("中心对齐"), "fit row type and alignment");
      expectFooterOnEveryPage(texts, exportedAt);
    },
  ],
  [
    "chain report without rows: four sections, the empty row, the sub-heading without a chart",
    async ({ page }) => {
      const path = await report(
        page,
        "chain-na-en",
        ([i]) => window.reportHarness.chainReport("en-US", i),
        2,
      );
      const all = pageTexts(path).join("\n");
      // The text stands in the narrow Cp column, wrapped over several lines.
      expectInOrder(all.replace(/\s+/g, ""), [
        "3ChainInputs",
        "———————Nodimensionrows",
        "4AnalysisResults",
        "Conclusion：NA",
      ]);
      assert(!all.includes("Tolerance Chain Diagram"), "no diagram heading");
      assert(all.includes("Tolerance Range vs Target"), "chart sub-heading");
      assert(images(path).length === 0, "no diagram and no chart image");
    },
  ],
  [
    "a 50-row chain: the input table goes on over pages with its head repeated",
    async ({ page }) => {
      const path = await report(
        page,
        "chain-long",
        ([n]) => window.reportHarness.longChainReport(n),
        50,
      );
      const texts = pageTexts(path);
      assert(texts.length >= 3, `${texts.length} pages`);
      assert(/No\.\s+Type\s+Part/.test(texts[1]), "head row on page 2");
      expectFooterOnEveryPage(texts, exportedAt);
    },
  ],
  ...["en-US", "zh-CN"].map((locale) => [
    `project report (${locale}): summary, each chain on its own pages numbered from 1`,
    async ({ page }) => {
      const english = locale === "en-US";
      const path = await report(
        page,
        `project-${locale}`,
        ([l]) => window.reportHarness.projectReport(l),
        locale,
      );
      const texts = pageTexts(path);
      expectEmbeddedSubsetFont(path);
      expectFooterOnEveryPage(texts, exportedAt);
      const [summary] = texts;
      expectInOrder(
        summary,
        english
          ? [
              "Project Tolerance Analysis Report",
              "Project：Bracket · 3 chains",
              "1 Project Summary",
              "ID 1 - Housing",
              "ID 2 - Cover",
              "ID 3",
            ]
          : [
              "项目公差分析报告",
              "项目：Bracket · 3 公差链",
              "1 项目汇总",
              "编号 1",
              "编号 2",
              "编号 3",
            ],
      );
      assert(/\bNOK\b/.test(summary), "NOK in the summary");
      // Each chain opens a page with its label; its sections start at 1 again.
      const labels = english
        ? ["ID 1 - Housing gap", "ID 2 - Cover gap", "ID 3"]
        : ["编号 1 — 壳体间隙", "编号 2 — 盖板间隙", "编号 3"];
      const firstPages = labels.map((label) =>
        texts.findIndex((text, index) => index > 0 && text.trimStart().startsWith(label)),
      );
      assert(
        firstPages.every((index) => index > 0),
        `chain pages ${firstPages}`,
      );
      assert(
        firstPages[0] === 1 && firstPages[0] < firstPages[1] && firstPages[1] < firstPages[2],
        `${firstPages}`,
      );
      const chainTexts = firstPages.map((start, i) =>
        texts.slice(start, firstPages[i + 1] ?? texts.length).join("\n"),
      );
      const info = english ? "1 Tolerance Chain Information" : "1 公差链项目信息";
      const results = english
        ? ["5 Analysis Results", "5 Analysis Results", "4 Analysis Results"]
        : ["5 分析结果", "5 分析结果", "4 分析结果"];
      chainTexts.forEach((text, i) => expectInOrder(text, [info, results[i]]));
      assert(chainTexts[1].includes(english ? "Conclusion：NOK" : "结论：NOK"), "NOK chain");
    },
  ]),
];
