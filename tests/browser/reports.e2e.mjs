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
if (!keep)
  process.once("exit", () => rmSync(outDir, { recursive: true, force: true }));

const footer = "Kestrane 链 · Kestrane Chain";

/** Builds a report in the page (`build` runs there) and saves it as `name`.pdf. */
async function report(page, name, build, ...args) {
  await openReportsPage(page);
  const base64 = await page.evaluate(build, args);
  const path = join(outDir, `${name}.pdf`);
  writeFileSync(path, Buffer.from(base64, "base64"));
  if (keep)
    execFileSync("pdftoppm", ["-r", "80", "-png", path, join(outDir, name)]);
  return path;
}

const run = (tool, ...args) => execFileSync(tool, args, { encoding: "utf8" });

function pageCount(path) {
  const info = run("pdfinfo", path);
  assert(
    /Page size:\s+595\.28 x 841\.89 pts \(A4\)/.test(info),
    `not A4: ${info}`,
  );
  return Number(/Pages:\s+(\d+)/.exec(info)[1]);
}

/** The text of each page. */
function pageTexts(path) {
  return Array.from({ length: pageCount(path) }, (_, index) =>
    run(
      "pdftotext",
      "-f",
      String(index + 1),
      "-l",
      String(index + 1),
      "-layout",
      path,
      "-",
    ),
  );
}

/**
 * The report font is embedded as subsets (a tag before the name), and no other font is used
 * than it and the second font of the signs it lacks; returns the names, tags left out.
 */
function expectEmbeddedSubsetFont(path) {
  const lines = run("pdffonts", path).trim().split("\n").slice(2);
  assert(lines.length > 0, "no fonts");
  return lines.map((line) => {
    const font =
      /^[A-Z]{6}\+(NotoSansSC|DejaVuSans)\s+CID TrueType\s+Identity-H\s+yes yes yes/.exec(
        line,
      );
    assert(font !== null, line);
    return font[1];
  });
}

