/**
 * The File menu's project report: every chain of the project, the active one as the workspace
 * shows it, in one PDF. The PDF code is loaded only when a report starts.
 */
import { computeAnalysis } from "../core/engine";
import { chainLabel, commitWorkingCopy, workingCopyOf } from "../core/records";
import type { AppState } from "../core/store";
import { translate } from "../core/texts";
import type { ChainReportInput } from "../reports/chainReport";
import { exportTimestamp } from "../reports/exportPdf";
import type { ProjectReportInput } from "../reports/projectReport";
import { renderChainDiagramSvg } from "../workspace/chainDiagramSvg";
import { renderDistributionChartSvg } from "../workspace/distributionChartSvg";
import { projectSummaryRows } from "../workspace/projectSummary";
import { reportLocale, reportTexts } from "../workspace/reportTexts";
import { failureMessage } from "./errors";
import { showAlert } from "./menuCommands";

/**
 * The report's input from a state: a copy of the project with the working copy written back
 * (the state itself is not changed), each chain analysed and drawn afresh.
 */
export function projectReportInput(state: AppState, now: Date = new Date()): ProjectReportInput {
  const locale = reportLocale(state.locale);
  const project = commitWorkingCopy(state.project, state.activeChainId, {
    header: state.header,
    specification: state.specification,
    chainRows: state.chainRows,
  });
  const exportedAt = exportTimestamp(locale, now);
  const chains = project.chains.map((chain): ChainReportInput => {
    const copy = workingCopyOf(chain);
    const analysis = computeAnalysis(copy);
    const { lowerLimit, upperLimit } = copy.specification;
    return {
      projectName: project.projectName,
      chainLabel: chainLabel(chain, locale),
      header: copy.header,
      specification: copy.specification,
      chainRows: copy.chainRows,
      analysis,
      diagramSvg: renderChainDiagramSvg(copy.chainRows, copy.specification, analysis, locale),
      distributionChartSvg: renderDistributionChartSvg(analysis, lowerLimit, upperLimit, locale),
      exportedAt,
      locale,
    };
  });
  return {
    projectName: project.projectName,
    exportedAt,
    summaryRows: projectSummaryRows(project, locale),
    chains,
    locale,
  };
}

/**
 * Builds, saves and opens the project report of `state`. Never fails: a failure is logged and
 * told in a message box (its own message, or the report's failure text for a failure that is
 * no error object); a cancelled save dialog ends it silently.
 */
export async function exportProjectReport(state: AppState): Promise<void> {
  try {
    const input = projectReportInput(state);
    const { exportProjectPdf } = await import("../reports/projectReport");
    await exportProjectPdf(input);
  } catch (error) {
    console.error(translate(state.locale, "topMenu.exportFailed"), error);
    showAlert(failureMessage(error, reportTexts(state.locale).exportProjectPdfFailed));
  }
}
