/**
 * The page model both PDF reports share: A4 portrait in millimetres, margins, text sizes,
 * rules, the key/value grid, the table style, the page-break rule and the footer.
 *
 * The PDF writer and its table component are loaded only when a report is built (they are
 * large); this module refers to them by type alone.
 */
import type { jsPDF } from "jspdf";
import type { CellHookData, UserOptions } from "jspdf-autotable";
import { productTitle } from "../core/identity";
import type { LabelValuePair, RgbColor } from "./reportFormat";
import {
  fallbackFontFamily,
  prepareReportFont,
  registerReportFont,
  reportFontFamily,
} from "./reportFont";

export const pageHeight = 297;
export const marginX = 18;
export const contentWidth = 174;
export const contentRight = marginX + contentWidth;
/** The first y on a page opened by the page-break rule. */
export const pageTop = 18;
/** The last y content may reach: the page height less the top margin and the footer's reserve. */
export const contentEnd = pageHeight - 18 - 12;

export const fontSizes = Object.freeze({
  title: 16,
  section: 11,
  subHeading: 9.5,
  body: 9,
  small: 8,
});

const lineHeightFactor = 1.15;
const millimetresPerPoint = 25.4 / 72;

/** Height of one line of wrapped text at a font size in points, in millimetres. */
export function lineHeight(fontSize: number): number {
  return fontSize * lineHeightFactor * millimetresPerPoint;
}

export const black: RgbColor = [0, 0, 0];
const ruleWidth = 0.25;

interface PdfKit {
  readonly jsPDF: typeof jsPDF;
  readonly autoTable: (doc: jsPDF, options: UserOptions) => void;
}

let kitLoad: Promise<PdfKit> | undefined;
let kit: PdfKit | undefined;

/** Loads the PDF writer and its table component (once; a failed load is tried again later). */
function loadPdfKit(): Promise<PdfKit> {
  kitLoad ??= Promise.all([import("jspdf"), import("jspdf-autotable")]).then(
    ([writer, tables]) => {
      installFlateImages(writer.jsPDF);
      kit = { jsPDF: writer.jsPDF, autoTable: tables.autoTable };
      return kit;
    },
    (error: unknown) => {
      kitLoad = undefined;
      throw error;
    },
  );
  return kitLoad;
}

/**
 * Loads what the first document waits for ahead of it, side by side: the PDF writer, its table
 * component and the report font (`prepareReportFont`). Never fails: a writer that did not load
 * is loaded again by the next document, a font that did not load fails it.
 */
export async function prepareReportDocument(): Promise<void> {
  await Promise.all([loadPdfKit().catch(() => undefined), prepareReportFont()]);
}

/** A new A4 portrait document in millimetres with the report font registered and selected. */
export async function createReportDocument(): Promise<jsPDF> {
  const { jsPDF: Writer } = await loadPdfKit();
  const doc = new Writer({
    orientation: "portrait",
    unit: "mm",
    format: "a4",
    putOnlyUsedFonts: true,
  });
  doc.setLineHeightFactor(lineHeightFactor);
  await registerReportFont(doc);
  tagEmbeddedSubsets(doc);
  return doc;
}

/**
 * The writer embeds only the glyphs a document uses, but names the embedded fonts without the
 * subset tag that marks such a font in PDF. While the document is written out, each embedded
 * face carries a tag made from its glyph set ("ABCDEF+NotoSansSC").
 */
function tagEmbeddedSubsets(doc: jsPDF): void {
  const internal = doc.internal as unknown as {
    getFont(family: string, style: string): EmbeddedFace;
    events: { subscribe(topic: string, handler: () => void): void };
  };
  [reportFontFamily, fallbackFontFamily].forEach((family, index) => {
    const face = internal.getFont(family, "normal");
    internal.events.subscribe("postPutPages", () => {
      face.fontName = `${subsetTag(face.metadata?.glyIdsUsed ?? [], index)}+${family}`;
    });
    internal.events.subscribe("postPutResources", () => {
      face.fontName = family;
    });
  });
}

interface EmbeddedFace {
  fontName: string;
  metadata?: { glyIdsUsed?: number[] };
}

/** Six capital letters derived from a glyph set (and the face's index). */
function subsetTag(glyphs: readonly number[], salt: number): string {
  let hash = 2166136261 ^ salt;
  for (const glyph of glyphs) hash = Math.imul(hash ^ glyph, 16777619);
  let tag = "";
  for (let i = 0; i < 6; i += 1) {
    tag += String.fromCharCode(65 + ((hash >>> 0) % 26));
    hash = Math.imul(hash ^ (hash >>> 13), 16777619);
  }
  return tag;
}