function expectFooterOnEveryPage(texts, exportedAt) {
  texts.forEach((text, index) => {
    const last = text.trimEnd().split("\n").pop();
    assert(
      last.includes(footer) && last.includes(exportedAt),
      `page ${index + 1} footer: ${last}`,
    );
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
    .map((cells) => [
      Number(cells[0]),
      Number(cells[3]),
      Number(cells[4]),
      Number(cells[12]),
    ]);
}

const exportedAt = "3/14/2026, 9:26:53 AM";

/** The word boxes of each page, in points: { text, x0, y0, x1, y1 }. */
function wordBoxes(path) {
  const html = run("pdftotext", "-bbox", path, "-");
  return html
    .split("<page ")
    .slice(1)
    .map((page) =>
      [
        ...page.matchAll(
          /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g,
        ),
      ].map(([, x0, y0, x1, y1, text]) => ({
        text: text
          .replace(/&amp;/g, "&")
          .replace(/&lt;/g, "<")
          .replace(/&gt;/g, ">"),
        x0: Number(x0),
        y0: Number(y0),
        x1: Number(x1),
        y1: Number(y1),
      })),
    );
}

const points = (mm) => (mm * 72) / 25.4;

/**
 * On paper: no two words overprint (their boxes, less the font's generous ascent and descent,
 * do not meet), no word crosses the side margins or the page's foot, and each of `whole`
 * stands somewhere as one word (a word or figure split over two lines would not).
 */
function expectReadableLayout(path, whole = []) {
  const pages = wordBoxes(path);
  const found = new Set();
  pages.forEach((words, index) => {
    const where = (word) =>
      `page ${index + 1} "${word.text}" at ${word.x0.toFixed(1)},${word.y0.toFixed(1)}`;
    for (const word of words) {
      // A label and its value print as one word ("Axis：X"): each counts as a word; so does
      // each piece of a part code up to a hyphen, where the code may wrap.
      const pieces = word.text.split(/(?<=[^-]-)(?=[^-])/);
      for (const part of [word.text, ...word.text.split("："), ...pieces])
        found.add(part);
      assert(
        word.x0 >= points(18) - 0.5 && word.x1 <= points(192) + 0.5,
        `${where(word)} crosses a margin (to ${word.x1.toFixed(1)})`,
      );
      assert(word.y1 <= points(297 - 5), `${where(word)} below the page`);
    }
    // The ink of a line: the middle of the box, a third of its height either side.
    const ink = words.map((w) => {
      const middle = (w.y0 + w.y1) / 2;
      const half = (w.y1 - w.y0) / 3;
      return { ...w, top: middle - half, bottom: middle + half };
    });
    for (let i = 0; i < ink.length; i += 1) {
      for (let j = i + 1; j < ink.length; j += 1) {
        const a = ink[i];
        const b = ink[j];
        const across = Math.min(a.x1, b.x1) - Math.max(a.x0, b.x0);
        const down = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
        assert(
          !(across > 0.3 && down > 0.3),
          `${where(a)} and ${where(b)} overprint`,
        );
      }
    }
  });
  const broken = whole.filter((word) => !found.has(word));
  assert(
    broken.length === 0,
    `split or missing words: ${broken.slice(0, 12).join(" | ")}`,
  );
}

/** The words of each line of a page, left to right: words whose tops lie within 1 pt. */
function lineOf(words, word) {
  return words
    .filter((other) => Math.abs(other.y0 - word.y0) < 1)
    .sort((a, b) => a.x0 - b.x0);
}

/**
 * The chain input table's head rows (the lines that begin with "No."): each holds the labels
 * whole, in order, and a head is followed on its page by more than the footer, so that it
 * never stands alone at a page's foot. Returns how many heads there were.
 */
function expectInputTableHeads(path, labels) {
  let heads = 0;
  wordBoxes(path).forEach((words, index) => {
    for (const word of words.filter((each) => each.text === "No.")) {
      heads += 1;
      const line = lineOf(words, word).map((each) => each.text);
      assert(
        line.join(" | ") === labels.join(" | "),
        `page ${index + 1} head: ${line.join(" | ")}`,
      );
      const below = words.filter(
        (each) => each.y0 > word.y1 && each.y1 < points(284),
      );
      assert(
        below.length > 0,
        `page ${index + 1}: the table head stands alone`,
      );
    }
  });
  return heads;
}

/**
 * Every printed piece of a part code begins and ends where the code's hyphens allow; only the
 * `unbroken` code, a token wider than its column, is broken between characters.
 */
function expectCodesBrokenAtHyphens(path, codes, unbroken) {
  const boundary = (code, at) =>
    at === 0 || at === code.length || code[at - 1] === "-";
  for (const words of wordBoxes(path)) {
    for (const { text } of words) {
      if (text.length < 2 || unbroken.includes(text)) continue;
      const within = codes.filter((code) => code.includes(text));
      if (within.length === 0) continue;
      const whole = within.some((code) => {
        for (
          let at = code.indexOf(text);
          at >= 0;
          at = code.indexOf(text, at + 1)
        ) {
          if (boundary(code, at) && boundary(code, at + text.length))
            return true;
        }
        return false;
      });
      assert(whole, `"${text}" breaks a part code inside a part`);
    }
  }
}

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
      assert(
        all.includes("Hole D") && all.includes("Shaft d"),
        "fit row lines",
      );
      expectFooterOnEveryPage(texts, exportedAt);
      // The diagram (520 units wide) and the chart (320 × 168) rasterised at 4 px per unit.
      const [diagram, chart] = images(path);
      assert(diagram[1] === 2080, `diagram width ${diagram[1]}`);
      assert(
        chart[1] === 1280 && chart[2] === 672,
        `chart ${chart[1]} x ${chart[2]}`,
      );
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
      assert(
        all.includes("孔轴公差") && all.includes("中心对齐"),
        "fit row type and alignment",
      );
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
      // The empty table's line spans the table: one line, not wrapped in a narrow column.
      assert(
        /^\s*No dimension rows\s*$/m.test(all),
        "the empty-table line on one line",
      );
      expectInOrder(all, [
        "3 Chain Inputs",
        "No dimension rows",
        "4 Analysis Results",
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
      expectReadableLayout(path);
      // The tall diagram is printed 90 mm high: its raster stops at 600 pixels per inch.
      const [diagram] = images(path);
      assert(diagram[3] <= 601, `diagram resolution ${diagram[3]} ppi`);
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
        texts.findIndex(
          (text, index) => index > 0 && text.trimStart().startsWith(label),
        ),
      );
      assert(
        firstPages.every((index) => index > 0),
        `chain pages ${firstPages}`,
      );
      assert(
        firstPages[0] === 1 &&
          firstPages[0] < firstPages[1] &&
          firstPages[1] < firstPages[2],
        `${firstPages}`,
      );
      const chainTexts = firstPages.map((start, i) =>
        texts.slice(start, firstPages[i + 1] ?? texts.length).join("\n"),
      );
      const info = english
        ? "1 Tolerance Chain Information"
        : "1 公差链项目信息";
      const results = english
        ? ["5 Analysis Results", "5 Analysis Results", "4 Analysis Results"]
        : ["5 分析结果", "5 分析结果", "4 分析结果"];
      chainTexts.forEach((text, i) => expectInOrder(text, [info, results[i]]));
      assert(
        chainTexts[1].includes(english ? "Conclusion：NOK" : "结论：NOK"),
        "NOK chain",
      );
    },
  ]),
  ...["en-US", "zh-CN"].map((locale) => [
    `layout matrix (${locale}): gasket, fits, NOK, empty, long texts and extreme figures print readably`,
    async ({ page }) => {
      const english = locale === "en-US";
      const path = await report(
        page,
        `matrix-${locale}`,
        ([l]) => window.reportHarness.matrixProjectReport(l),
        locale,
      );
      const whole = await page.evaluate(
        ([l]) => window.reportHarness.matrixWords(l),
        [locale],
      );
      expectEmbeddedSubsetFont(path);
      expectReadableLayout(path, whole);
      const texts = pageTexts(path);
      // A section heading never ends a page: the next line of that page is the footer's.
      const heading = english
        ? /^\s*\d+ Analysis Results\s*$/
        : /^\s*\d+ 分析结果\s*$/;
      texts.forEach((text, index) => {
        const lines = text
          .trimEnd()
          .split("\n")
          .filter((line) => line.trim() !== "");
        const beforeFooter = lines[lines.length - 2] ?? "";
        assert(
          !heading.test(beforeFooter),
          `page ${index + 1} ends with its heading`,
        );
      });
      const chain = await report(
        page,
        `matrix-long-${locale}`,
        ([l]) => window.reportHarness.matrixChainReport(l, "chain-long-texts"),
        locale,
      );
      expectReadableLayout(chain);
      // The header's facts are shortened before the export time, which stays whole.
      assert(
        pageTexts(chain)[0].includes(exportedAt),
        "export time in the header",
      );
    },
  ]),
  ...["en-US", "zh-CN"].map((locale) => [
    `PLM part codes (${locale}): inside the margins, heads whole, codes wrapped at their hyphens, the header keeps the chain`,
    async ({ page }) => {
      const english = locale === "en-US";
      const longName =
        "Gearbox housing GH-200 rev C, left bearing seat, cover flange and gasket seal tolerance study";
      await openReportsPage(page);
      const { heads, codes, unbroken } = await page.evaluate(
        ([l]) => window.reportHarness.plmTexts(l),
        [locale],
      );
      const project = await report(
        page,
        `plm-project-${locale}`,
        ([l, n]) => window.reportHarness.plmProjectReport(l, n),
        locale,
        longName,
      );
      const chain = await report(
        page,
        `plm-chain-${locale}`,
        ([l, n]) => window.reportHarness.plmChainReport(l, 1, n),
        locale,
        longName,
      );
      for (const path of [project, chain]) {
        expectReadableLayout(path);
        expectCodesBrokenAtHyphens(path, codes, unbroken);
      }
      assert(expectInputTableHeads(project, heads) >= 3, "a head per chain");
      expectInputTableHeads(chain, heads);
      // A long project name is shortened; the chain's label and the chain count stay whole.
      const [chainHeader] = pageTexts(chain)[0]
        .split("\n")
        .filter((l) => l.includes("："));
      const label = english
        ? "… · ID 2 - Housing gap"
        : "… · 编号 2 — 壳体间隙";
      assert(
        chainHeader.includes(label) && chainHeader.includes(exportedAt),
        `chain header: ${chainHeader}`,
      );
      const [projectHeader] = pageTexts(project)[0]
        .split("\n")
        .filter((l) => l.includes("："));
      const count = english ? "… · 3 chains" : "… · 3 公差链";
      assert(projectHeader.includes(count), `project header: ${projectHeader}`);
    },
  ]),
  ...["en-US", "zh-CN"].map((locale) => [
    `PLM part codes (${locale}): the input table's head stays with its first entry wherever the table starts`,
    async ({ page }) => {
      await openReportsPage(page);
      const { heads } = await page.evaluate(
        ([l]) => window.reportHarness.plmTexts(l),
        [locale],
      );
      // The second chain opens with a paragraph, the third with a fit row, from mid-page to
      // the page's last lines.
      const [from, to, step] = [150, 266, 3];
      for (const index of [1, 2]) {
        const path = await report(
          page,
          `plm-tables-${index}-${locale}`,
          ([l, i, ...range]) =>
            window.reportHarness.plmInputTables(l, i, ...range),
          locale,
          index,
          from,
          to,
          step,
        );
        expectReadableLayout(path);
        const tables = Math.floor((to - from) / step) + 1;
        assert(
          expectInputTableHeads(path, heads) >= tables,
          "a head for every table",
        );
      }
    },
  ]),
  ...["en-US", "zh-CN"].map((locale) => [
    `typed signs (${locale}): every sign of the codes, descriptions, notes and names is in both reports, a character no font has leaves a mark`,
    async ({ page }) => {
      await openReportsPage(page);
      const built = await page.evaluate(
        ([l]) => window.reportHarness.typedSignsReports(l),
        [locale],
      );
      for (const kind of ["chain", "project"]) {
        const path = join(outDir, `signs-${kind}-${locale}.pdf`);
        writeFileSync(path, Buffer.from(built[kind], "base64"));
        if (keep)
          execFileSync("pdftoppm", [
            "-r",
            "80",
            "-png",
            path,
            join(outDir, `signs-${kind}-${locale}`),
          ]);
        const fonts = expectEmbeddedSubsetFont(path);
        assert(
          fonts.includes("NotoSansSC") && fonts.includes("DejaVuSans"),
          `${kind}: fonts ${fonts}`,
        );
        expectReadableLayout(path);
        const text = run("pdftotext", path, "-");
        const missing = built.signs.filter((sign) => !text.includes(sign));
        assert(missing.length === 0, `${kind}: missing ${missing.join(" | ")}`);
        // The header's facts, the notes, the grid and the input table each hold them.
        for (const place of [
          "Pump € 12.50",
          "⏥ 0.02 at 20 °C",
          "⏥ 0.02 ✓ Li Wei",
        ])
          assert(text.includes(place), `${kind}: "${place}" missing`);
        const codes = text.split("⌀12-H7").length - 1;
        assert(codes >= 3, `${kind}: "⌀12-H7" ${codes} times`);
        assert(
          /a part \ufffd/.test(text),
          `${kind}: no mark for the unknown character`,
        );
      }
    },
  ]),
  ...["en-US", "zh-CN"].map((locale) => [
    `signed figures (${locale}): no line of either report ends on a minus whose figure goes on in the next`,
    async ({ page }) => {
      await openReportsPage(page);
      const built = await page.evaluate(
        ([l]) => window.reportHarness.signedFiguresReports(l),
        [locale],
      );
      for (const kind of ["chain", "project"]) {
        const path = join(outDir, `signed-${kind}-${locale}.pdf`);
        writeFileSync(path, Buffer.from(built[kind], "base64"));
        if (keep)
          execFileSync("pdftoppm", [
            "-r",
            "80",
            "-png",
            path,
            join(outDir, `signed-${kind}-${locale}`),
          ]);
        expectReadableLayout(path);
        // As laid out (poppler joins a word broken at its line's end hyphen otherwise): a minus
        // that ends a cell's line after a sign's place, or after an exponent's e.
        const cut = run("pdftotext", "-layout", path, "-")
          .split("\n")
          .filter((line) =>
            /[^A-Za-z0-9\s]-(\s|$)|[\d.][eE]-(\s|$)/.test(line),
          );
        assert(
          cut.length === 0,
          `${kind}: a sign cut from its figure:\n${cut.join("\n")}`,
        );
      }
    },
  ]),
  [
    "a 20-chain project report prints readably",
    async ({ page }) => {
      const path = await report(page, "project-20", () =>
        window.reportHarness.projectReport("en-US", undefined, 20),
      );
      expectReadableLayout(path);
      const fonts = run("pdffonts", path).trim().split("\n").slice(2);
      assert(fonts.length === 1, `${fonts.length} embedded fonts`);
    },
  ],
];
