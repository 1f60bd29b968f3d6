/**
 * The File menu's project report: every chain of the project, the active one as the workspace
 * shows it, in one PDF. The report code is loaded when a report starts, or ahead of it once the
 * user shows the intent to make one (reportWarmUp.ts).
 */
import type { AppState } from "../core/store";
import { translate } from "../core/texts";
import { exportTimestamp } from "../reports/exportPdf";
import { reportLocale, reportTexts } from "../reports/reportTexts";
import { failureMessage } from "./errors";
import { showAlert } from "./menuCommands";

/**
 * Builds, saves and opens the project report of `state`: a copy of the project with the working
 * copy written back (the state itself is not changed), each chain analysed and drawn afresh.
 * Never fails: a failure is logged and told in a message box (its own message, or the report's
 * failure text for a failure that is no error object); a cancelled save dialog ends it silently.
 */
export async function exportProjectReport(state: AppState): Promise<void> {
  try {
    const [{ projectReportInputOf }, { exportProjectPdf }] = await Promise.all([
      import("../reports/reportInputs"),
      import("../reports/reportExport"),
    ]);
    await exportProjectPdf(
      await projectReportInputOf(state, exportTimestamp(reportLocale(state.locale))),
    );
  } catch (error) {
    console.error(translate(state.locale, "topMenu.exportFailed"), error);
    showAlert(failureMessage(error, reportTexts(state.locale).exportProjectPdfFailed));
  }
}
