import { existsSync, readFileSync } from "node:fs";
import { resolve } from "node:path";
import { createElement } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it, vi } from "vitest";
import {
  computeAnalysis,
  fitNominalOffset,
  floatSigma,
  worstCaseContribution,
} from "../../core/engine";
import {
  createChain,
  defaultSpecification,
  gasketSpecLimits,
  seedChainRows,
  type ChainRow,
} from "../../core/records";
import type { Locale } from "../../core/texts";
import {
  currentHelpTopic,
  helpLanguage,
  helpTopics,
  localizeHelpTopic,
  type HelpTopic,
} from "./helpTopics";
import { MarkdownArticle } from "./MarkdownArticle";

const languages: readonly Locale[] = ["en-US", "zh-CN"];
const article = (id: string, language: Locale) => currentHelpTopic(id, language).content;

describe("helpLanguage", () => {
  it.each([
    ["zh-CN", "zh-CN"],
    ["zh-TW", "zh-CN"],
    ["zh-HK", "zh-CN"],
    ["ZH", "zh-CN"],
    [" zh ", "zh-CN"],
    ["en-GB", "en-US"],
    ["en", "en-US"],
    ["fr-FR", "en-US"],
    ["", "en-US"],
    [undefined, "en-US"],
    [null, "en-US"],
  ])("%j gives %s", (tag, expected) => {
    expect(helpLanguage(tag)).toBe(expected);
  });
});

describe("topics", () => {
  it("are the five topics in their order", () => {
    expect(helpTopics.map((topic) => topic.id)).toEqual([
      "user-guide",
      "linear-dimensions",
      "shaft-hole",
      "statistics",
      "gasket-tim",
    ]);
  });

  it("fall back to the English text where the language's text is empty", () => {
    const topic: HelpTopic = {
      ...helpTopics[1],
      title: { "en-US": "Title", "zh-CN": "" },
      description: { "en-US": "Description", "zh-CN": "说明" },
      content: { "en-US": "# English", "zh-CN": "" },
    };
    const zh = localizeHelpTopic(topic, "zh-CN");
    expect([zh.title, zh.description, zh.content]).toEqual(["Title", "说明", "# English"]);
  });

  it("show the user guide for an unknown topic id", () => {
    expect(currentHelpTopic("no-such-topic", "zh-CN").id).toBe("user-guide");
    expect(currentHelpTopic("", "en-US").title).toBe("User Guide");
  });
});

/** Heading 1, then every heading 2 followed by its heading-3 sub-sections. */
const headings: Record<string, Record<Locale, string[]>> = {
  "user-guide": {
    "en-US": [
      "# Kestrane User Guide",
      "## 1. Feature Overview",
      "## 2. Workspace Areas",
      "### Activity Bar (leftmost)",
      "### Left Sidebar",
      "### Main Workspace",
      "### Result Summary",
      "### Top Menu",
      "## 3. Common Operations",
      "### 3.1 Project File",
      "### 3.2 Chain Information",
      "### 3.3 Dimension Item Types",
      "### 3.4 Layout and Zoom",
      "## 4. Help Index",
    ],
    "zh-CN": [
      "# Kestrane 使用指南",
      "## 1. 功能概览",
      "## 2. 界面区域",
      "### 活动栏（最左侧）",
      "### 左侧栏",
      "### 中间工作区",
      "### 结果汇总",
      "### 顶栏",
      "## 3. 通用操作",
      "### 3.1 项目文件",
      "### 3.2 公差链信息",
      "### 3.3 尺寸项类型",
      "### 3.4 布局与缩放",
      "### 3.5 数据持久化",
      "## 4. 帮助文档索引",
      "## 5. 反馈与扩展",
    ],
  },
  "linear-dimensions": {
    "en-US": [
      "# Unified Stack Calculation",
      "## 1. Item Types",
      "## 2. Nominal Gap",
      "## 3. Worst-Case and RSS",
      "## 4. Pass/Fail Logic",
    ],
    "zh-CN": [
      "# 统一尺寸链叠算",
      "## 1. 尺寸项类型",
      "## 2. 名义间隙",
      "## 3. 极值与 RSS",
      "## 4. 合格判定",
      "## 5. 操作",
    ],
  },
  "shaft-hole": {
    "en-US": [
      "# Shaft/Hole Tolerance",
      "## 1. Concept",
      "## 2. Inputs",
      "## 3. Pairing Rule",
      "## 4. Alignment Contributions",
      "## 5. Equations",
    ],
    "zh-CN": [
      "# 孔轴公差",
      "## 1. 什么是孔轴公差项",
      "## 2. 输入字段",
      "## 3. 成对约束与概览显示",
      "## 4. 孔轴顺序（先后）",
      "## 5. 对齐方式（对齐）",
      "### 链衔接规则",
      "## 6. ½ 灵敏度系数",
      "## 7. 名义间隙贡献",
      "## 8. 极值（WC）与 RSS",
      "## 9. 在尺寸链图示中的阅读",
      "## 10. 操作步骤",
    ],
  },
  statistics: {
    "en-US": [
      "# Statistics and Process Capability",
      "## 1. Cp",
      "## 2. Cpk and Acceptance",
      "## 3. Objective Range",
      "## 4. Relation to Chain Rows",
    ],
    "zh-CN": [
      "# 统计学与过程能力",
      "## 1. Cp",
      "## 1b. Cpk 与合格判据",
      "## 1c. 目标范围（Objective）",
      "## 1d. 分布对比图",
      "## 2. 与统一尺寸链的关系",
      "## 3. Cp = 1 的含义",
      "## 4. 操作提示",
    ],
  },
  "gasket-tim": {
    "en-US": [
      "# Gasket / TIM Compression (as Objective)",
      "## 1. Use Case",
      "## 2. Enable Mode",
      "## 3. Compression to Limits",
      "## 4. Capability Relation",
    ],
    "zh-CN": [
      "# 垫片 / TIM 压缩（作为规格）",
      "## 1. 适用场景",
      "## 2. 启用方式",
      "## 3. 由压缩率推导规格上下限",
      "## 4. 与过程能力的关系",
      "## 5. 示例",
    ],
  },
};