/** RGB pixels, 8 bits a channel, row after row, already compressed as a zlib (Flate) stream. */
export interface FlatePixels {
  readonly data: Uint8Array;
  readonly width: number;
  readonly height: number;
}

const flateImageFormat = "FLATE_RGB";
const pendingFlateImages = new WeakMap<Uint8Array, FlatePixels>();

/** A binary string (one character per byte) of the bytes, built in slices. */
function binaryString(bytes: Uint8Array): string {
  const slice = 0x8000;
  let text = "";
  for (let start = 0; start < bytes.length; start += slice) {
    text += String.fromCharCode(...bytes.subarray(start, start + slice));
  }
  return text;
}

/**
 * Teaches the writer an image kind of its own: pixels that are compressed already go into the
 * document as they are, marked as Flate data, with nothing decoded or compressed again.
 */
function installFlateImages(writer: typeof jsPDF): void {
  const api = writer.API as unknown as Record<string, unknown>;
  if (typeof api[`process${flateImageFormat}`] === "function") return;
  api[`process${flateImageFormat}`] = (data: Uint8Array, index: number, alias: string) => {
    const pixels = pendingFlateImages.get(data);
    if (pixels === undefined) throw new Error("unknown compressed image");
    return {
      data: binaryString(pixels.data),
      index,
      alias,
      colorSpace: "DeviceRGB",
      bitsPerComponent: 8,
      width: pixels.width,
      height: pixels.height,
      filter: "FlateDecode",
    };
  };
}

/** Places compressed pixels as an image of `width` × `height` mm at (x, y). */
export function addFlateImage(
  doc: jsPDF,
  pixels: FlatePixels,
  x: number,
  y: number,
  width: number,
  height: number,
): void {
  pendingFlateImages.set(pixels.data, pixels);
  doc.addImage(pixels.data, flateImageFormat, x, y, width, height);
}

/** Draws a table with the table component (the document must come from `createReportDocument`). */
export function drawTable(doc: jsPDF, options: UserOptions): number {
  if (kit === undefined) throw new Error("the PDF writer is not loaded");
  kit.autoTable(doc, options);
  const table = (doc as unknown as { lastAutoTable?: { finalY?: number } }).lastAutoTable;
  return table?.finalY ?? (typeof options.startY === "number" ? options.startY : pageTop);
}

export function setTextStyle(
  doc: jsPDF,
  size: number,
  style: "normal" | "bold" = "normal",
  color: RgbColor = black,
): void {
  doc.setFont(reportFontFamily, style);
  doc.setFontSize(size);
  doc.setTextColor(color[0], color[1], color[2]);
}

/**
 * The page-break rule: when `height` does not fit between `y` and the content end, a new page
 * is opened and its first y (18) returned; otherwise `y` itself.
 */
export function ensureSpace(doc: Pick<jsPDF, "addPage">, y: number, height: number): number {
  if (y + height > contentEnd) {
    doc.addPage();
    return pageTop;
  }
  return y;
}

/** A black rule across the content width. */
export function drawRule(doc: jsPDF, y: number): void {
  doc.setDrawColor(0, 0, 0);
  doc.setLineWidth(ruleWidth);
  doc.line(marginX, y, contentRight, y);
}

/** "number title" in 11 pt bold; returns the y below it. */
export function drawSectionHeading(doc: jsPDF, number: number, title: string, y: number): number {
  setTextStyle(doc, fontSizes.section, "bold");
  doc.text(`${number} ${title}`, marginX, y);
  return y + 4;
}

/** A 9.5 pt bold sub-heading; returns the y below it. */
export function drawSubHeading(doc: jsPDF, text: string, y: number): number {
  setTextStyle(doc, fontSizes.subHeading, "bold");
  doc.text(text, marginX, y);
  return y + 3.5;
}

/** The full-width colon that follows every label. */
export const labelColon = "\uff1a";

/**
 * The text as it fits in `width` (current font and size): unchanged when it fits, otherwise cut
 * and ended with "…".
 */
export function shortenToWidth(doc: jsPDF, text: string, width: number): string {
  if (doc.getTextWidth(text) <= width) return text;
  const characters = Array.from(text);
  let low = 0;
  let high = characters.length;
  while (low < high) {
    const middle = Math.ceil((low + high) / 2);
    const candidate = `${characters.slice(0, middle).join("").trimEnd()}\u2026`;
    if (doc.getTextWidth(candidate) <= width) low = middle;
    else high = middle - 1;
  }
  return `${characters.slice(0, low).join("").trimEnd()}\u2026`;
}

