/**
 * The chain report: one tolerance chain as an A4 document with a header, the numbered sections
 * (chain information, specification, inputs, the diagram when there is one, the results) and
 * the footer on every page. The project report draws the same sections for each of its chains.
 */
import type { jsPDF } from "jspdf";
import type { CellInput, RowInput } from "jspdf-autotable";
import type { Analysis } from "../core/engine";
import { rowOrder } from "../core/engine";
import type { ChainHeader, ChainRow, Specification } from "../core/records";
import type { Locale } from "../core/texts";
import type { DiagramPicture } from "../drawing/chainDiagramCanvas";
import { formatFixed, formatPlusMinus, outcomeLabel } from "../drawing/format";
import {
  contentEnd,
  contentRight,
  contentWidth,
  createReportDocument,
  drawFooter,
  drawKeyValueGrid,
  drawRule,
  drawSectionHeading,
  drawSubHeading,
  drawTable,
  ensureSpace,
  fontSizes,
  labelColon,
  lineHeight,
  marginX,
  pageTop,
  reportTableStyle,
  setTextStyle,
  shortenToWidth,
  widestBetweenBlanks,
  wrapText,
} from "./pageModel";
import {
  fitImageBox,
  placeRasterImage,
  rasterizeSvg,
  rasterScale,
  reportImageBox,
} from "./rasterize";
import {
  alignmentLabel,
  chainInfoPairs,
  formatDirection,
  formatText,
  nokColor,
  outcomeColor,
  projectDisplayName,
  specificationPairs,
  type LabelValuePair,
} from "./reportFormat";
import { reportTexts } from "./reportTexts";

/** Everything a chain report prints. */
export interface ChainReportInput {
  /** The project's name as stored (may be blank). */
  readonly projectName: string;
  readonly chainLabel: string;
  readonly header: ChainHeader;
  readonly specification: Specification;
  readonly chainRows: readonly ChainRow[];
  /** The analysis of exactly these rows under this specification. */
  readonly analysis: Analysis;
  /** The chain diagram as SVG text; absent when the chain has nothing to draw. */
  readonly diagramSvg?: string;
  /**
   * A long chain's diagram as the picture the workspace draws from its layout, in place of SVG
   * text; the page makes its image before the document is built (reportImages.ts).
   */
  readonly diagramPicture?: DiagramPicture;
  /** The distribution chart as SVG text; absent when it cannot be drawn. */
  readonly distributionChartSvg?: string;
  /** The export time, already formatted for printing. */
  readonly exportedAt: string;
  readonly locale: Locale;
}

/** The y where a report's content starts, below its header. */
export const contentTop = 47;

/** Title, the project and chain line with the export time, and a rule; returns 47. */
export function drawReportHeader(doc: jsPDF, input: ChainReportInput): number {
  const texts = reportTexts(input.locale);
  drawDocumentHeader(
    doc,
    texts.reportTitle,
    {
      lead: `${texts.project}${labelColon}`,
      name: projectDisplayName(input.projectName, input.locale),
      tail: ` \u00b7 ${input.chainLabel}`,
    },
    `${texts.exported}${labelColon}${input.exportedAt}`,
  );
  return contentTop;
}

/** The facts of a report's header line: a label, the project's name and what follows it. */
export interface HeaderFacts {
  readonly lead: string;
  readonly name: string;
  readonly tail: string;
}

/**
 * The facts as they fit in `width` (current font and size). The project's name is shortened
 * first, so that the chain's label (or the chain count) stays whole; only a tail wider than
 * two thirds of the room is shortened too, the name keeping the other third.
 */
export function headerFactsLine(doc: jsPDF, facts: HeaderFacts, width: number): string {
  const { lead, name, tail } = facts;
  const whole = `${lead}${name}${tail}`;
  if (doc.getTextWidth(whole) <= width) return whole;
  const room = width - doc.getTextWidth(lead);
  const nameWidth = doc.getTextWidth(name);
  const nameRoom = Math.max(room - doc.getTextWidth(tail), Math.min(nameWidth, room / 3));
  const shownName = shortenToWidth(doc, name, nameRoom);
  const shownTail = shortenToWidth(doc, tail, room - doc.getTextWidth(shownName));
  return `${lead}${shownName}${shownTail}`;
}

