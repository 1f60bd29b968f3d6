/**
 * A page for the browser tests and benchmarks of the PDF reports: it builds reports from the
 * fixed projects of reportFixtures.ts with the real writer, font and canvas, and hands the
 * documents' bytes back as Base64. Built apart from the application (see
 * tests/browser/reportsPage.mjs); never part of the page build.
 */
import { computeAnalysis } from "../core/engine";
import { chainLabel, workingCopyOf, type Chain, type Project } from "../core/records";
import { buildChainReport, type ChainReportInput } from "../reports/chainReport";
import { documentBytes } from "../reports/pageModel";
import { buildProjectReport, type ProjectReportInput } from "../reports/projectReport";
import { loadReportFont, toBase64 } from "../reports/reportFont";
import type { ReportLocale } from "../workspace/format";
import { projectSummaryRows } from "../workspace/projectSummary";
import { longChainProject, threeChainProject } from "./reportFixtures";

/** Fixed drawings, used in place of the chart and the diagram of each chain. */
export interface Drawings {
  diagramSvg?: string;
  distributionChartSvg?: string;
}

const exportedAt = "3/14/2026, 9:26:53 AM";

function chainInput(
  project: Project,
  chain: Chain,
  locale: ReportLocale,
  drawings: Drawings,
): ChainReportInput {
  const copy = workingCopyOf(chain);
  const analysis = computeAnalysis(copy);
  const hasRows = copy.chainRows.length > 0;
  return {
    projectName: project.projectName,
    chainLabel: chainLabel(chain, locale),
    ...copy,
    analysis,
    diagramSvg: hasRows ? drawings.diagramSvg : undefined,
    distributionChartSvg: drawings.distributionChartSvg,
    exportedAt,
    locale,
  };
}

function projectInput(
  project: Project,
  locale: ReportLocale,
  drawings: Drawings,
): ProjectReportInput {
  return {
    projectName: project.projectName,
    exportedAt,
    summaryRows: projectSummaryRows(project, locale),
    chains: project.chains.map((chain) => chainInput(project, chain, locale, drawings)),
    locale,
  };
}

/** A project of `count` chains: the three fixed chains over and over. */
function projectOfChains(count: number, locale: ReportLocale): Project {
  const base = threeChainProject(locale);
  const chains = Array.from({ length: count }, (_, index) => ({
    ...base.chains[index % 3],
    id: `chain-${index + 1}`,
  }));
  return { ...base, chains };
}

async function bytesOf(doc: Promise<{ output(type: "arraybuffer"): ArrayBuffer }>) {
  return toBase64(documentBytes((await doc) as Parameters<typeof documentBytes>[0]));
}

const harness = {
  /** The chain report of chain `index` of the three-chain project. */
  chainReport: (locale: ReportLocale, index: number, drawings: Drawings = {}) => {
    const project = threeChainProject(locale);
    return bytesOf(buildChainReport(chainInput(project, project.chains[index], locale, drawings)));
  },
  /** The project report of the three-chain project (or of `count` chains). */
  projectReport: (locale: ReportLocale, drawings: Drawings = {}, count = 3) => {
    const project = count === 3 ? threeChainProject(locale) : projectOfChains(count, locale);
    return bytesOf(buildProjectReport(projectInput(project, locale, drawings)));
  },
  /** The chain report of a chain of `rows` rows. */
  longChainReport: (rows: number, drawings: Drawings = {}) => {
    const project = longChainProject(rows);
    return bytesOf(buildChainReport(chainInput(project, project.chains[0], "en-US", drawings)));
  },
  /** Milliseconds to build and serialise a report, the font already loaded. */
  async time(run: () => Promise<unknown>) {
    await loadReportFont();
    const start = performance.now();
    await run();
    return performance.now() - start;
  },
  loadReportFont,
};

declare global {
  interface Window {
    reportHarness: typeof harness;
  }
}

window.reportHarness = harness;
