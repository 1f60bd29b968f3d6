/**
 * A page for the browser tests and benchmarks of the PDF reports: it builds reports from the
 * fixed projects of reportFixtures.ts with the real writer, font and canvas, and hands the
 * documents' bytes back as Base64. Built apart from the application (see
 * tests/browser/reportsPage.mjs); never part of the page build.
 */
import { computeAnalysis } from "../core/engine";
import { chainLabel, type Chain, type Project } from "../core/records";
import { workingCopyOf } from "../core/normalize";
import type { Locale } from "../core/texts";
import {
  buildChainReport,
  chainInputHead,
  chainInputRows,
  drawChainInputTable,
  type ChainReportInput,
} from "../reports/chainReport";
import { createReportDocument, documentBytes } from "../reports/pageModel";
import { buildProjectReport, type ProjectReportInput } from "../reports/projectReport";
import { loadReportFont, toBase64 } from "../reports/reportFont";
import { renderChainDiagramSvg } from "../drawing/chainDiagramSvg";
import { renderDistributionChartSvg } from "../drawing/distributionChartSvg";
import { chainInfoPairs, specificationPairs } from "../reports/reportFormat";
import {
  projectSummaryBody,
  projectSummaryHead,
  projectSummaryRows,
} from "../drawing/projectSummary";
import {
  layoutMatrixProject,
  longChainProject,
  plmCodesProject,
  plmHeaderCodes,
  plmPartCodes,
  threeChainProject,
  signedFiguresProject,
  typedSigns,
  typedSignsProject,
  unbrokenPartCode,
} from "./reportFixtures";

/** Fixed drawings, used in place of each chain's own chart and diagram when given. */
export interface Drawings {
  diagramSvg?: string;
  distributionChartSvg?: string;
}

const exportedAt = "3/14/2026, 9:26:53 AM";

function chainInput(
  project: Project,
  chain: Chain,
  locale: Locale,
  drawings?: Drawings,
): ChainReportInput {
  const copy = workingCopyOf(chain);
  const analysis = computeAnalysis(copy);
  const { lowerLimit, upperLimit } = copy.specification;
  const own: Drawings = {
    diagramSvg: renderChainDiagramSvg(copy.chainRows, copy.specification, analysis, locale),
    distributionChartSvg: renderDistributionChartSvg(analysis, lowerLimit, upperLimit, locale),
  };
  const shown = drawings ?? own;
  return {
    projectName: project.projectName,
    chainLabel: chainLabel(chain, locale),
    ...copy,
    analysis,
    diagramSvg: copy.chainRows.length > 0 ? shown.diagramSvg : undefined,
    distributionChartSvg: shown.distributionChartSvg,
    exportedAt,
    locale,
  };
}

function projectInput(project: Project, locale: Locale, drawings?: Drawings): ProjectReportInput {
  return {
    projectName: project.projectName,
    exportedAt,
    summaryRows: projectSummaryRows(project, locale),
    chains: project.chains.map((chain) => chainInput(project, chain, locale, drawings)),
    locale,
  };
}

/**
 * A project of `count` chains: the three fixed chains over and over, each with its first
 * nominal moved a little so that no two chains draw the same chart or diagram (the writer
 * would embed an identical image only once).
 */
function projectOfChains(count: number, locale: Locale): Project {
  const base = threeChainProject(locale);
  const chains = Array.from({ length: count }, (_, index) => {
    const chain = base.chains[index % 3];
    const [first, ...rest] = chain.chainRows;
    const rows = first === undefined ? [] : [{ ...first, nominalDim: 8 + index * 0.01 }, ...rest];
    return { ...chain, id: `chain-${index + 1}`, chainRows: rows };
  });
  return { ...base, chains };
}

type Built = Awaited<ReturnType<typeof buildChainReport>>;

async function bytesOf(doc: Promise<Built>) {
  return toBase64(documentBytes(await doc));
}

/** The reports the benchmark times; the chart and diagram SVG texts are made beforehand. */
const benchmarks = {
  seed: () => {
    const project = threeChainProject("en-US");
    const input = chainInput(project, project.chains[0], "en-US");
    return () => buildChainReport(input);
  },
  rows50: () => {
    const project = longChainProject(50);
    const input = chainInput(project, project.chains[0], "en-US");
    return () => buildChainReport(input);
  },
  project20: () => {
    const input = projectInput(projectOfChains(20, "en-US"), "en-US");
    return () => buildProjectReport(input);
  },
};