const figures: Record<string, [name: string, en: string, zh: string]> = {
  "user-guide": ["app-layout", "Application layout", "软件界面布局"],
  "linear-dimensions": ["linear-stack", "Stack calculation diagram", "尺寸链叠算示意"],
  "shaft-hole": ["shaft-hole-clearance", "Shaft-hole clearance", "孔轴间隙"],
  statistics: ["cp-formula", "Cp formula", "Cp 公式"],
  "gasket-tim": ["gasket-compression", "Gasket compression", "垫片压缩示意"],
};

// Vitest runs in ui/, where the page's public folder lies.
const imagesDir = resolve("public/help/images") + "/";

/** The markdown's block structure, one entry per top-level block, headings as written. */
function blocks(markdown: string): string[] {
  return markdown
    .split(/\n\s*\n/)
    .map((block) => block.trim())
    .filter((block) => block !== "");
}

describe.each(helpTopics.map((topic) => topic.id))("the %s article", (id) => {
  it.each(languages)("has the headings in their order (%s)", (language) => {
    const found = article(id, language)
      .split("\n")
      .filter((line) => /^#{1,3} /.test(line));
    expect(found).toEqual(headings[id][language]);
  });

  it.each(languages)(
    "opens with its heading, an introduction and its figure, shown once (%s)",
    (language) => {
      const [name, en, zh] = figures[id];
      const file = language === "en-US" ? `${name}.en.svg` : `${name}.svg`;
      const caption = language === "en-US" ? en : zh;
      const [heading, introduction, figure] = blocks(article(id, language));
      expect(heading).toMatch(/^# /);
      expect(introduction).not.toMatch(/^[#!|]/);
      expect(figure).toBe(`![${caption}](/help/images/${file})`);
      expect(article(id, language).match(/!\[/g)).toHaveLength(1);
    },
  );

  it.each(languages)("typesets every formula without an error or a warning (%s)", (language) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const markdown = article(id, language);
    const html = renderToStaticMarkup(createElement(MarkdownArticle, { content: markdown }));
    const displayed = markdown.match(/^\$\$$/gm)?.length ?? 0;
    expect(html).not.toContain("katex-error");
    expect(html.match(/class="katex-display"/g)?.length ?? 0).toBe(displayed / 2);
    expect(html).not.toMatch(/\$/);
    expect(warn).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
    warn.mockRestore();
    error.mockRestore();
  });
});

describe("figures", () => {
  it.each(Object.values(figures).flatMap(([name]) => [`${name}.svg`, `${name}.en.svg`]))(
    "%s exists as an SVG drawing on the light background",
    (file) => {
      const path = imagesDir + file;
      expect(existsSync(path)).toBe(true);
      const svg = readFileSync(path, "utf8");
      expect(svg).toMatch(
        /^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg" width="\d+" height="\d+"/,
      );
      expect(svg).toContain('fill="#f8fafc"');
      expect(svg).toContain('fill="#64748b"');
    },
  );

  it("have the sizes of their drawings", () => {
    const sizes = {
      "app-layout": [720, 320],
      "linear-stack": [640, 120],
      "shaft-hole-clearance": [480, 160],
      "cp-formula": [640, 160],
      "gasket-compression": [520, 180],
    };
    for (const [name, [width, height]] of Object.entries(sizes)) {
      for (const file of [`${name}.svg`, `${name}.en.svg`]) {
        const svg = readFileSync(imagesDir + file, "utf8");
        expect(svg, file).toContain(`width="${width}" height="${height}"`);
      }
    }
  });
});

// The worked examples of the articles, computed by the engine: a change of either shows here.
describe("worked examples agree with the engine", () => {
  const fixed = (value: number, digits: number) => value.toFixed(digits).replace("-", "−");

  it("the chain of a new project (stack calculation, both languages)", () => {
    const rows = seedChainRows();
    const analysis = computeAnalysis({ specification: defaultSpecification, chainRows: rows });
    expect(analysis.analysisOutcome).toBe("OK");
    for (const language of languages) {
      const text = article("linear-dimensions", language);
      expect(text).toMatch(new RegExp(`\\| μ +\\| 8 − 8\\.3 \\+ 0 = ${fixed(analysis.mean, 4)} `));
      expect(text).toMatch(new RegExp(`= ${fixed(analysis.worstCaseTolerance, 4)} +\\|`));
      expect(text).toMatch(new RegExp(`\\| σ +\\| ${fixed(analysis.sigmaTotal, 4)} +\\|`));
      expect(text).toMatch(new RegExp(`\\| Cp +\\| ${fixed(analysis.cp as number, 2)} +\\|`));
      const cpk = fixed(analysis.cpk as number, 2);
      expect(text).toMatch(new RegExp(`\\| Cpk +\\| ${cpk} +\\|`));
      const target = String(analysis.targetCpk);
      const verdict = language === "en-US" ? `OK (${cpk} ≥ ${target})` : `OK（${cpk} ≥ ${target}）`;
      expect(text).toContain(verdict);
      for (const row of rows) {
        const metrics = analysis.rowMetrics.get(row.id)!;
        const cells = [
          fixed(worstCaseContribution(row), 4),
          fixed(metrics.stdDeviation, 4),
          fixed(metrics.variance, 6),
        ];
        expect(text, `row ${row.no}`).toMatch(new RegExp(`\\| ${cells.join(" +\\| ")} +\\|`));
      }
    }
  });

  it("a fit with hole 3.4 and shaft 3 in its three alignments (shaft/hole, both languages)", () => {
    const fit = (align: ChainRow["shaftHoleAlign"]): ChainRow => ({
      ...seedChainRows()[2],
      shaftHoleAlign: align,
    });
    expect(fitNominalOffset(fit("left"))).toBeCloseTo(0.2, 12);
    expect(fitNominalOffset(fit("right"))).toBeCloseTo(-0.2, 12);
    expect(fitNominalOffset(fit("center"))).toBe(0);
    const sigma = fixed(floatSigma(fit("center")), 4);
    for (const language of languages) {
      const text = article("shaft-hole", language);
      expect(text).toContain("+0.2");
      expect(text).toContain("−0.2");
      expect(text).toContain(`\\sigma_{\\text{fit}} = ${sigma}`);
    }
  });

  it("limits from a 5 mm gasket compressed 20 % to 80 % (gasket, both languages)", () => {
    const bare = gasketSpecLimits(5, 20, 80, null);
    expect(bare.upper).toBeCloseTo(4, 12);
    expect(bare.lower).toBeCloseTo(1, 12);
    for (const language of languages) {
      const text = article("gasket-tim", language);
      expect(text).toContain(`USL = 5 \\times (1 - 0.20) = ${(bare.upper as number).toFixed(1)}`);
      expect(text).toContain(`LSL = 5 \\times (1 - 0.80) = ${(bare.lower as number).toFixed(1)}`);
    }
    const toleranced = gasketSpecLimits(5, 20, 80, 0.2);
    for (const language of languages) {
      const text = article("gasket-tim", language);
      const upper = (toleranced.upper as number).toFixed(2);
      const lower = (toleranced.lower as number).toFixed(2);
      expect(text).toContain(`USL = 4.8 \\times 0.80 = ${upper}`);
      expect(text).toContain(`LSL = 5.2 \\times 0.20 = ${lower}`);
    }
  });

  it.each(["gasket-tim", "statistics"])(
    "%s gives the limits that every gasket of the band holds (both languages)",
    (topic) => {
      // The thinnest gasket bounds the largest gap, the thickest the smallest.
      for (const language of languages) {
        const text = article(topic, language);
        expect(text).toContain("USL = (N - t)\\left(1 - \\frac{\\text{min compression}}{100}");
        expect(text).toContain("LSL = (N + t)\\left(1 - \\frac{\\text{max compression}}{100}");
      }
    },
  );

  it("compression percentages at μ = 4 and WC = 0.1 of a 5 mm gasket (gasket, both languages)", () => {
    // One row of nominal 4 and tolerance 0.1 gives μ = 4 and WC = 0.1.
    const chain = createChain("1");
    const row: ChainRow = { ...seedChainRows()[0], nominalDim: 4, dimTolerance: 0.1 };
    const analysis = computeAnalysis({
      chainRows: [row],
      specification: {
        ...chain.specification,
        objectiveType: "gasket-compression",
        gasketNominalGap: 5,
      },
    });
    const pct = [
      analysis.gasketCompressionMinPct,
      analysis.gasketCompressionMidPct,
      analysis.gasketCompressionMaxPct,
    ].map((value) => `${(value as number).toFixed(2)} %`);
    for (const language of languages) {
      const text = article("gasket-tim", language);
      for (const value of pct) expect(text).toContain(value);
    }
  });
});
