/**
 * The reports' fonts: Noto Sans SC Regular, a TrueType face that covers Latin and Simplified
 * Chinese, and DejaVu Sans, cut down to the signs users type that the first lacks (⌀, ⏥) and
 * the replacement mark. They are fetched once per run, each from the first source that gives
 * it, and held as the PDF writer takes a file, a binary string (one character per byte, no
 * bigger than the file); a load that found no font is remembered too, so later exports fail at
 * once. The load may be made ahead of the first export (`prepareReportFont`).
 */
import type { jsPDF } from "jspdf";
import { contentHost } from "../core/config";
import { installFontRuns } from "./fontRuns";

/** The failure of every export while no font could be loaded (both locales). */
export const reportFontFailedMessage = "无法加载 PDF 中文字体";

export const reportFontFamily = "NotoSansSC";
export const reportFontFileName = "NotoSansSC-Regular.ttf";
/** The font the reports draw a character from when the report font has no glyph for it. */
export const fallbackFontFamily = "DejaVuSans";
export const fallbackFontFileName = "DejaVuSans.ttf";

/**
 * Where a font file is looked for, in order: the copy embedded in the program, then a public
 * copy of the same file on the maker's content server (a setting through its host name).
 */
const fontSources = (fileName: string): readonly string[] =>
  Object.freeze([`/fonts/${fileName}`, `https://${contentHost}/fonts/${fileName}`]);

export const reportFontSources = fontSources(reportFontFileName);
export const fallbackFontSources = fontSources(fallbackFontFileName);

/** A body shorter than this is no font (an error page, a stub). */
const minimumFontBytes = 1024;

/** Both font files as binary strings. */
export interface ReportFonts {
  readonly main: string;
  readonly fallback: string;
}

/** The font files, or the failure of the run's load. */
let fonts: Promise<ReportFonts> | undefined;

/** True when the bytes begin like a TrueType font file. */
function isTrueType(bytes: Uint8Array): boolean {
  const tag = String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]);
  return tag === "\u0000\u0001\u0000\u0000" || tag === "true";
}

/**
 * Bytes encoded per slice: short argument lists, and a multiple of 3, so that each slice's
 * Base64 ends on a whole group of four characters and the slices' texts join into the whole's.
 */
const base64Slice = 0x6000;

function base64Of(bytes: Uint8Array, start: number): string {
  return btoa(String.fromCharCode(...bytes.subarray(start, start + base64Slice)));
}

/** Standard Base64 of the bytes, built in slices to keep the argument lists short. */
export function toBase64(bytes: Uint8Array): string {
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += base64Slice) {
    parts.push(base64Of(bytes, start));
  }
  return parts.join("");
}

/** A binary string (one character per byte) of the bytes, made by the web view's own reader. */
function binaryString(bytes: Uint8Array): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result as string);
    reader.onerror = () => reject(reader.error);
    reader.readAsBinaryString(new Blob([bytes as Uint8Array<ArrayBuffer>]));
  });
}

async function fetchFont(sources: readonly string[]): Promise<string> {
  let lastFailure: unknown;
  for (const source of sources) {
    let bytes: Uint8Array;
    try {
      const response = await fetch(source);
      if (!response.ok) {
        lastFailure = new Error(`${source}: HTTP ${response.status}`);
        continue;
      }
      bytes = new Uint8Array(await response.arrayBuffer());
    } catch (error) {
      lastFailure = error;
      continue;
    }
    // The host answers a path it does not hold with the page itself, so a success status with
    // a long body is not yet a font: only a TrueType file counts.
    if (bytes.length < minimumFontBytes || !isTrueType(bytes)) {
      lastFailure = new Error(`${source}: not a TrueType font (${bytes.length} bytes)`);
      continue;
    }
    try {
      return await binaryString(bytes);
    } catch (error) {
      lastFailure = error;
    }
  }
  throw new Error(reportFontFailedMessage, { cause: lastFailure });
}

async function fetchFonts(): Promise<ReportFonts> {
  const [main, fallback] = await Promise.all([
    fetchFont(reportFontSources),
    fetchFont(fallbackFontSources),
  ]);
  return { main, fallback };
}

/**
 * Both font files, loaded side by side. Concurrent callers share one load; the outcome, the
 * fonts or the failure "无法加载 PDF 中文字体" (either font missing), stands for the rest of
 * the run.
 */
export function loadReportFont(): Promise<ReportFonts> {
  fonts ??= fetchFonts();
  return fonts;
}

/**
 * Loads the font ahead of the first export. Never fails: a load that found no font is
 * remembered as any load is, and the exports fail with it when they ask for the font.
 */
export async function prepareReportFont(): Promise<void> {
  await loadReportFont().catch(() => undefined);
}

/**
 * Stores both fonts in the document, registers them as `NotoSansSC` and `DejaVuSans` and
 * selects the first; the document then sets each character in the first of the two that has
 * it (`installFontRuns`). Bold text is set in the same regular faces, so each face answers both
 * styles and the document embeds it once (and the second only when a text needs it): asking
 * for "bold" of these families selects the regular face.
 */
export async function registerReportFont(doc: jsPDF): Promise<void> {
  const files = await loadReportFont();
  const faces: [string, string, string][] = [
    [reportFontFileName, reportFontFamily, files.main],
    [fallbackFontFileName, fallbackFontFamily, files.fallback],
  ];
  for (const [fileName, family, file] of faces) {
    doc.addFileToVFS(fileName, file);
    doc.addFont(fileName, family, "normal");
  }
  const families = faces.map(([, family]) => family);
  const setFont = doc.setFont.bind(doc);
  doc.setFont = (name: string, style?: string, weight?: string | number) =>
    setFont(name, families.includes(name) ? "normal" : style, weight);
  doc.setFont(reportFontFamily, "normal");
  installFontRuns(doc, families);
}