const harness = {
  /** The chain report of chain `index` of the three-chain project. */
  chainReport: (locale: Locale, index: number, drawings?: Drawings) => {
    const project = threeChainProject(locale);
    return bytesOf(buildChainReport(chainInput(project, project.chains[index], locale, drawings)));
  },
  /** The project report of the three-chain project (or of `count` chains). */
  projectReport: (locale: Locale, drawings?: Drawings, count = 3) => {
    const project = count === 3 ? threeChainProject(locale) : projectOfChains(count, locale);
    return bytesOf(buildProjectReport(projectInput(project, locale, drawings)));
  },
  /** The chain report of a chain of `rows` rows. */
  longChainReport: (rows: number, drawings?: Drawings) => {
    const project = longChainProject(rows);
    return bytesOf(buildChainReport(chainInput(project, project.chains[0], "en-US", drawings)));
  },
  /** The project report of the layout matrix's chains. */
  matrixProjectReport: (locale: Locale) =>
    bytesOf(buildProjectReport(projectInput(layoutMatrixProject(locale), locale))),
  /** The chain report of the layout matrix's chain `id`. */
  matrixChainReport: (locale: Locale, id: string) => {
    const project = layoutMatrixProject(locale);
    const chain = project.chains.find((each) => each.id === id);
    if (chain === undefined) throw new Error(`no chain ${id}`);
    return bytesOf(buildChainReport(chainInput(project, chain, locale)));
  },
  /**
   * The words that the layout matrix's reports must print whole: each figure and each word of
   * the summary, the grids and the input tables (Chinese text, which may break between any two
   * characters, left out); a code may break after each of its hyphens, in every table and
   * grid, so its pieces count as words.
   */
  matrixWords: (locale: Locale) => {
    const project = layoutMatrixProject(locale);
    const texts: string[] = [
      ...projectSummaryHead(locale),
      ...projectSummaryBody(projectSummaryRows(project, locale), locale).flat(),
    ];
    for (const chain of project.chains) {
      const copy = workingCopyOf(chain);
      texts.push(
        ...specificationPairs(copy.specification, locale).flat(),
        ...chainInfoPairs(copy.header, locale).flat(),
        ...chainInputHead(locale),
        ...chainInputRows(copy.chainRows, locale).flatMap((row) =>
          (Array.isArray(row) ? row : []).map((cell) =>
            typeof cell === "object" && cell !== null && "content" in cell
              ? String(cell.content)
              : String(cell),
          ),
        ),
      );
    }
    const words = texts.flatMap((text) =>
      text.split(/\s+/).flatMap((word) => word.split(/(?<=[^-]-)(?=[^-])/)),
    );
    return [
      ...new Set(words.filter((word) => word !== "" && !/[\u2e80-\u9fff\uff00-\uffef]/.test(word))),
    ];
  },
  /** The project report of the chains with PLM part codes (under `projectName` when given). */
  plmProjectReport: (locale: Locale, projectName?: string) =>
    bytesOf(buildProjectReport(projectInput(plmCodesProject(locale, projectName), locale))),
  /** The chain report of chain `index` of the chains with PLM part codes. */
  plmChainReport: (locale: Locale, index: number, projectName?: string) => {
    const project = plmCodesProject(locale, projectName);
    return bytesOf(buildChainReport(chainInput(project, project.chains[index], locale)));
  },
  /** The input table's head labels and the codes of the chains with PLM part codes. */
  plmTexts: (locale: Locale) => ({
    heads: chainInputHead(locale),
    codes: [...plmPartCodes, ...plmHeaderCodes],
    unbroken: unbrokenPartCode,
  }),
  /**
   * The input table of chain `index` of the chains with PLM part codes, drawn from each y of
   * `from` to `to` in steps of `step`, each on a page of its own.
   */
  plmInputTables: async (locale: Locale, index: number, from: number, to: number, step: number) => {
    const project = plmCodesProject(locale);
    const input = chainInput(project, project.chains[index], locale);
    const doc = await createReportDocument();
    for (let y = from; y <= to; y += step) {
      if (y > from) doc.addPage();
      drawChainInputTable(doc, input, y);
    }
    return toBase64(documentBytes(doc));
  },
  /** The typed signs and the chain report and project report of the chain that holds them. */
  typedSignsReports: async (locale: Locale) => {
    const project = typedSignsProject(locale);
    return {
      signs: typedSigns,
      chain: await bytesOf(buildChainReport(chainInput(project, project.chains[0], locale))),
      project: await bytesOf(buildProjectReport(projectInput(project, locale))),
    };
  },
  /** The chain report and project report of a chain whose texts quote signed figures. */
  signedFiguresReports: async (locale: Locale) => {
    const project = signedFiguresProject(locale);
    return {
      chain: await bytesOf(buildChainReport(chainInput(project, project.chains[0], locale))),
      project: await bytesOf(buildProjectReport(projectInput(project, locale))),
    };
  },
  /** Milliseconds of the first font load of this page (fetch and the writer's binary strings). */
  async timeFontLoad() {
    const start = performance.now();
    const { main, fallback } = await loadReportFont();
    return { ms: performance.now() - start, fontLength: main.length + fallback.length };
  },
  /** Milliseconds of each run building and serialising a report, the font loaded before. */
  async timeReport(kind: keyof typeof benchmarks, runs: number) {
    await loadReportFont();
    const build = benchmarks[kind]();
    const times: number[] = [];
    let bytes = 0;
    for (let run = 0; run < runs; run += 1) {
      const start = performance.now();
      bytes = documentBytes(await build()).length;
      times.push(performance.now() - start);
    }
    return { times, bytes };
  },
};

declare global {
  interface Window {
    reportHarness: typeof harness;
  }
}

window.reportHarness = harness;
