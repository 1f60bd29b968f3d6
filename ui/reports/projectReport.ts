/**
 * The project report: every chain of a project in one A4 document. A header with the project
 * and the number of chains, the summary table, then one group of pages per chain with the
 * chain report's sections, numbered from 1 for each; the footer on every page.
 */
import type { jsPDF } from "jspdf";
import type { Styles } from "jspdf-autotable";
import type { Locale } from "../core/texts";
import {
  projectSummaryBody,
  projectSummaryColumnStyles,
  projectSummaryColumns,
  projectSummaryHead,
  type ProjectSummaryRow,
} from "../drawing/projectSummary";
import {
  contentTop,
  drawChainBody,
  drawDocumentHeader,
  type ChainReportInput,
} from "./chainReport";
import { projectFileNamePart } from "./exportPdf";
import {
  contentWidth,
  createReportDocument,
  drawFooter,
  drawRule,
  drawSectionHeading,
  drawTable,
  fontSizes,
  labelColon,
  widestUnbreakablePiece,
  marginX,
  reportTableStyle,
  setTextStyle,
  shortenToWidth,
  wrapText,
} from "./pageModel";
import { isNok, nokColor, projectDisplayName } from "./reportFormat";
import { reportTexts } from "./reportTexts";

export interface ProjectReportInput {
  /** The project's name as stored (may be blank). */
  readonly projectName: string;
  /** The export time, already formatted; one for the whole report. */
  readonly exportedAt: string;
  /** One per chain, in project order. */
  readonly summaryRows: readonly ProjectSummaryRow[];
  /** One per chain, in project order. */
  readonly chains: readonly ChainReportInput[];
  readonly locale: Locale;
}

/** Title, project, chain count and export time, and a rule; returns 47. */
export function drawProjectHeader(doc: jsPDF, input: ProjectReportInput): number {
  const texts = reportTexts(input.locale);
  drawDocumentHeader(
    doc,
    texts.projectReportTitle,
    {
      lead: `${texts.project}${labelColon}`,
      name: projectDisplayName(input.projectName, input.locale),
      tail: ` \u00b7 ${input.chains.length} ${texts.chainCount}`,
    },
    `${texts.exported}${labelColon}${input.exportedAt}`,
  );
  return contentTop;
}

const summaryPadding = { top: 2.2, bottom: 2.2, left: 2, right: 2 };

/** The summary table with "NOK" in red; returns the y below it + 6. */
export function drawSummaryTable(
  doc: jsPDF,
  rows: readonly ProjectSummaryRow[],
  locale: Locale,
  y: number,
): number {
  const head = projectSummaryHead(locale);
  const body = projectSummaryBody(rows, locale);
  const columns = projectSummaryColumns(locale);
  const outcomeColumn = columns.findIndex(({ key }) => key === "outcome");
  const labelColumn = columns.findIndex(({ key }) => key === "chainLabel");
  const layout = summaryLayout(doc, head, body, projectSummaryColumnStyles());
  const labelWidth = layout.styles[labelColumn]?.cellWidth;
  const labelRoom =
    typeof labelWidth === "number" ? labelWidth - 2 * layout.sidePadding - 0.5 : undefined;
  const labelCells = body.map((line) =>
    labelRoom === undefined
      ? undefined
      : wholeWordLines(doc, line[labelColumn] ?? "", labelRoom, layout.bodySize),
  );
  const style = reportTableStyle(doc, {
    startY: y,
    bodyRows: body.length,
    adjustCell: (data) => {
      if (data.section === "head") data.cell.styles.fontSize = layout.headSize;
      if (data.section === "body" && data.column.index === labelColumn) {
        const cell = labelCells[data.row.index];
        if (cell !== undefined) {
          data.cell.styles.fontSize = cell.size;
          if (cell.lines !== undefined) data.cell.text = cell.lines;
        }
      }
      const failed = data.column.index === outcomeColumn && isNok(data.cell.raw);
      if (data.section === "body" && failed) {
        data.cell.styles.textColor = [...nokColor] as [number, number, number];
      }
    },
  });
  const end = drawTable(doc, {
    ...style,
    styles: {
      ...style.styles,
      fontSize: layout.bodySize,
      cellPadding: { ...summaryPadding, left: layout.sidePadding, right: layout.sidePadding },
    },
    tableWidth: contentWidth,
    head: [head],
    body,
    columnStyles: layout.styles,
  });
  return end + 6;
}

/** The smallest text the summary shrinks to so as to keep its words and figures whole. */
const smallestSummarySize = 6.5;

/**
 * A chain label whose longest word (a code's piece up to a hyphen) is wider than `width` (mm):
 * the size at which that word fits (in quarter points, at most `size`, not below the smallest
 * summary size), and where it is too wide even so, its lines: the words whole, and a word
 * wider than the column on lines of its own, broken there only. Lines undefined: the table's
 * own wrapping holds.
 */
export function wholeWordLines(
  doc: jsPDF,
  text: string,
  width: number,
  size: number,
): { size: number; lines?: string[] } {
  setTextStyle(doc, size, "normal");
  const word = widestUnbreakablePiece(doc, text);
  if (word <= width) return { size };
  const fitting = Math.max(smallestSummarySize, Math.floor(((size * width) / word) * 4) / 4);
  setTextStyle(doc, fitting, "normal");
  if (widestUnbreakablePiece(doc, text) <= width) return { size: fitting };
  return { size: fitting, lines: wrapText(doc, text, width) };
}

interface SummaryLayout {
  readonly headSize: number;
  readonly bodySize: number;
  readonly sidePadding: number;
  readonly styles: Record<number, Partial<Styles>>;
}

