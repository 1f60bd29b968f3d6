// The help view: its language follows the browser's (not the interface language), the activity
// bar's help button, sideways scrolling of wide tables and formulas in a narrow window, formulas
// that read whole at the usual window sizes, KaTeX fonts from the page's own origin, and
// screenshots of every article in both themes.
import { assert } from "./harness.mjs";

const appKey = "kestrane-app";

const topics = [
  ["user-guide", "Kestrane User Guide", "Kestrane 使用指南"],
  ["linear-dimensions", "Unified Stack Calculation", "统一尺寸链叠算"],
  ["shaft-hole", "Shaft/Hole Tolerance", "孔轴公差"],
  ["statistics", "Statistics and Process Capability", "统计学与过程能力"],
  ["gasket-tim", "Gasket / TIM Compression (as Objective)", "垫片 / TIM 压缩（作为规格）"],
];

/** Makes the browser report `locale` as its language (navigator.language, Accept-Language). */
async function setBrowserLanguage(context, page, locale) {
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setLocaleOverride", { locale });
  const userAgent = await page.evaluate(() => navigator.userAgent);
  await cdp.send("Network.setUserAgentOverride", {
    userAgent,
    acceptLanguage: locale,
  });
}

// Loads get more time than the default step limit: a busy machine must not fail a case.
const loadTimeout = { timeout: 20000 };

/** Opens the page with the given stored state (merged into the defaults by the store). */
async function open(page, url, state) {
  await page.goto(url, loadTimeout);
  await page.evaluate(
    ([key, entry]) => {
      localStorage.clear();
      if (entry) localStorage.setItem(key, entry);
    },
    [appKey, state ? JSON.stringify({ state, version: 0 }) : null],
  );
  await page.reload(loadTimeout);
  await page.waitForSelector("[data-slot=main-layout]", loadTimeout);
}

/** Waits for the lazily loaded help view, its formulas and fonts. */
async function helpReady(page) {
  await page.waitForSelector("[data-slot=markdown-article] h1", loadTimeout);
  await page.evaluate(() => document.fonts.ready.then(() => undefined));
  await page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );
}

const articleHeading = (page) => page.locator("[data-slot=markdown-article] h1").innerText();
const topicHead = (page) => page.locator("[data-slot=help-topic-list] > div").first().innerText();
const activeTopics = (page) =>
  page.$$eval("[data-slot=help-topic-list] button[data-active=true]", (buttons) =>
    buttons.map((button) => button.dataset.topic),
  );

async function expectArticle(page, title, what) {
  const heading = await articleHeading(page);
  assert(heading === title, `${what}: article heading "${heading}", expected "${title}"`);
}

