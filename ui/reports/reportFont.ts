/**
 * The reports' font: Noto Sans SC Regular, a TrueType face that covers Latin and Simplified
 * Chinese. It is fetched once per run from the first source that gives it and held as Base64
 * text; a load that found no font is remembered too, so later exports fail at once.
 */
import type { jsPDF } from "jspdf";
import { contentHost } from "../core/config";

/** The failure of every export while no font could be loaded (both locales). */
export const reportFontFailedMessage = "无法加载 PDF 中文字体";

export const reportFontFamily = "NotoSansSC";
export const reportFontFileName = "NotoSansSC-Regular.ttf";

/**
 * Where the font is looked for, in order: the copy embedded in the program, then a public copy
 * of the same file on the maker's content server (a setting through its host name).
 */
export const reportFontSources: readonly string[] = Object.freeze([
  `/fonts/${reportFontFileName}`,
  `https://${contentHost}/fonts/${reportFontFileName}`,
]);

/** A body shorter than this is no font (an error page, a stub). */
const minimumFontBytes = 1024;

let font: Promise<string> | undefined;

/** True when the bytes begin like a TrueType font file. */
function isTrueType(bytes: Uint8Array): boolean {
  const tag = String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]);
  return tag === "\u0000\u0001\u0000\u0000" || tag === "true";
}

/** Standard Base64 of the bytes, built in slices to keep the argument lists short. */
export function toBase64(bytes: Uint8Array): string {
  const slice = 0x8000;
  const parts: string[] = [];
  for (let start = 0; start < bytes.length; start += slice) {
    parts.push(String.fromCharCode(...bytes.subarray(start, start + slice)));
  }
  return btoa(parts.join(""));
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
    return toBase64(bytes);
  }
  throw new Error(reportFontFailedMessage, { cause: lastFailure });
}

/**
 * The font as Base64 text. Concurrent callers share one load; the outcome, a font or the
 * failure "无法加载 PDF 中文字体", stands for the rest of the run.
 */
export function loadReportFont(): Promise<string> {
  font ??= fetchFont(reportFontSources);
  return font;
}

let binaryFont: Promise<string> | undefined;

/**
 * The font as a binary string (one character per byte), decoded from Base64 once per run: the
 * writer takes such a file as it is, where Base64 text would be decoded again for every
 * document.
 */
function loadBinaryFont(): Promise<string> {
  binaryFont ??= loadReportFont().then(
    (base64) => atob(base64),
    (error: unknown) => {
      binaryFont = undefined;
      throw error;
    },
  );
  return binaryFont;
}

/**
 * Stores the font in the document and registers it as `NotoSansSC`, then selects it. Bold text
 * is set in the same regular face, so the one face answers both styles and the document embeds
 * it once: asking for "bold" of this family selects the regular face.
 */
export async function registerReportFont(doc: jsPDF): Promise<void> {
  const file = await loadBinaryFont();
  doc.addFileToVFS(reportFontFileName, file);
  doc.addFont(reportFontFileName, reportFontFamily, "normal");
  const setFont = doc.setFont.bind(doc);
  doc.setFont = (name: string, style?: string, weight?: string | number) =>
    setFont(name, name === reportFontFamily ? "normal" : style, weight);
  doc.setFont(reportFontFamily, "normal");
}
