/**
 * The number format of the results views, the chart, the diagram and the PDF reports, and the
 * verdict label they print. Numbers always use a point as decimal separator and no digit
 * grouping, whatever the interface language.
 */

import { parseNumberText } from "../core/normalize";

/** What the number formatters accept: a number, "NA", a missing value or a numeric text. */
export type ReportValue = number | string | null | undefined;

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

/** A count of decimals as `toFixed` takes it: whole, from 0 to 100 (NaN stays NaN, read as 0). */
function clampDecimals(decimals: number): number {
  return Math.min(100, Math.max(0, Math.trunc(decimals)));
}

/** The decimals of `formatFixed`: clamped, and 4 for a count that is not finite. */
function decimalsOf(decimals: number): number {
  return Number.isFinite(decimals) ? clampDecimals(decimals) : 4;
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

/**
 * The results panel's number: a fixed count of decimals (rounded as `formatFixed` rounds); "NA"
 * for "NA" or a missing value. Unlike `formatFixed` an infinite value prints as Infinity and NaN
 * as NaN, so that a row whose variance overflows says so.
 */
export function formatScreen(value: number | "NA" | null | undefined, decimals = 4): string {
  if (value === "NA" || value === null || value === undefined) return "NA";
  return value.toFixed(clampDecimals(decimals));
}

/** "±" followed by the fixed-point absolute value; "NA" for a missing value. */
export function formatPlusMinus(value: ReportValue, decimals = 4): string {
  const number = normalizeValue(value);
  if (typeof number !== "number") return "NA";
  return `\u00b1${formatFixed(Math.abs(number), decimals)}`;
}

export type OutcomeLabel = "OK" | "NOK" | "NA";

/** The printed verdict: "NOT OK" is shown as "NOK"; anything unknown is "NA". */
export function outcomeLabel(outcome: unknown): OutcomeLabel {
  if (outcome === "NOT OK") return "NOK";
  if (outcome === "OK") return "OK";
  return "NA";
}

/**
 * Label format of the chart and the chain diagram: an integral value without decimals, any
 * other value with three, rounded as `formatFixed` rounds.
 */
export function formatAxisNumber(value: number): string {
  if (!Number.isFinite(value)) return "NA";
  return value.toFixed(Number.isInteger(value) ? 0 : 3);
}