/** Blanks a line may break at: white space other than the no-break space. */
const blanks = /[^\S\u00a0]+/;

/**
 * The width of the widest run of the text between blanks, a run of Chinese characters counting
 * as one word: unlike `widestUnbreakablePiece`, it does not split where `wrapText` breaks a word.
 */
export function widestBetweenBlanks(doc: Pick<jsPDF, "getTextWidth">, text: string): number {
  return Math.max(0, ...text.split(blanks).map((word) => doc.getTextWidth(word)));
}

const chinese = "\\u2e80-\\u9fff\\uff00-\\uffef";
/** Punctuation that never starts a line, and punctuation that never ends one. */
const closing = "，。、；：？！）》」』】〕…";
const opening = "（《「『【〔";
/**
 * Where a word may break: after a hyphen that joins two parts of it, that is one between a
 * Latin letter or a digit and something other than a hyphen (a part code's "HOUSING-LEFT-…"),
 * but never after a minus sign, which stays with its figure: one after anything else
 * ("+0.022/-0.012", "(-3", "下偏差-0.012") or after the e of an exponent ("1e-4"); and on
 * either side of a Chinese character, except before closing and after opening punctuation.
 */
const wordBreaks = new RegExp(
  `(?<=[\\p{L}\\p{N}]-)(?<![${chinese}]-)(?=[^-])(?!(?<=[\\d.][eE]-)\\d)` +
    `|(?<=[${chinese}])(?<![${opening}])(?![${closing}])` +
    `|(?=[${chinese}])(?![${closing}])(?<![${opening}])`,
  "u",
);

/**
 * The width of the widest piece of the text that `wrapText` keeps whole (current font and size):
 * split at blanks and also where `wordBreaks` allows, unlike `widestBetweenBlanks`.
 */
export function widestUnbreakablePiece(doc: Pick<jsPDF, "getTextWidth">, text: string): number {
  const pieces = text.split(blanks).flatMap((word) => word.split(wordBreaks));
  return Math.max(0, ...pieces.map((piece) => doc.getTextWidth(piece)));
}

/**
 * The text in lines no wider than `width` (current font and size). Its own line breaks are
 * kept; lines break at blanks and where `wordBreaks` allows, and only a piece wider than the
 * whole width is broken between characters, starting on a line of its own.
 */
export function wrapText(
  doc: Pick<jsPDF, "getTextWidth">,
  text: string | readonly string[],
  width: number,
): string[] {
  const lines: string[] = [];
  const paragraphs = typeof text === "string" ? [text] : text;
  for (const paragraph of paragraphs.flatMap((each) => each.split(/\r\n|\r|\n/))) {
    let line = "";
    for (const word of paragraph.split(blanks).filter((each) => each !== "")) {
      word.split(wordBreaks).forEach((piece, index) => {
        const joined = line === "" ? piece : `${line}${index === 0 ? " " : ""}${piece}`;
        if (doc.getTextWidth(joined) <= width) {
          line = joined;
          return;
        }
        if (line !== "") lines.push(line);
        line = "";
        // Character by character; the hyphen that ends the piece stays with the one before it,
        // and a minus within it (a sign, which no line ends on) with the one after it.
        const units: string[] = [];
        for (const unit of Array.from(piece)) {
          const previous = units.at(-1);
          if (previous?.endsWith("-")) units[units.length - 1] = previous + unit;
          else units.push(unit);
        }
        if (units.length > 1 && units[units.length - 1] === "-") {
          units.splice(-2, 2, units.slice(-2).join(""));
        }
        for (const unit of units) {
          const longer = line + unit;
          if (line !== "" && doc.getTextWidth(longer) > width) {
            lines.push(line);
            line = unit;
          } else line = longer;
        }
      });
    }
    lines.push(line);
  }
  return lines;
}

const tableCellPadding = { top: 2.2, bottom: 2.2, left: 2.5, right: 2.5 };

/**
 * The room a grid column's texts leave before the next column, as a table cell leaves between
 * its text and its edge, so that a value wrapped beside its label never reads on into the next
 * label ("Gasket Compression" before "Gasket Nominal Thickness"): a value that would come
 * closer goes below its label.
 */
const gridColumnGap = tableCellPadding.right;

/**
 * Labelled values in columns: `pairsPerLine` pairs to a line (or the counts of `lineCounts`,
 * line by line). A value stands beside its label, wrapped within the column; a value with a
 * word that would not fit there goes below the label, across the column, and a label wider
 * than its column wraps at its blanks. Both wrap as `wrapText` does (codes after hyphens).
 * Returns the y below the grid plus `trailingGap`.
 */