/** The header of both reports: the title, a line of facts with the export time, a rule. */
export function drawDocumentHeader(
  doc: jsPDF,
  title: string,
  facts: HeaderFacts,
  exported: string,
) {
  setTextStyle(doc, fontSizes.title, "bold");
  doc.text(title, marginX, 24);
  setTextStyle(doc, fontSizes.small, "normal");
  // The facts take what the export time leaves of the line.
  const exportedWidth = Math.min(doc.getTextWidth(exported), contentWidth / 2);
  doc.text(headerFactsLine(doc, facts, contentWidth - exportedWidth - 4), marginX, 32);
  doc.text(shortenToWidth(doc, exported, exportedWidth), contentRight, 32, { align: "right" });
  drawRule(doc, 37);
}

/** The notes after the chain information grid; returns the y below them. */
export function drawNotes(doc: jsPDF, notes: string, locale: Locale, y: number): number {
  const label = `${reportTexts(locale).notes}${labelColon}`;
  setTextStyle(doc, fontSizes.body, "bold");
  const labelWidth = doc.getTextWidth(label);
  doc.text(label, marginX, y);
  setTextStyle(doc, fontSizes.body, "normal");
  const lines = wrapText(doc, notes.trim(), Math.max(8, contentWidth - labelWidth - 0.5));
  // Long notes go on over the page end, line by line, instead of running into the footer.
  let baseline = y;
  lines.forEach((line, index) => {
    if (index > 0) baseline = ensureSpace(doc, baseline + 4, 0);
    doc.text(line, marginX + labelWidth + 0.5, baseline);
  });
  return baseline + 4 + 6;
}

function drawChainInfoSection(doc: jsPDF, input: ChainReportInput, y: number): number {
  const texts = reportTexts(input.locale);
  const notes = input.header.notes.trim();
  let next = drawSectionHeading(doc, 1, texts.sectionChainInfo, ensureSpace(doc, y, headingRoom));
  next = drawKeyValueGrid(
    doc,
    chainInfoPairs(input.header, input.locale),
    next,
    4,
    notes === "" ? 6 : 0,
  );
  return notes === "" ? next : drawNotes(doc, notes, input.locale, next);
}

/** The specification pairs: limits mode in a line of one and a line of three, gasket mode 4 + 4. */
export function drawSpecificationGrid(
  doc: jsPDF,
  specification: Specification,
  locale: Locale,
  y: number,
): number {
  const pairs = specificationPairs(specification, locale);
  const gasket = specification.objectiveType === "gasket-compression";
  return drawKeyValueGrid(doc, pairs, y, 4, 6, gasket ? undefined : [1, 3]);
}

/**
 * Room kept below a section heading for the start of its content (two grid lines, or a head
 * row and a body row), so that a heading never stands alone at the foot of a page.
 */
const headingRoom = 4 + 2.5 + 2 * (4 + 1.5) + 4;

const inputColumnWidths = [10, 24, 22, 38, 12, 20, 26, 12];
const inputColumnCount = inputColumnWidths.length;
const partColumn = 2;
const descriptionColumn = 3;
/** The room of the part code and the description together. */
const textColumnsWidth = inputColumnWidths[partColumn] + inputColumnWidths[descriptionColumn];
/** A cell's side padding (2.5 each side) and half a millimetre to spare. */
const sidePadding = 2 * 2.5;
const widthPadding = sidePadding + 0.5;

/**
 * The columns that each cell of an input table line stands in, or undefined for the one line
 * of an empty table (it spans every column). A fit row's second line holds the part, the
 * description and the three figures: the other columns are spanned from its first line.
 */
function lineColumns(line: RowInput): readonly number[] | undefined {
  if (!Array.isArray(line) || line.length === 1) return undefined;
  return line.length === inputColumnCount ? [0, 1, 2, 3, 4, 5, 6, 7] : [2, 3, 5, 6, 7];
}

const cellText = (cell: unknown): string =>
  typeof cell === "object" && cell !== null && "content" in cell
    ? String((cell as { content: unknown }).content)
    : String(cell ?? "");
