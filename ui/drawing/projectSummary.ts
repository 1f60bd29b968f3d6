/**
 * The project summary: one row of formatted key results per chain, the twelve columns they are
 * shown under, and the head, body and column styles the project report prints them with. Each
 * chain is analysed afresh; nothing of the summary is stored.
 */

import { computeAnalysis } from "../core/engine";
import { chainLabel, type Chain, type Project } from "../core/records";
import { workingCopyOf } from "../core/normalize";
import { reportLocale } from "../core/texts";
import { formatFixed, formatPlusMinus, outcomeLabel, type OutcomeLabel } from "./format";

/** One chain of the summary; every value is already formatted. */
export interface ProjectSummaryRow {
  readonly chainId: string;
  readonly chainLabel: string;
  readonly description: string;
  readonly axis: string;
  readonly nominalGap: string;
  readonly worstCaseTolerance: string;
  readonly rssTolerance: string;
  readonly specLower: string;
  readonly specUpper: string;
  readonly cp: string;
  readonly cpk: string;
  readonly targetCpk: string;
  readonly outcome: OutcomeLabel;
}

export type ProjectSummaryKey = Exclude<keyof ProjectSummaryRow, "chainId">;

export interface ProjectSummaryColumn {
  readonly key: ProjectSummaryKey;
  readonly label: string;
}

const columnKeys: readonly ProjectSummaryKey[] = [
  "chainLabel",
  "axis",
  "description",
  "nominalGap",
  "worstCaseTolerance",
  "rssTolerance",
  "specLower",
  "specUpper",
  "cp",
  "cpk",
  "targetCpk",
  "outcome",
];

const chineseLabels: readonly string[] = [
  "公差链",
  "轴向",
  "描述",
  "名义结果 (μ)",
  "极值公差",
  "RSS 公差",
  "规格下限",
  "规格上限",
  "Cp",
  "Cpk",
  "目标 Cpk",
  "结论",
];

// The report's words where the report has them; the RSS head is shorter than the report's label.
const englishLabels: readonly string[] = [
  "Tolerance Chain",
  "Axis",
  "Description",
  "Nominal Result (μ)",
  "Worst-case Tolerance",
  "RSS Tolerance",
  "LSL",
  "USL",
  "Cp",
  "Cpk",
  "Target Cpk",
  "Conclusion",
];

/** The twelve columns in order, labelled for the locale. */
export function projectSummaryColumns(locale?: string | null): ProjectSummaryColumn[] {
  const labels = reportLocale(locale) === "zh-CN" ? chineseLabels : englishLabels;
  return columnKeys.map((key, index) => ({ key, label: labels[index] }));
}

const leftAlignedKeys: ReadonlySet<string> = new Set(["chainLabel", "description"]);

/** True for the ten columns whose cells are centred. */
export function isCentredSummaryColumn(key: string): boolean {
  return columnKeys.includes(key as ProjectSummaryKey) && !leftAlignedKeys.has(key);
}

/** The summary row of one chain, analysed afresh from its working copy. */
export function projectSummaryRow(chain: Chain, locale?: string | null): ProjectSummaryRow {
  const copy = workingCopyOf(chain);
  const analysis = computeAnalysis(copy);
  const description = copy.header.calculatedInterface.trim();
  return {
    chainId: chain.id,
    chainLabel: chainLabel(chain, reportLocale(locale)),
    description: description === "" ? "\u2014" : description,
    axis: copy.header.axis === "" ? "\u2014" : copy.header.axis,
    nominalGap: formatFixed(analysis.nominalGap),
    worstCaseTolerance: formatPlusMinus(analysis.worstCaseTolerance),
    rssTolerance: formatPlusMinus(analysis.rssTolerance),
    specLower: formatFixed(copy.specification.lowerLimit),
    specUpper: formatFixed(copy.specification.upperLimit),
    cp: formatFixed(analysis.cp, 2),
    cpk: formatFixed(analysis.cpk, 2),
    targetCpk: formatFixed(analysis.targetCpk, 2),
    outcome: outcomeLabel(analysis.analysisOutcome),
  };
}

/** One summary row per chain, in the project's chain order. */
export function projectSummaryRows(project: Project, locale?: string | null): ProjectSummaryRow[] {
  return project.chains.map((chain) => projectSummaryRow(chain, locale));
}

/** The twelve column labels: the head row of the project report's summary table. */
export function projectSummaryHead(locale?: string | null): string[] {
  return projectSummaryColumns(locale).map((column) => column.label);
}

/** Twelve texts per row, in column order; an absent value gives the empty text. */
export function projectSummaryBody(
  rows: readonly ProjectSummaryRow[],
  locale?: string | null,
): string[][] {
  const columns = projectSummaryColumns(locale);
  return rows.map((row) => columns.map((column) => row[column.key] ?? ""));
}

export interface SummaryColumnStyle {
  readonly halign: "left" | "center";
  readonly cellWidth?: number;
}

/**
 * Styles of the body cells of the project report's summary table, by column index: the chain
 * label left-aligned and 28 mm wide, the description left-aligned, the rest centred.
 */
export function projectSummaryColumnStyles(): Record<number, SummaryColumnStyle> {
  const styles: Record<number, SummaryColumnStyle> = {};
  columnKeys.forEach((key, index) => {
    if (key === "chainLabel") styles[index] = { halign: "left", cellWidth: 28 };
    else styles[index] = { halign: isCentredSummaryColumn(key) ? "center" : "left" };
  });
  return styles;
}

export interface OutcomeCounts {
  readonly total: number;
  readonly ok: number;
  readonly nok: number;
  readonly na: number;
}

/** Counts the rows by verdict; every row that is neither OK nor NOK counts as NA. */
export function countOutcomes(rows: readonly ProjectSummaryRow[]): OutcomeCounts {
  const ok = rows.filter((row) => row.outcome === "OK").length;
  const nok = rows.filter((row) => row.outcome === "NOK").length;
  return { total: rows.length, ok, nok, na: rows.length - ok - nok };
}
