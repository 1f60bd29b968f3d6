/**
 * The two report exports: the document is built in the report thread (reportThread.ts) from the
 * input gathered on the page, then saved through the save dialog and opened (exportPdf.ts).
 * Every failure ends as a `PdfExportError`; a cancelled dialog is no failure.
 */
import type { ChainReportInput } from "./chainReport";
import { chainPdfFileName, savePdf, toPdfExportError } from "./exportPdf";
import { projectPdfFileName, type ProjectReportInput } from "./projectReport";
import type { ReportRequest } from "./reportBuild";
import { reportBytes } from "./reportThread";
import { reportTexts } from "./reportTexts";

/** Builds the report, saves it under `fileName` and opens it; `failed` tells a refusal. */
async function exportReport(
  request: ReportRequest,
  fileName: string,
  dialogTitle: string,
  failed: string,
): Promise<void> {
  try {
    await savePdf(await reportBytes(request), fileName, dialogTitle);
  } catch (failure) {
    throw toPdfExportError(failure, failed);
  }
}

/** Builds the chain report, saves it through the save dialog and opens it. */
export function exportChainPdf(input: ChainReportInput): Promise<void> {
  const texts = reportTexts(input.locale);
  const fileName = chainPdfFileName(input);
  return exportReport(
    { kind: "chain", input },
    fileName,
    texts.exportPdfDialogTitle,
    texts.exportPdfFailed,
  );
}

/** Builds the project report, saves it through the save dialog and opens it. */
export function exportProjectPdf(input: ProjectReportInput): Promise<void> {
  const texts = reportTexts(input.locale);
  const title = texts.exportProjectPdfDialogTitle;
  const fileName = projectPdfFileName(input);
  return exportReport({ kind: "project", input }, fileName, title, texts.exportProjectPdfFailed);
}