export function drawKeyValueGrid(
  doc: jsPDF,
  pairs: readonly LabelValuePair[],
  y: number,
  pairsPerLine = 4,
  trailingGap = 6,
  lineCounts?: readonly number[],
): number {
  const step = lineHeight(fontSizes.body);
  const gap = 0.5 + gridColumnGap;
  let baseline = y + 2.5;
  let index = 0;
  for (let line = 0; index < pairs.length; line += 1) {
    const columns = lineCounts?.[line] ?? pairsPerLine;
    const columnWidth = contentWidth / columns;
    const usable = columnWidth - gap;
    let tallest = 1;
    pairs.slice(index, index + columns).forEach(([label, value], k) => {
      const x = marginX + k * columnWidth;
      const labelText = `${label}${labelColon}`;
      setTextStyle(doc, fontSizes.body, "bold");
      const labelWidth = doc.getTextWidth(labelText);
      const labelLines = wrapText(doc, labelText, usable);
      doc.text(labelLines, x, baseline);
      setTextStyle(doc, fontSizes.body, "normal");
      const shown = value.trim() === "" ? "\u2014" : value.trim();
      const beside = usable - labelWidth;
      let lines: string[];
      let used: number;
      if (labelLines.length === 1 && widestUnbreakablePiece(doc, shown) <= beside) {
        lines = wrapText(doc, shown, beside);
        doc.text(lines, x + labelWidth + 0.5, baseline);
        used = lines.length;
      } else {
        lines = wrapText(doc, shown, usable);
        doc.text(lines, x, baseline + labelLines.length * step);
        used = labelLines.length + lines.length;
      }
      tallest = Math.max(tallest, used);
    });
    index += columns;
    baseline += 4 * tallest + 1.5;
  }
  return baseline + trailingGap;
}

/**
 * The settings of every report table: plain, 9 pt black text in the report font, wrapped by
 * `wrapText`, cells aligned left and top, head cells bold between two rules, and a rule under
 * the cells of the last body row (or, with `lastEntryStart`, under the last entry, including
 * the cells that span its lines). The table component's own 40 pt page margins keep it off the footer.
 */
export function reportTableStyle(
  doc: jsPDF,
  options: {
    startY: number;
    bodyRows: number;
    lastEntryStart?: number;
    /** Adjusts a cell's style after the table's own rules (a red verdict, say). */
    adjustCell?: (data: CellHookData) => void;
  },
): UserOptions {
  const lastRow = options.bodyRows - 1;
  const entryStart = options.lastEntryStart ?? lastRow;
  return {
    theme: "plain",
    startY: options.startY,
    // A row is never split over two pages: it moves to the next page whole.
    rowPageBreak: "avoid",
    margin: { left: marginX, right: marginX },
    styles: {
      font: reportFontFamily,
      fontStyle: "normal",
      fontSize: fontSizes.body,
      textColor: black as [number, number, number],
      cellPadding: tableCellPadding,
      // Every cell wraps as `wrapText` does: part codes after their hyphens, Chinese text
      // between characters, a word broken only when it alone is wider than its column.
      overflow: (text, width) => wrapText(doc, text, width),
      halign: "left",
      valign: "top",
      lineColor: black as [number, number, number],
      lineWidth: 0,
    },
    headStyles: {
      fontStyle: "bold",
      lineWidth: { top: ruleWidth, bottom: ruleWidth, left: 0, right: 0 },
    },
    didParseCell: (data: CellHookData) => {
      if (data.section !== "body") {
        options.adjustCell?.(data);
        return;
      }
      const reachesLastRow = data.row.index + data.cell.rowSpan - 1 >= lastRow;
      if (data.row.index >= entryStart && reachesLastRow) {
        data.cell.styles.lineWidth = { top: 0, bottom: ruleWidth, left: 0, right: 0 };
      }
      options.adjustCell?.(data);
    },
  };
}

/** The rule and the line with the product title and the export time, on every page. */
export function drawFooter(doc: jsPDF, exportedAt: string): void {
  const pages = doc.getNumberOfPages();
  for (let page = 1; page <= pages; page += 1) {
    doc.setPage(page);
    drawRule(doc, 284);
    setTextStyle(doc, fontSizes.small, "normal");
    doc.text(productTitle, marginX, 287);
    doc.text(exportedAt, contentRight, 287, { align: "right" });
  }
}

/** The document's bytes. */
export function documentBytes(doc: jsPDF): Uint8Array {
  return new Uint8Array(doc.output("arraybuffer"));
}
