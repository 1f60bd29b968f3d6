/**
 * The inputs of the two reports, gathered from the store's state: the chain report of the
 * active chain as the workspace shows it, and the project report of every chain with the
 * active chain's working copy written back. The chart and the diagram are drawn here as SVG
 * text (a long chain's diagram as the picture the workspace draws from its layout: its SVG text
 * took seconds to make and to decode), so this module is loaded only when a report is prepared
 * or made.
 */
import { computeAnalysis } from "../core/engine";
import {
  chainLabel,
  commitWorkingCopy,
  type Chain,
  type Project,
  type WorkingCopy,
} from "../core/records";
import { workingCopyOf } from "../core/normalize";
import type { AppState } from "../core/store";
import { layoutChainDiagram } from "../core/diagramLayout";
import { chainDiagramMetrics } from "../drawing/chainDiagramModel";
import type { DiagramPicture } from "../drawing/chainDiagramCanvas";
import { drawnAsPicture } from "../drawing/longChainPicture";
import { renderChainDiagramSvg } from "../drawing/chainDiagramSvg";
import { renderDistributionChartSvg } from "../drawing/distributionChartSvg";
import { projectSummaryRows } from "../drawing/projectSummary";
import type { ChainReportInput } from "./chainReport";
import type { ProjectReportInput } from "./projectReport";
import { nextTask } from "./reportImages";
import { reportLocale, reportTexts } from "./reportTexts";

type ReportState = Pick<
  AppState,
  "project" | "activeChainId" | "header" | "specification" | "chainRows" | "analysis" | "locale"
>;

/** A long chain's diagram as the workspace's picture; undefined when it has no row to draw. */
function diagramPicture(
  copy: WorkingCopy,
  analysis: ChainReportInput["analysis"],
  locale: string,
): DiagramPicture | undefined {
  const layout = layoutChainDiagram(copy.chainRows, copy.specification, analysis.nominalGap);
  if (layout.isEmpty) return undefined;
  const { worstCaseTolerance: worstCase, rssTolerance: rss } = analysis;
  return { layout, metrics: chainDiagramMetrics(layout), worstCase, rss, locale };
}

function reportInput(
  project: Project,
  label: string,
  copy: WorkingCopy,
  analysis: ChainReportInput["analysis"],
  locale: string,
  exportedAt: string,
): ChainReportInput {
  const { lowerLimit, upperLimit } = copy.specification;
  const diagram = drawnAsPicture(copy.chainRows.length)
    ? { diagramPicture: diagramPicture(copy, analysis, locale) }
    : { diagramSvg: renderChainDiagramSvg(copy.chainRows, copy.specification, analysis, locale) };
  return {
    projectName: project.projectName,
    chainLabel: label,
    header: copy.header,
    specification: copy.specification,
    chainRows: copy.chainRows,
    analysis,
    ...diagram,
    distributionChartSvg: renderDistributionChartSvg(analysis, lowerLimit, upperLimit, locale),
    exportedAt,
    locale: reportLocale(locale),
  };
}

/** The chain report of the active chain (else the first), with the working copy's contents. */
export function chainReportInputOf(state: ReportState, exportedAt: string): ChainReportInput {
  const { project, locale } = state;
  const chain: Chain | undefined =
    project.chains.find((candidate) => candidate.id === state.activeChainId) ?? project.chains[0];
  const label =
    chain === undefined
      ? reportTexts(locale).unnamedChain
      : chainLabel(chain, reportLocale(locale));
  const copy = {
    header: state.header,
    specification: state.specification,
    chainRows: state.chainRows,
  };
  return reportInput(project, label, copy, state.analysis, locale, exportedAt);
}

/**
 * The project report: every chain analysed afresh, the active one as the workspace shows it;
 * each chain's drawings in a task of their own.
 */
export async function projectReportInputOf(
  state: ReportState,
  exportedAt: string,
): Promise<ProjectReportInput> {
  const { locale } = state;
  const project = commitWorkingCopy(state.project, state.activeChainId, {
    header: state.header,
    specification: state.specification,
    chainRows: state.chainRows,
  });
  const summaryRows = projectSummaryRows(project, locale);
  const chains: ChainReportInput[] = [];
  for (const chain of project.chains) {
    await nextTask();
    const copy = workingCopyOf(chain);
    const label = chainLabel(chain, reportLocale(locale));
    chains.push(reportInput(project, label, copy, computeAnalysis(copy), locale, exportedAt));
  }
  return {
    projectName: project.projectName,
    exportedAt,
    summaryRows,
    chains,
    locale: reportLocale(locale),
  };
}
