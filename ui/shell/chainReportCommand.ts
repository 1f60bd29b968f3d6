/**
 * The workspace's chain report: the active chain as the workspace shows it, in one PDF. The
 * report code is loaded when a report starts, or ahead of it once the user shows the intent to
 * make one (reportWarmUp.ts).
 */
import { appStore } from "../core/store";
import { translate } from "../core/texts";
import { exportTimestamp } from "../reports/exportPdf";
import { reportLocale, reportTexts } from "../reports/reportTexts";
import { showAlert } from "./menuCommands";

/**
 * Builds, saves and opens the chain report of the store's state as it is once the report code
 * has loaded. Never fails: a failure is logged and told in a message box (its own message, or
 * the report's failure text for a failure that is no error), in the language current by then;
 * a cancelled save dialog ends it silently.
 */
export async function exportChainReport(): Promise<void> {
  try {
    const [{ chainReportInputOf }, { exportChainPdf }] = await Promise.all([
      import("../reports/reportInputs"),
      import("../reports/reportExport"),
    ]);
    const state = appStore.getState();
    await exportChainPdf(chainReportInputOf(state, exportTimestamp(reportLocale(state.locale))));
  } catch (error) {
    const current = appStore.getState().locale;
    console.error(translate(current, "chain.exportPdfFailed"), error);
    showAlert(error instanceof Error ? error.message : reportTexts(current).exportPdfFailed);
  }
}
