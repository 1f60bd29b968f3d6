/**
 * What the first report of a run waits for, prepared ahead in idle time: the report code, the
 * PDF writer with its table component, and the font, fetched and encoded (the first document
 * decodes it for the writer, a few milliseconds). The work comes in small pieces, each after a pause the caller gives (a moment without
 * input); once an export has started, the pieces still to come follow without pausing, as the
 * export waits for them. What fails here is left to the export: it loads the code again, or
 * fails with the font failure remembered for the run, as it would have without the warm-up.
 *
 * This module is small: the report code is imported only when the warm-up runs.
 */
import type { Pause } from "./reportFont";

let exportStarted = false;
let startExport: () => void = () => undefined;
const exportStart = new Promise<void>((resolve) => {
  startExport = resolve;
});

/** Tells the warm-up that an export has started: a pause under way ends, and none follows. */
export function reportExportStarted(): void {
  exportStarted = true;
  startExport();
}

/** Loads the chain report's code, the PDF writer and the font, pausing between the pieces. */
export async function warmUpReports(pause: Pause): Promise<void> {
  const step: Pause = () =>
    exportStarted ? Promise.resolve() : Promise.race([pause(), exportStart]);
  try {
    await step();
    await import("./reportInputs");
    await step();
    await import("./chainReport");
    await step();
    const { prepareReportDocument } = await import("./pageModel");
    await step();
    await prepareReportDocument(step);
  } catch (error) {
    // Code that did not load is loaded again by the export, which tells its failure.
    console.warn("The report code could not be loaded ahead of the first export:", error);
  }
}