const cellRowSpan = (cell: unknown): number =>
  typeof cell === "object" && cell !== null && "rowSpan" in cell
    ? Number((cell as { rowSpan: unknown }).rowSpan)
    : 1;

/**
 * The input table's column widths: the usual ones (164 mm in all), No., type, direction and the
 * figures widened where their widest word or their head's is wider. The part code and the
 * description keep 22 and 38 mm, a long code wrapping within its column instead of taking the
 * description's room; the table grows into the rest of the content width for wider figures
 * and, should even that not hold them, the figures give way, down to their heads' width, and
 * their longest figures wrap.
 */
export function inputColumnWidthsFor(
  doc: jsPDF,
  head: readonly string[],
  body: readonly RowInput[],
): number[] {
  setTextStyle(doc, fontSizes.body, "bold");
  const least = head.map((label) => widestBetweenBlanks(doc, label) + widthPadding);
  const widths = least.map((width, column) => Math.max(width, inputColumnWidths[column]));
  setTextStyle(doc, fontSizes.body, "normal");
  for (const line of body) {
    const columns = lineColumns(line);
    if (columns === undefined || !Array.isArray(line)) continue;
    line.forEach((cell, i) => {
      const column = columns[i];
      if (column === partColumn || column === descriptionColumn) return;
      widths[column] = Math.max(
        widths[column],
        widestBetweenBlanks(doc, cellText(cell)) + widthPadding,
      );
    });
  }
  const sized = widths
    .map((_, column) => column)
    .filter((column) => column > descriptionColumn || column < partColumn);
  const sum = (columns: readonly number[], of: readonly number[]) =>
    columns.reduce((total, column) => total + of[column], 0);
  const room = contentWidth - textColumnsWidth;
  const asked = sum(sized, widths);
  if (asked > room) {
    const leastSum = sum(sized, least);
    const extra = asked - leastSum;
    const scale = extra > 0 ? Math.max(0, room - leastSum) / extra : 0;
    for (const column of sized) {
      widths[column] = least[column] + (widths[column] - least[column]) * scale;
    }
  }
  widths[partColumn] = inputColumnWidths[partColumn];
  widths[descriptionColumn] = inputColumnWidths[descriptionColumn];
  return widths;
}

const cellPaddingY = 2 * 2.2;

/** The height the table component gives a cell: its lines at the column's width, and padding. */
function cellHeight(doc: jsPDF, text: string, width: number): number {
  return (
    wrapText(doc, text, width - sidePadding).length * lineHeight(fontSizes.body) + cellPaddingY
  );
}

/**
 * The height that the table component gives the head row and the first entry (one line, or a
 * fit row's two, which its spanning cells share evenly), the cells wrapped as in the table.
 */
export function inputTableOpening(
  doc: jsPDF,
  head: readonly string[],
  body: readonly RowInput[],
  widths: readonly number[],
): { head: number; firstEntry: number } {
  setTextStyle(doc, fontSizes.body, "bold");
  const headHeight = Math.max(
    ...head.map((label, column) => cellHeight(doc, label, widths[column])),
  );
  setTextStyle(doc, fontSizes.body, "normal");
  const [first, second] = body;
  const spans = Array.isArray(first) && first.some((cell) => cellRowSpan(cell) > 1);
  const lines =
    spans && second !== undefined ? [first, second] : first === undefined ? [] : [first];
  let spanned = 0;
  const heights = lines.map((line) => {
    const columns = lineColumns(line);
    if (columns === undefined || !Array.isArray(line)) {
      return cellHeight(doc, cellText(Array.isArray(line) ? line[0] : ""), contentWidth);
    }
    let tallest = 0;
    line.forEach((cell, i) => {
      const height = cellHeight(doc, cellText(cell), widths[columns[i]]);
      if (cellRowSpan(cell) > 1) spanned = Math.max(spanned, height);
      else tallest = Math.max(tallest, height);
    });
    return tallest;
  });
  const firstEntry = heights.reduce(
    (total, height) => total + Math.max(height, spanned / lines.length),
    0,
  );
  return { head: headHeight, firstEntry };
}

const centredInputColumns = new Set([0, 4, 5, 6, 7]);
const centredInputHeads = new Set([4, 5, 6, 7]);