export const helpCases = [
  [
    "a Chinese browser gets the Chinese help while the interface stays English",
    async ({ page, url, context }) => {
      await setBrowserLanguage(context, page, "zh-CN");
      await open(page, url);
      assert((await page.evaluate(() => navigator.language)) === "zh-CN", "browser language");
      await page.getByRole("button", { name: "Help", exact: true }).click();
      await helpReady(page);
      await expectArticle(page, "Kestrane 使用指南", "zh browser");
      const head = await topicHead(page);
      assert(head.includes("帮助文档") && head.includes("计算方法与操作说明"), `head: ${head}`);
      assert(
        (await page.getByRole("button", { name: "Tolerance Chains", exact: true }).count()) === 1,
        "the interface should stay English",
      );
      assert((await activeTopics(page)).join() === "user-guide", "user guide highlighted");
    },
  ],
  [
    "an English browser gets the English help while the interface is Chinese",
    async ({ page, url, context }) => {
      await setBrowserLanguage(context, page, "en-GB");
      await open(page, url, { locale: "zh-CN" });
      await page.getByRole("button", { name: "帮助", exact: true }).click();
      await helpReady(page);
      await expectArticle(page, "Kestrane User Guide", "en browser");
      const head = await topicHead(page);
      assert(head.includes("Help Docs") && head.includes("Methods and operation notes"), head);
      assert(
        (await page.getByRole("button", { name: "公差链", exact: true }).count()) === 1,
        "the interface should stay Chinese",
      );
    },
  ],
  [
    "the markdown renderer and KaTeX load only when the help first opens",
    async ({ page, url, context }) => {
      await setBrowserLanguage(context, page, "en-US");
      await open(page, url);
      const loaded = () =>
        page.evaluate(() =>
          performance
            .getEntriesByType("resource")
            .map((entry) => new URL(entry.name).pathname)
            .filter((path) => /HelpView|KaTeX_/.test(path)),
        );
      const before = await loaded();
      assert(before.length === 0, `loaded with the first paint: ${before.join(", ")}`);
      const katexInPage = await page.evaluate(() =>
        [...document.styleSheets].some((sheet) => {
          try {
            return [...sheet.cssRules].some((rule) => rule.cssText.includes("KaTeX_Main"));
          } catch {
            return false;
          }
        }),
      );
      assert(!katexInPage, "KaTeX's style sheet is part of the first paint");
      await page.getByRole("button", { name: "Help", exact: true }).click();
      await helpReady(page);
      const after = await loaded();
      assert(
        after.some((path) => /HelpView.*\.js$/.test(path)),
        `after: ${after.join(", ")}`,
      );
    },
  ],
  [
    "the activity bar's help button returns to the user guide from another topic",
    async ({ page, url, context }) => {
      await setBrowserLanguage(context, page, "en-US");
      await open(page, url);
      const help = page.getByRole("button", { name: "Help", exact: true });
      await help.click();
      await helpReady(page);
      await page.locator("[data-slot=help-topic-list] button[data-topic=shaft-hole]").click();
      await expectArticle(page, "Shaft/Hole Tolerance", "after choosing a topic");
      assert((await activeTopics(page)).join() === "shaft-hole", "shaft-hole highlighted");
      await help.click();
      await expectArticle(page, "Kestrane User Guide", "after the help button");
      assert((await activeTopics(page)).join() === "user-guide", "user guide highlighted again");
      const stored = await page.evaluate(async (key) => {
        await window.__kestraneBeforeClose?.();
        return JSON.parse(localStorage.getItem(key)).state;
      }, appKey);
      assert(stored.activeHelpTopic === "user-guide", `stored topic ${stored.activeHelpTopic}`);
    },
  ],
  [
    "in a narrow window a wide table and a wide formula scroll sideways inside the article",
    async ({ page, url, context }) => {
      await setBrowserLanguage(context, page, "en-US");
      await page.setViewportSize({ width: 720, height: 800 });
      await open(page, url, {
        activeView: "help",
        activeHelpTopic: "linear-dimensions",
      });
      await helpReady(page);
      const result = await page.evaluate(() => {
        const scrolls = (element) => {
          const style = getComputedStyle(element);
          const before = element.scrollLeft;
          element.scrollLeft = 40;
          const moved = element.scrollLeft > before;
          element.scrollLeft = before;
          return {
            wide: element.scrollWidth > element.clientWidth + 1,
            moved,
            overflowX: style.overflowX,
            tall: element.scrollHeight > element.clientHeight + 1,
          };
        };
        const formulas = [
          ...document.querySelectorAll("[data-slot=markdown-article] .katex-display"),
        ];
        const tables = [...document.querySelectorAll("[data-slot=markdown-table]")];
        const scroller = document.querySelector("[data-slot=help-article-scroll]");
        return {
          formula: formulas.map(scrolls).find((entry) => entry.wide),
          table: tables.map(scrolls).find((entry) => entry.wide),
          formulasTall: formulas.map(scrolls).some((entry) => entry.tall),
          article: scroller.scrollWidth <= scroller.clientWidth + 1,
        };
      });
      assert(result.formula, "no display formula is wider than the article at 720 px");
      assert(result.formula.overflowX === "auto" && result.formula.moved, "formula scrolls");
      assert(!result.formulasTall, "a display formula scrolls vertically");
      assert(result.table, "no table is wider than the article at 720 px");
      assert(result.table.overflowX === "auto" && result.table.moved, "table box scrolls");
      assert(result.article, "the article column itself must not scroll sideways");
    },
  ],
  ...["en-US", "zh-CN"].map((locale) => [
    `at the default window and at 1600 × 1000 every display formula reads whole (${locale})`,
    async ({ page, url, context }) => {
      await setBrowserLanguage(context, page, locale);
      for (const [width, height] of [
        [1280, 800],
        [1600, 1000],
      ]) {
        await page.setViewportSize({ width, height });
        await open(page, url, { activeView: "help" });
        await helpReady(page);
        for (const [id] of topics) {
          await page.locator(`[data-slot=help-topic-list] button[data-topic=${id}]`).click();
          await helpReady(page);
          const cut = await page.$$eval("[data-slot=markdown-article] .katex-display", (formulas) =>
            formulas
              .filter((formula) => formula.scrollWidth > formula.clientWidth + 1)
              .map((formula) => formula.textContent.slice(0, 40)),
          );
          assert(cut.length === 0, `${id} at ${width} px: formulas scroll: ${cut.join(" | ")}`);
        }
      }
    },
  ]),
  ...["en-US", "zh-CN"].map((locale) => [
    `every sub- and superscript of every formula is set smaller than its formula (${locale})`,
    async ({ page, url, context }) => {
      await setBrowserLanguage(context, page, locale);
      await open(page, url, { activeView: "help" });
      await helpReady(page);
      let scripts = 0;
      const large = [];
      for (const [id] of topics) {
        await page.locator(`[data-slot=help-topic-list] button[data-topic=${id}]`).click();
        await helpReady(page);
        const found = await page.$$eval("[data-slot=markdown-article] .katex", (formulas) => {
          const sizeOf = (element) => parseFloat(getComputedStyle(element).fontSize);
          // The glyphs of an element: its text, without the zero-width spaces of KaTeX's struts.
          const glyphSizes = (element) => {
            const sizes = [];
            const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
            for (let text = walker.nextNode(); text; text = walker.nextNode())
              if (text.textContent.replace(/[\s\u200b]/g, "") !== "")
                sizes.push(sizeOf(text.parentElement));
            return sizes;
          };
          const result = { scripts: 0, large: [] };
          for (const formula of formulas) {
            const base = sizeOf(formula);
            // A script is one row of the stack of a sub/superscript or of an operator's limits
            // (a strut, then the script), the operator's own row aside.
            const rows = formula.querySelectorAll(
              ":is(.msupsub, .op-limits) > .vlist-t > .vlist-r > .vlist > * > :not(.pstrut)",
            );
            for (const script of rows) {
              if (script.querySelector(":scope > .mop")) continue;
              const sizes = glyphSizes(script);
              if (sizes.length === 0) continue;
              result.scripts += 1;
              const ratio = Math.max(...sizes) / base;
              if (ratio > 0.75)
                result.large.push(
                  `"${script.textContent}" of ${formula.querySelector("annotation")?.textContent.slice(0, 60)}` +
                    ` at ${ratio.toFixed(2)} of ${base.toFixed(1)} px`,
                );
            }
          }
          return result;
        });
        scripts += found.scripts;
        large.push(...found.large.map((entry) => `${id}: ${entry}`));
      }
      assert(scripts > 50, `only ${scripts} sub- and superscripts found over the topics`);
      assert(
        large.length === 0,
        `${large.length} of ${scripts} scripts not set smaller: ${large.slice(0, 4).join("; ")}`,
      );
    },
  ]),
  [
    "formulas use KaTeX fonts served from the page's own origin",
    async ({ page, url, context }) => {
      await setBrowserLanguage(context, page, "en-US");
      await open(page, url, {
        activeView: "help",
        activeHelpTopic: "statistics",
      });
      await helpReady(page);
      const origin = new URL(url).origin;
      const result = await page.evaluate(() => ({
        resources: performance.getEntriesByType("resource").map((entry) => entry.name),
        main: document.fonts.check("16px KaTeX_Main"),
        math: document.fonts.check("16px KaTeX_Math"),
        errors: document.querySelectorAll(".katex-error").length,
        formulas: document.querySelectorAll(".katex").length,
      }));
      // The start-up update check asks the maker's release server; that is not the help's.
      const releaseServer = /^https:\/\/(cdn|www)\.kestrane\.app\//;
      const foreign = result.resources.filter(
        (name) => !name.startsWith(origin) && !releaseServer.test(name),
      );
      assert(foreign.length === 0, `requests off the origin: ${foreign.join(", ")}`);
      const fonts = result.resources.filter((name) => /KaTeX_/.test(name));
      assert(fonts.length > 0, "no KaTeX font was loaded");
      assert(result.main && result.math, "KaTeX fonts are not available");
      assert(result.formulas > 5 && result.errors === 0, `formulas ${JSON.stringify(result)}`);
    },
  ],
  ...[
    ["en-US", "light"],
    ["en-US", "dark"],
    ["zh-CN", "light"],
    ["zh-CN", "dark"],
  ].map(([locale, theme]) => [
    `screenshots of every article (${locale}, ${theme})`,
    async ({ page, url, context }) => {
      const dir = process.env.E2E_SCREENSHOTS;
      await setBrowserLanguage(context, page, locale);
      await page.setViewportSize({ width: 1280, height: 900 });
      await open(page, url, { activeView: "help" });
      await helpReady(page);
      await page.evaluate((value) => {
        document.documentElement.classList.toggle("dark", value === "dark");
      }, theme);
      for (const [id, en, zh] of topics) {
        await page.locator(`[data-slot=help-topic-list] button[data-topic=${id}]`).click();
        await helpReady(page);
        await expectArticle(page, locale === "zh-CN" ? zh : en, `${id} ${theme}`);
        const figure = page.locator("[data-slot=markdown-figure] img");
        const loaded = await figure.evaluate((img) =>
          img.complete
            ? img.naturalWidth > 0
            : new Promise((done) => {
                img.addEventListener("load", () => done(true));
                img.addEventListener("error", () => done(false));
              }),
        );
        assert(loaded, `${id}: the figure did not load`);
        if (dir) {
          // Tall enough for the whole article, so that one picture shows all of it.
          const height = await page
            .locator("[data-slot=markdown-article]")
            .evaluate((article) => article.scrollHeight);
          await page.setViewportSize({
            width: 1280,
            height: Math.min(height + 160, 12000),
          });
          await helpReady(page);
          await page.screenshot({
            path: `${dir}/help-${id}-${locale}-${theme}.png`,
          });
          await page.setViewportSize({ width: 1280, height: 900 });
        }
      }
    },
  ]),
];
