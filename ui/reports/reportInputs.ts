/**
 * The inputs of the two reports, gathered from the store's state: the chain report of the
 * active chain as the workspace shows it, and the project report of every chain with the
 * active chain's working copy written back. The chart and the diagram are drawn here as SVG
 * text, so this module is loaded only when an export starts.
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
import { renderChainDiagramSvg } from "../workspace/chainDiagramSvg";
import { renderDistributionChartSvg } from "../workspace/distributionChartSvg";
import { projectSummaryRows } from "../workspace/projectSummary";
import type { ChainReportInput } from "./chainReport";
import type { ProjectReportInput } from "./projectReport";
import { reportLocale, reportTexts } from "./reportTexts";

type ReportState = Pick<
  AppState,
  "project" | "activeChainId" | "header" | "specification" | "chainRows" | "analysis" | "locale"
>;

function reportInput(
  project: Project,
  label: string,
  copy: WorkingCopy,
  analysis: ChainReportInput["analysis"],
  locale: string,
  exportedAt: string,
): ChainReportInput {
  const { lowerLimit, upperLimit } = copy.specification;
  return {
    projectName: project.projectName,
    chainLabel: label,
    header: copy.header,
    specification: copy.specification,
    chainRows: copy.chainRows,
    analysis,
    diagramSvg: renderChainDiagramSvg(copy.chainRows, copy.specification, analysis, locale),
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

/** The project report: every chain analysed afresh, the active one as the workspace shows it. */
export function projectReportInputOf(state: ReportState, exportedAt: string): ProjectReportInput {
  const { locale } = state;
  const project = commitWorkingCopy(state.project, state.activeChainId, {
    header: state.header,
    specification: state.specification,
    chainRows: state.chainRows,
  });
  return {
    projectName: project.projectName,
    exportedAt,
    summaryRows: projectSummaryRows(project, locale),
    chains: project.chains.map((chain) => {
      const copy = workingCopyOf(chain);
      const label = chainLabel(chain, reportLocale(locale));
      return reportInput(project, label, copy, computeAnalysis(copy), locale, exportedAt);
    }),
    locale: reportLocale(locale),
  };
}