/** The eight head texts of the chain input table. */
export function chainInputHead(locale: Locale): string[] {
  const texts = reportTexts(locale);
  return [
    "No.",
    texts.tableColType,
    texts.tableColPart,
    texts.tableColDescription,
    texts.tableColDirection,
    texts.tableColNominal,
    texts.tableColTolerance,
    "Cp",
  ];
}

const plusMinus = (value: number | null) => `\u00b1${formatFixed(value)}`;
const spanned = (content: string, halign?: "center"): CellInput => ({
  content,
  rowSpan: 2,
  styles: halign === undefined ? {} : { halign },
});

/** The body of the chain input table: a line per linear row, two lines per fit row. */
export function chainInputRows(rows: readonly ChainRow[], locale: Locale): RowInput[] {
  const texts = reportTexts(locale);
  if (rows.length === 0) return [[{ content: texts.noItems, colSpan: inputColumnCount }]];
  const body: RowInput[] = [];
  for (const row of rows) {
    const no = formatText(row.no);
    if (row.itemType !== "shaft-hole") {
      body.push([
        no,
        texts.typeLinear,
        formatText(row.partCode),
        formatText(row.description),
        formatDirection(row.direction),
        formatFixed(row.nominalDim),
        plusMinus(row.dimTolerance),
        formatFixed(row.cp, 2),
      ]);
      continue;
    }
    const hole = [
      `${texts.holePartPrefix} ${formatText(row.partCode)}`,
      formatText(row.description),
      formatFixed(row.holeNominal),
      plusMinus(row.holeTolerance),
      formatFixed(row.holeCp, 2),
    ];
    const shaft = [
      `${texts.shaftPartPrefix} ${formatText(row.shaftPartCode)}`,
      formatText(row.shaftDescription),
      formatFixed(row.shaftNominal),
      plusMinus(row.shaftTolerance),
      formatFixed(row.shaftCp, 2),
    ];
    const [first, second] = rowOrder(row) === "shaft-first" ? [shaft, hole] : [hole, shaft];
    body.push([
      spanned(no, "center"),
      spanned(`${texts.typeShaftHole}\n${alignmentLabel(row, locale)}`),
      first[0],
      first[1],
      spanned("\u2014", "center"),
      ...first.slice(2),
    ]);
    body.push(second);
  }
  return body;
}

/** Section 3: the table of the chain's rows; returns the y below it + 11.5. */
export function drawChainInputTable(doc: jsPDF, input: ChainReportInput, y: number): number {
  const texts = reportTexts(input.locale);
  const labels = chainInputHead(input.locale);
  const body = chainInputRows(input.chainRows, input.locale);
  const widths = inputColumnWidthsFor(doc, labels, body);
  // The heading stays with the head row and the first entry; an entry taller than a page
  // starts where it is and goes on over the page break, so only its first line is kept.
  const opening = inputTableOpening(doc, labels, body, widths);
  const oneLine = lineHeight(fontSizes.body) + cellPaddingY;
  const tallest = contentEnd - pageTop - 4 - opening.head - 1;
  const entry = opening.firstEntry > tallest ? oneLine : opening.firstEntry;
  const room = 4 + opening.head + entry + 1;
  const top = drawSectionHeading(doc, 3, texts.sectionChainInput, ensureSpace(doc, y, room));
  const last = input.chainRows[input.chainRows.length - 1];
  const lastEntryLines = last?.itemType === "shaft-hole" ? 2 : 1;
  const head = labels.map((content, index) =>
    centredInputHeads.has(index) ? { content, styles: { halign: "center" as const } } : content,
  );
  const columnStyles = Object.fromEntries(
    widths.map((width, index) => [
      index,
      {
        cellWidth: width,
        halign: centredInputColumns.has(index) ? ("center" as const) : ("left" as const),
      },
    ]),
  );
  const end = drawTable(doc, {
    ...reportTableStyle(doc, {
      startY: top,
      bodyRows: body.length,
      lastEntryStart: body.length - lastEntryLines,
    }),
    tableWidth: widths.reduce((sum, width) => sum + width, 0),
    head: [head],
    body,
    columnStyles,
  });
  return end + 11.5;
}

