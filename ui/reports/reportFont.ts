/**
 * The reports' font: Noto Sans SC Regular, a TrueType face that covers Latin and Simplified
 * Chinese. It is fetched once per run from the first source that gives it and held as Base64
 * text; a load that found no font is remembered too, so later exports fail at once. The load
 * may be made ahead of the first export, in idle time (`prepareReportFont`).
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

/** Waits for a moment to go on with a load made ahead of time (the page's other work comes first). */
export type Pause = () => Promise<void>;

/** How long a load made ahead of time works before it pauses, in milliseconds. */
const pieceBudgetMs = 8;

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

/** `toBase64`, pausing whenever it has worked for a few milliseconds. */
async function toBase64Pausing(bytes: Uint8Array, pause: Pause): Promise<string> {
  const parts: string[] = [];
  let since = performance.now();
  for (let start = 0; start < bytes.length; start += base64Slice) {
    parts.push(base64Of(bytes, start));
    if (performance.now() - since >= pieceBudgetMs) {
      await pause();
      since = performance.now();
    }
  }
  return parts.join("");
}

async function fetchFont(sources: readonly string[], pause?: Pause): Promise<string> {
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
    return pause === undefined ? toBase64(bytes) : toBase64Pausing(bytes, pause);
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
 * Loads the font ahead of the first export, pausing between the pieces of its encoding; the
 * first document decodes it for the writer (a few milliseconds), so that until a report is
 * made the run holds the font once. Never fails: a load that found no font is remembered as
 * any load is, and the exports fail with it when they ask for the font.
 */
export async function prepareReportFont(pause: Pause): Promise<void> {
  font ??= fetchFont(reportFontSources, pause);
  await font.catch(() => undefined);
}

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
