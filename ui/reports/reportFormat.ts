/**
 * Report-only formatters: the colours the reports print verdicts in, the texts of missing
 * values and directions, and the label-value blocks of the chain report, in the report's words.
 */

import { rowAlignment } from "../core/engine";
import type { ChainHeader, ChainRow, Specification } from "../core/records";
import { formatFixed, formatPlusMinus } from "../drawing/format";
import { reportTexts } from "./reportTexts";

/** An RGB colour with components from 0 to 255. */
export type RgbColor = readonly [red: number, green: number, blue: number];

/** Colour of a failed verdict in the reports. */
export const nokColor: RgbColor = Object.freeze([220, 38, 38] as const);
const black: RgbColor = Object.freeze([0, 0, 0] as const);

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