/** The left half of the results table: the nominal result, worst case, RSS (and gasket mode). */
export function resultSummaryRows(
  analysis: Analysis,
  specification: Specification,
  locale: Locale,
): LabelValuePair[] {
  const texts = reportTexts(locale);
  const rows: LabelValuePair[] = [
    [texts.nominalGapPlain, formatFixed(analysis.nominalGap)],
    [texts.worstCaseTolerance, formatPlusMinus(analysis.worstCaseTolerance)],
    [texts.rssTolerance, formatPlusMinus(analysis.rssTolerance)],
  ];
  if (specification.objectiveType === "gasket-compression") {
    rows.push(
      [texts.gasketCompressionMin, formatFixed(analysis.gasketCompressionMinPct, 2)],
      [texts.gasketCompressionMid, formatFixed(analysis.gasketCompressionMidPct, 2)],
      [texts.gasketCompressionMax, formatFixed(analysis.gasketCompressionMaxPct, 2)],
    );
  }
  return rows;
}

/** The right half of the results table: target Cpk, Cp and Cpk. */
export function capabilityRows(analysis: Analysis, locale: Locale): LabelValuePair[] {
  return [
    [reportTexts(locale).targetCpk, formatFixed(analysis.targetCpk, 2)],
    ["Cp", formatFixed(analysis.cp, 2)],
    ["Cpk", formatFixed(analysis.cpk, 2)],
  ];
}

const halfGap = 8;
const halfWidth = (contentWidth - halfGap) / 2;
const labelColumnWidth = Math.min(52, Math.max(30, halfWidth - 24));
const valueColumnWidth = halfWidth - labelColumnWidth;
const rightLabelPadding = { top: 2.2, bottom: 2.2, left: 2.5 + halfGap, right: 2.5 };

/** The room the results table is given before it is drawn, so that it stays on one page. */
export function resultsTableHeight(bodyRows: number): number {
  const h = lineHeight(fontSizes.body);
  return h + 4.4 + 0.5 + bodyRows * (h + 4.4) + 0.25 + 6;
}

/** The two-halved results table; returns the y below it + 6. */
export function drawResultsTable(
  doc: jsPDF,
  left: readonly LabelValuePair[],
  right: readonly LabelValuePair[],
  y: number,
  outcome: Analysis["analysisOutcome"],
  locale: Locale,
): number {
  const texts = reportTexts(locale);
  const count = Math.max(left.length, right.length);
  const top = ensureSpace(doc, y, resultsTableHeight(count));
  const body: RowInput[] = [];
  for (let i = 0; i < count; i += 1) {
    body.push([...(left[i] ?? ["", ""]), ...(right[i] ?? ["", ""])]);
  }
  const cpkRow = right.findIndex(([label]) => label === "Cpk");
  const end = drawTable(doc, {
    ...reportTableStyle(doc, {
      startY: top,
      bodyRows: body.length,
      adjustCell: (data) => {
        if (data.column.index === 2) data.cell.styles.cellPadding = rightLabelPadding;
        const failedCpk =
          outcome === "NOT OK" && data.row.index === cpkRow && data.column.index === 3;
        if (data.section === "body" && failedCpk) {
          data.cell.styles.textColor = [...nokColor] as [number, number, number];
        }
      },
    }),
    tableWidth: 2 * (labelColumnWidth + valueColumnWidth),
    head: [
      [
        { content: texts.outcomeSummary, colSpan: 2 },
        { content: texts.outcomeCapability, colSpan: 2 },
      ],
    ],
    body,
    columnStyles: {
      0: { cellWidth: labelColumnWidth, fontStyle: "bold", halign: "left" },
      1: { cellWidth: valueColumnWidth, halign: "right" },
      2: { cellWidth: labelColumnWidth, fontStyle: "bold", halign: "left" },
      3: { cellWidth: valueColumnWidth, halign: "right" },
    },
  });
  return end + 6;
}

