/**
 * Taking a finished report to the user: its file name, the save dialog and the file write,
 * opening the saved file in the system's viewer, and the one error type both exports fail with
 * (the exports themselves: reportExport.ts).
 *
 * This module is small and loads nothing heavy.
 */
import { browserFiles } from "../core/browserFileSeam";
import { isDesktopHost } from "../core/invoke";
import { openPath, saveFileDialog, writeFile } from "../core/nativeServices";
import type { Locale } from "../core/texts";
import { reportTexts } from "./reportTexts";
import type { ChainReportInput } from "./chainReport";

/** The failure of a report export; its cause is what went wrong. */
export class PdfExportError extends Error {
  constructor(message: string, options?: { cause?: unknown }) {
    super(message, options);
    this.name = "PdfExportError";
  }
}

/**
 * Any failure of an export as a `PdfExportError`: one passes unchanged, an error gives its
 * message, anything else (a refusal text from the host) the locale's fixed failure text.
 */
export function toPdfExportError(failure: unknown, fallbackMessage: string): PdfExportError {
  if (failure instanceof PdfExportError) return failure;
  const message = failure instanceof Error ? failure.message : fallbackMessage;
  return new PdfExportError(message, { cause: failure });
}

const unsafeFileNameCharacters = /[<>:"/\\|?*]/g;

/** The text with each character that file names cannot hold replaced by "_". */
export function safeFileNamePart(text: string): string {
  return text.replace(unsafeFileNameCharacters, "_");
}

/** The project part of a report's file name: the trimmed name, or the untitled-project text. */
export function projectFileNamePart(projectName: string, locale: Locale): string {
  const trimmed = projectName.trim();
  return safeFileNamePart(trimmed === "" ? reportTexts(locale).unnamedProject : trimmed);
}

/** "<project>_<interface id>_<suffix>.pdf"; an empty interface id gives "chain". */
export function chainPdfFileName(input: ChainReportInput): string {
  const id = input.header.interfaceId === "" ? "chain" : input.header.interfaceId;
  const suffix = reportTexts(input.locale).chainPdfFilenameSuffix;
  return `${projectFileNamePart(input.projectName, input.locale)}_${safeFileNamePart(id)}_${suffix}.pdf`;
}

/** The export time as printed: the platform's default numeric date and time of the locale. */
export function exportTimestamp(locale: Locale, date: Date = new Date()): string {
  return date.toLocaleString(locale);
}

/** Opens the saved file in the system's default program; a failure is only logged. */
export async function openSavedPdf(path: string): Promise<void> {
  try {
    if (isDesktopHost()) await openPath(path);
    else window.open(path, "_blank", "noopener");
  } catch (error) {
    console.warn("PDF saved but could not be opened automatically:", error);
  }
}

/**
 * Asks for a path (filter "PDF"), writes the bytes there and opens the file. A cancelled
 * dialog writes and opens nothing. Without the desktop host the bytes are downloaded and
 * shown in a new tab instead.
 */
export async function savePdf(bytes: Uint8Array, fileName: string, title: string): Promise<void> {
  if (!isDesktopHost()) {
    void openSavedPdf(browserFiles().download(bytes, "application/pdf", fileName));
    return;
  }
  const path = await saveFileDialog({
    title,
    defaultPath: fileName,
    filters: [{ name: "PDF", extensions: ["pdf"] }],
  });
  if (path === null) return;
  await writeFile(path, bytes);
  await openSavedPdf(path);
}
