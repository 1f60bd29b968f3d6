/**
 * Pure formatters that turn numbers, verdicts and chain records into the texts printed by the
 * results views and the PDF reports. Numbers always use a point as decimal separator and no
 * digit grouping, whatever the interface language.
 */

import { rowAlignment } from "../core/engine";
import { type ChainHeader, type ChainRow, type Specification } from "../core/records";
import { parseNumberText } from "../core/normalize";
import { reportTexts } from "./reportTexts";

export { reportLocale, reportTextTables, reportTexts } from "./reportTexts";
export type { ReportTexts } from "./reportTexts";

/** What the number formatters accept: a number, "NA", a missing value or a numeric text. */
export type ReportValue = number | string | null | undefined;

/** An RGB colour with components from 0 to 255. */
export type RgbColor = readonly [red: number, green: number, blue: number];

/** Colour of a failed verdict in the reports. */
export const nokColor: RgbColor = Object.freeze([220, 38, 38] as const);
const black: RgbColor = Object.freeze([0, 0, 0] as const);

/** Formula hints shown beside Cp and Cpk (the same in both languages). */
export const capabilityHints = Object.freeze({
  cp: "(USL\u2212LSL)/6\u03c3",
  cpk: "min((USL\u2212\u03bc)/3\u03c3, (\u03bc\u2212LSL)/3\u03c3)",
});

/**
 * Reads a report value: a finite number stays, "NA" and a missing value pass through, a text is
 * read as a decimal number or as an unsigned 0x / 0o / 0b whole number; everything else is "NA".
 */
export function normalizeValue(value: unknown): number | "NA" | null | undefined {
  if (value === "NA" || value === null || value === undefined) return value;
  if (typeof value === "number") return Number.isFinite(value) ? value : "NA";
  if (typeof value !== "string") return "NA";
  return parseNumberText(value) ?? "NA";
}

function decimalsOf(decimals: number): number {
  return Number.isFinite(decimals) ? Math.min(100, Math.max(0, Math.trunc(decimals))) : 4;
}

/**
 * Fixed-point text with exactly `decimals` digits. The exact binary value is rounded, a tie going
 * away from zero (0.125 → 0.13, while 1.005 → 1.00 because its double lies below 1.005); a
 * negative value keeps its sign even when it rounds to zero; magnitudes from 1e21 use the
 * shortest exponent form. Missing and unreadable values give "NA".
 */
export function formatFixed(value: ReportValue, decimals = 4): string {
  const number = normalizeValue(value);
  if (typeof number !== "number") return "NA";
  // Number.prototype.toFixed rounds the exact mathematical value of the double, resolves a tie
  // towards the larger magnitude, keeps the sign of a negative (not of -0) and switches to the
  // exponent form from 1e21: exactly the rule wanted here.
  return number.toFixed(decimalsOf(decimals));
}

/** "±" followed by the fixed-point absolute value; "NA" for a missing value. */
export function formatPlusMinus(value: ReportValue, decimals = 4): string {
  const number = normalizeValue(value);
  if (typeof number !== "number") return "NA";
  return `\u00b1${formatFixed(Math.abs(number), decimals)}`;
}

/** Plain text of a value; "—" for a missing value or an empty text. */
export function formatText(value: unknown): string {
  if (value === null || value === undefined || value === "") return "\u2014";
  return String(value);
}

/** "+1", "-1", or "—" when the direction is missing, zero or not a number. */
export function formatDirection(direction: number | null | undefined): string {
  if (typeof direction !== "number") return "\u2014";
  if (direction > 0) return "+1";
  if (direction < 0) return "-1";
  return "\u2014";
}

export type OutcomeLabel = "OK" | "NOK" | "NA";

/** The printed verdict: "NOT OK" is shown as "NOK"; anything unknown is "NA". */
export function outcomeLabel(outcome: unknown): OutcomeLabel {
  if (outcome === "NOT OK") return "NOK";
  if (outcome === "OK") return "OK";
  return "NA";
}

export function isNok(label: unknown): boolean {
  return label === "NOK";
}

/** Colour in which the reports print a verdict label. */
export function outcomeColor(label: unknown): RgbColor {
  return isNok(label) ? nokColor : black;
}

/** The project name trimmed, or the untitled-project label when it is empty. */
export function projectDisplayName(name: string | null | undefined, locale?: string | null) {
  const trimmed = (name ?? "").trim();
  return trimmed === "" ? reportTexts(locale).unnamedProject : trimmed;
}

/** Report label of a fit row's alignment; a row without one counts as right-aligned. */
export function alignmentLabel(
  row: Pick<ChainRow, "shaftHoleAlign">,
  locale?: string | null,
): string {
  const texts = reportTexts(locale);
  switch (rowAlignment(row) as string) {
    case "left":
      return texts.alignLeft;
    case "right":
      return texts.alignRight;
    default:
      return texts.alignCenter;
  }
}

/** A report table line: label and value. */
export type LabelValuePair = [label: string, value: string];

/** The chain information block of the chain report, values as stored. */
export function chainInfoPairs(header: ChainHeader, locale?: string | null): LabelValuePair[] {
  const texts = reportTexts(locale);
  return [
    [texts.interfaceId, header.interfaceId],
    [texts.axis, header.axis],
    [texts.description, header.calculatedInterface],
    [texts.drawingNo, header.documentCode],
    [texts.owner, header.responsibleDesigners],
    [texts.version, header.version],
    [texts.date, header.date],
  ];
}

/** The specification block of the chain report. The target Cpk is printed as stored. */
export function specificationPairs(
  specification: Specification,
  locale?: string | null,
): LabelValuePair[] {
  const texts = reportTexts(locale);
  const limits: LabelValuePair[] = [
    [texts.specLower, formatFixed(specification.lowerLimit, 4)],
    [texts.specUpper, formatFixed(specification.upperLimit, 4)],
    [texts.targetCpk, formatFixed(specification.targetCpk, 2)],
  ];
  if (specification.objectiveType !== "gasket-compression") {
    return [[texts.targetMode, texts.targetModeLimits], ...limits];
  }
  return [
    [texts.targetMode, texts.targetModeGasket],
    [texts.gasketNominal, formatFixed(specification.gasketNominalGap, 4)],
    [texts.gasketTolerance, formatPlusMinus(specification.gasketTolerance, 4)],
    [texts.gasketMinCompression, formatFixed(specification.gasketMinCompressionPct, 2)],
    [texts.gasketMaxCompression, formatFixed(specification.gasketMaxCompressionPct, 2)],
    ...limits,
  ];
}

/**
 * Label format of the chart and the chain diagram: an integral value without decimals, any
 * other value with three, rounded as `formatFixed` rounds.
 */
export function formatAxisNumber(value: number): string {
  if (!Number.isFinite(value)) return "NA";
  return value.toFixed(Number.isInteger(value) ? 0 : 3);
}