/** The sizes tried in turn: the head text shrinks first, then the body text, then the padding. */
function summaryCandidates(): { head: number; body: number; side: number }[] {
  const candidates: { head: number; body: number; side: number }[] = [];
  for (let head = fontSizes.body; head >= smallestSummarySize; head -= 0.25) {
    candidates.push({ head, body: fontSizes.body, side: summaryPadding.left });
  }
  for (let body = fontSizes.body - 0.25; body >= smallestSummarySize; body -= 0.25) {
    candidates.push({ head: smallestSummarySize, body, side: summaryPadding.left });
  }
  candidates.push({ head: smallestSummarySize, body: smallestSummarySize, side: 1 });
  return candidates;
}

/**
 * Widths for the twelve summary columns and the sizes of their text. The chain label keeps its
 * fixed width; every other column gets what its widest figure (centred columns) or its longest
 * word (the description) needs, and what its head's longest word needs. The first sizes (see
 * `summaryCandidates`) at which all of that fits in the 174 mm are taken; the room left goes to
 * the description, then evenly to the rest. Only when nothing fits are words broken.
 */
export function summaryLayout(
  doc: jsPDF,
  head: readonly string[],
  body: readonly string[][],
  styles: ReturnType<typeof projectSummaryColumnStyles>,
): SummaryLayout {
  const column = (index: number) => body.map((line) => line[index] ?? "");
  const sized = head
    .map((_, index) => index)
    .filter((index) => styles[index]?.cellWidth === undefined);
  const fixed = Object.values(styles).reduce((sum, style) => sum + (style.cellWidth ?? 0), 0);
  const room = contentWidth - fixed;
  const total = (widths: Map<number, number>) => [...widths.values()].reduce((a, b) => a + b, 0);
  const needFor = (headSize: number, bodySize: number, side: number) => {
    const padding = 2 * side + 0.5;
    const need = new Map<number, number>();
    const whole = new Map<number, number>();
    setTextStyle(doc, bodySize, "normal");
    for (const index of sized) {
      const texts = column(index);
      const widest = Math.max(0, ...texts.map((text) => doc.getTextWidth(text))) + padding;
      const centred = styles[index]?.halign === "center";
      whole.set(index, widest);
      // A description column holds at least four characters a line (or its whole text).
      const fewest = Math.min(widest, 4 * doc.getTextWidth("\u56db") + padding);
      const words =
        Math.max(0, ...texts.map((text) => widestUnbreakablePiece(doc, text))) + padding;
      need.set(index, centred ? widest : Math.max(words, fewest));
    }
    setTextStyle(doc, headSize, "bold");
    for (const index of sized) {
      // A head word stays whole, Chinese ones too ("轴向" is not split in two).
      const headWord = Math.max(...head[index].split(/\s+/).map((word) => doc.getTextWidth(word)));
      need.set(index, Math.max(need.get(index) ?? 0, headWord + padding));
    }
    return { need, whole };
  };
  const candidates = summaryCandidates();
  let chosen = candidates[candidates.length - 1];
  let sizes = needFor(chosen.head, chosen.body, chosen.side);
  for (const candidate of candidates) {
    const attempt = needFor(candidate.head, candidate.body, candidate.side);
    if (total(attempt.need) <= room) {
      chosen = candidate;
      sizes = attempt;
      break;
    }
  }
  const widths = new Map(sizes.need);
  let left = room - total(widths);
  if (left < 0) {
    // Too narrow even so: every column gives way in proportion to what it asked for.
    const scale = room / total(sizes.need);
    for (const [index, width] of sizes.need) widths.set(index, width * scale);
    left = 0;
  }
  const description = sized.find((index) => styles[index]?.halign !== "center");
  if (description !== undefined) {
    const current = widths.get(description) ?? 0;
    const extra = Math.min(left, Math.max(0, (sizes.whole.get(description) ?? 0) - current));
    widths.set(description, current + extra);
    left -= extra;
  }
  for (const index of sized) widths.set(index, (widths.get(index) ?? 0) + left / sized.length);
  const result: Record<number, Partial<Styles>> = {};
  for (const [key, style] of Object.entries(styles)) {
    const index = Number(key);
    result[index] = { ...style, cellWidth: widths.get(index) ?? style.cellWidth };
  }
  return { headSize: chosen.head, bodySize: chosen.body, sidePadding: chosen.side, styles: result };
}

/** The chain label and a rule at the top of a chain's first page; returns 36. */
export function drawChainPageHeading(doc: jsPDF, label: string): number {
  setTextStyle(doc, fontSizes.section, "bold");
  // One line: a label wider than the content is shortened rather than run off the page.
  doc.text(shortenToWidth(doc, label, contentWidth), marginX, 22);
  drawRule(doc, 26);
  return 36;
}

/** The whole project report as a document. */
export async function buildProjectReport(input: ProjectReportInput): Promise<jsPDF> {
  const doc = await createReportDocument();
  const texts = reportTexts(input.locale);
  const top = drawSectionHeading(
    doc,
    1,
    texts.sectionProjectSummary,
    drawProjectHeader(doc, input),
  );
  drawSummaryTable(doc, input.summaryRows, input.locale, top);
  for (const chain of input.chains) {
    doc.addPage();
    await drawChainBody(doc, chain, drawChainPageHeading(doc, chain.chainLabel));
  }
  drawFooter(doc, input.exportedAt);
  return doc;
}

/** "<project>_<suffix>.pdf". */
export function projectPdfFileName(input: ProjectReportInput): string {
  const suffix = reportTexts(input.locale).projectPdfFilenameSuffix;
  return `${projectFileNamePart(input.projectName, input.locale)}_${suffix}.pdf`;
}
