/**
 * The project report: every chain of a project in one A4 document. A header with the project
 * and the number of chains, the summary table, then one group of pages per chain with the
 * chain report's sections, numbered from 1 for each; the footer on every page.
 */
import type { jsPDF } from "jspdf";
import type { Styles } from "jspdf-autotable";
import {
  isNok,
  nokColor,
  projectDisplayName,
  reportTexts,
  type ReportLocale,
} from "../workspace/format";
import {
  projectSummaryBody,
  projectSummaryColumnStyles,
  projectSummaryColumns,
  projectSummaryHead,
  type ProjectSummaryRow,
} from "../workspace/projectSummary";
import {
  contentTop,
  drawChainBody,
  drawDocumentHeader,
  type ChainReportInput,
} from "./chainReport";
import { projectFileNamePart, savePdf, toPdfExportError } from "./exportPdf";
import {
  contentWidth,
  createReportDocument,
  documentBytes,
  drawFooter,
  drawRule,
  drawSectionHeading,
  drawTable,
  fontSizes,
  labelColon,
  marginX,
  reportTableStyle,
  setTextStyle,
} from "./pageModel";

export interface ProjectReportInput {
  /** The project's name as stored (may be blank). */
  readonly projectName: string;
  /** The export time, already formatted; one for the whole report. */
  readonly exportedAt: string;
  /** One per chain, in project order. */
  readonly summaryRows: readonly ProjectSummaryRow[];
  /** One per chain, in project order. */
  readonly chains: readonly ChainReportInput[];
  readonly locale: ReportLocale;
}

/** Title, project, chain count and export time, and a rule; returns 47. */
export function drawProjectHeader(doc: jsPDF, input: ProjectReportInput): number {
  const texts = reportTexts(input.locale);
  const name = projectDisplayName(input.projectName, input.locale);
  drawDocumentHeader(
    doc,
    texts.projectReportTitle,
    `${texts.project}${labelColon}${name} \u00b7 ${input.chains.length} ${texts.chainCount}`,
    `${texts.exported}${labelColon}${input.exportedAt}`,
  );
  return contentTop;
}

const summaryPadding = { top: 2.2, bottom: 2.2, left: 2, right: 2 };

/** The summary table with "NOK" in red; returns the y below it + 6. */
export function drawSummaryTable(
  doc: jsPDF,
  rows: readonly ProjectSummaryRow[],
  locale: ReportLocale,
  y: number,
): number {
  const head = projectSummaryHead(locale);
  const body = projectSummaryBody(rows, locale);
  const outcomeColumn = projectSummaryColumns(locale).findIndex(({ key }) => key === "outcome");
  const style = reportTableStyle({
    startY: y,
    bodyRows: body.length,
    adjustCell: (data) => {
      const failed = data.column.index === outcomeColumn && isNok(data.cell.raw);
      if (data.section === "body" && failed) {
        data.cell.styles.textColor = [...nokColor] as [number, number, number];
      }
    },
  });
  const end = drawTable(doc, {
    ...style,
    styles: { ...style.styles, cellPadding: summaryPadding },
    tableWidth: contentWidth,
    head: [head],
    body,
    columnStyles: summaryColumnWidths(doc, head, body, projectSummaryColumnStyles()),
  });
  return end + 6;
}

/** Where a line may break: at blanks, and on either side of a Chinese character. */
const breakPoints = /\s+|(?<=[\u2e80-\u9fff\uff00-\uffef])|(?=[\u2e80-\u9fff\uff00-\uffef])/;

/**
 * Smallest widths for the summary columns that the table component sizes itself. Twelve
 * columns are more than 174 mm hold comfortably, and left alone the component breaks figures
 * such as "2.48" or "NOK" in two. So the figures of the centred columns are kept whole; the
 * room that leaves goes first to the description's longest word, then to the head words that
 * need least extra, so that as few words as possible are broken.
 */
function summaryColumnWidths(
  doc: jsPDF,
  head: readonly string[],
  body: readonly string[][],
  styles: ReturnType<typeof projectSummaryColumnStyles>,
): Record<number, Partial<Styles>> {
  const padding = summaryPadding.left + summaryPadding.right + 0.5;
  const width = (text: string) => doc.getTextWidth(text);
  const longestWord = (text: string) => Math.max(0, ...text.split(breakPoints).map(width));
  const column = (index: number) => body.map((line) => line[index] ?? "");
  setTextStyle(doc, fontSizes.body, "normal");
  const sized = head
    .map((_, index) => index)
    .filter((index) => styles[index]?.cellWidth === undefined);
  const smallest = new Map<number, number>();
  for (const index of sized) {
    const centred = styles[index]?.halign === "center";
    smallest.set(index, centred ? Math.max(0, ...column(index).map(width)) + padding : 0);
  }
  const fixed = Object.values(styles).reduce((sum, style) => sum + (style.cellWidth ?? 0), 0);
  let room = contentWidth - fixed - [...smallest.values()].reduce((sum, value) => sum + value, 0);
  if (room < 0) return { ...styles };
  const grow = (index: number, wanted: number) => {
    const extra = Math.min(room, Math.max(0, wanted - (smallest.get(index) ?? 0)));
    smallest.set(index, (smallest.get(index) ?? 0) + extra);
    room -= extra;
  };
  for (const index of sized) {
    if (styles[index]?.halign !== "center") {
      grow(index, Math.max(0, ...column(index).map(longestWord)) + padding);
    }
  }
  const needs = sized
    .map((index) => ({ index, wanted: longestWord(head[index]) + padding }))
    .map((entry) => ({ ...entry, need: entry.wanted - (smallest.get(entry.index) ?? 0) }))
    .filter(({ need }) => need > 0)
    .sort((a, b) => a.need - b.need);
  for (const { index, wanted, need } of needs) {
    if (need <= room) grow(index, wanted);
  }
  const result: Record<number, Partial<Styles>> = {};
  for (const [key, style] of Object.entries(styles)) {
    const index = Number(key);
    result[index] = smallest.has(index)
      ? { ...style, minCellWidth: smallest.get(index) }
      : { ...style };
  }
  return result;
}

/** The chain label and a rule at the top of a chain's first page; returns 36. */
export function drawChainPageHeading(doc: jsPDF, label: string): number {
  setTextStyle(doc, fontSizes.section, "bold");
  // One line: a label wider than the content is shortened rather than run off the page.
  const [line] = doc.splitTextToSize(label, contentWidth) as string[];
  doc.text(line === label ? label : `${line.slice(0, -1)}\u2026`, marginX, 22);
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

/**
 * Builds the project report, saves it through the save dialog and opens it. Every failure
 * ends as a `PdfExportError`; a cancelled dialog is no failure.
 */
export async function exportProjectPdf(input: ProjectReportInput): Promise<void> {
  const texts = reportTexts(input.locale);
  try {
    const doc = await buildProjectReport(input);
    await savePdf(documentBytes(doc), projectPdfFileName(input), texts.exportProjectPdfDialogTitle);
  } catch (failure) {
    throw toPdfExportError(failure, texts.exportProjectPdfFailed);
  }
}