/** The diagram section (only for a chain with a diagram); returns the y below it. */
export async function drawDiagramSection(
  doc: jsPDF,
  svg: string,
  locale: Locale,
  number: number,
  y: number,
): Promise<number> {
  const title = reportTexts(locale).sectionDiagram;
  const image = await rasterizeSvg(svg, rasterScale, reportImageBox);
  const size = fitImageBox(image, reportImageBox);
  const top = ensureSpace(doc, y, 4 + size.heightMm);
  const below = drawSectionHeading(doc, number, title, top);
  const bottom = placeRasterImage(doc, image, below, {
    ...reportImageBox,
    centered: true,
    onPageBreak: () => drawSectionHeading(doc, number, title, pageTop),
  });
  return bottom + 6;
}

/** The results section: verdict, specification range, results table and chart. */
export async function drawAnalysisSection(
  doc: jsPDF,
  input: ChainReportInput,
  number: number,
  y: number,
): Promise<number> {
  const texts = reportTexts(input.locale);
  const { analysis, specification } = input;
  // The heading, the verdict, the range line and the results table stay together on one page.
  const summaryRows = resultSummaryRows(analysis, specification, input.locale);
  const capability = capabilityRows(analysis, input.locale);
  const opening =
    4 +
    2.5 +
    5.5 +
    lineHeight(fontSizes.body) +
    2.5 +
    resultsTableHeight(Math.max(summaryRows.length, capability.length));
  let next = drawSectionHeading(doc, number, texts.sectionAnalysis, ensureSpace(doc, y, opening));
  next += 2.5;

  const conclusion = `${texts.conclusion}${labelColon}`;
  const verdict = outcomeLabel(analysis.analysisOutcome);
  setTextStyle(doc, fontSizes.body, "bold");
  doc.text(conclusion, marginX, next);
  const verdictX = marginX + doc.getTextWidth(conclusion);
  setTextStyle(doc, fontSizes.body, "bold", outcomeColor(verdict));
  doc.text(verdict, verdictX, next);

  next += 5.5;
  setTextStyle(doc, fontSizes.body, "bold");
  const range = `${formatFixed(specification.lowerLimit)} ~ ${formatFixed(specification.upperLimit)}`;
  doc.text(`${texts.specRangePrefix}${labelColon}${range}`, marginX, next);
  next += lineHeight(fontSizes.body) + 2.5;

  next = drawResultsTable(
    doc,
    summaryRows,
    capability,
    next,
    analysis.analysisOutcome,
    input.locale,
  );
  next += 6;

  const chart =
    input.distributionChartSvg === undefined
      ? undefined
      : await rasterizeSvg(input.distributionChartSvg, rasterScale, reportImageBox);
  const chartHeight = chart === undefined ? 0 : fitImageBox(chart, reportImageBox).heightMm + 2;
  next = ensureSpace(doc, next, 3.5 + chartHeight);
  next = drawSubHeading(doc, texts.outcomeRangeVsTarget, next);
  if (chart !== undefined) {
    next =
      placeRasterImage(doc, chart, next, {
        ...reportImageBox,
        centered: false,
        onPageBreak: () => drawSubHeading(doc, texts.outcomeRangeVsTarget, pageTop),
      }) + 2;
  }
  return next + 6;
}

/** Sections 1 to 4 or 5 of one chain, numbered from 1, from `y`; returns the y below them. */
export async function drawChainBody(
  doc: jsPDF,
  input: ChainReportInput,
  y: number,
): Promise<number> {
  const texts = reportTexts(input.locale);
  let next = drawChainInfoSection(doc, input, y);
  next = drawSectionHeading(doc, 2, texts.sectionSpecTarget, ensureSpace(doc, next, headingRoom));
  next = drawSpecificationGrid(doc, input.specification, input.locale, next);
  next = drawChainInputTable(doc, input, next);
  let number = 4;
  if (input.diagramSvg !== undefined) {
    next = await drawDiagramSection(doc, input.diagramSvg, input.locale, number, next);
    number += 1;
  }
  return drawAnalysisSection(doc, input, number, next);
}

/** The whole chain report as a document. */
export async function buildChainReport(input: ChainReportInput): Promise<jsPDF> {
  const doc = await createReportDocument();
  const top = drawReportHeader(doc, input);
  await drawChainBody(doc, input, top);
  drawFooter(doc, input.exportedAt);
  return doc;
}
