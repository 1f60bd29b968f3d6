/**
 * What the first report of a run waits for, prepared once the user shows the intent to make one
 * (the pointer on the export button or the keyboard focus there, the File menu opened) rather
 * than at every start: the report code of the page, and the report thread with the PDF writer
 * and the font it loads. A session that makes no report loads and decodes none of it. What fails
 * here is left to the export: it loads the code again, or fails with the font failure the report
 * thread remembers for the run, as it would have without this.
 *
 * This module is small: the report code is imported only when the intent shows.
 */

let prepared = false;

/** Starts preparing the first report (once a run; later calls do nothing). */
export function prepareReports(): void {
  if (prepared) return;
  prepared = true;
  void Promise.all([
    import("./reportInputs"),
    import("./reportExport"),
    import("./reportThread").then(({ prepareReportThread }) => prepareReportThread()),
  ]).catch((error: unknown) => {
    console.warn("The report code could not be loaded ahead of the first export:", error);
  });
}
