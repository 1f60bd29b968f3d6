/**
 * The text form of the numbers typed into the workspace's numeric fields: what a field accepts
 * and what it shows for a stored value.
 */
import { parseNumberText } from "../core/normalize";

export { parseNumberText };

/**
 * What a numeric field makes of its text: a number, no value (an empty text), or nothing it
 * can read. A comma that is the text's only decimal separator reads as a point ("1,5" is
 * 1.5); any other text that is no number by `parseNumberText` does not read.
 */
export type NumberEntry =
  { readonly readable: true; readonly value: number | null } | { readonly readable: false };

export function readNumberEntry(text: string): NumberEntry {
  const trimmed = text.trim();
  // "NA" is how a missing number is written everywhere (an open limit shows it as placeholder).
  if (trimmed === "" || trimmed.toUpperCase() === "NA") return { readable: true, value: null };
  const commas = trimmed.split(",").length - 1;
  const candidate = commas === 1 && !trimmed.includes(".") ? trimmed.replace(",", ".") : trimmed;
  const value = parseNumberText(candidate);
  return value === null ? { readable: false } : { readable: true, value };
}

/** What may stand before a number's own sign: blanks and a leading plus. */
const beforeNumberSign = /^\s*\+?\s*$/;

/**
 * The text of a field that takes no negative value: a minus sign that would be the number's
 * own (at the start, after blanks or a leading plus) is dropped, every other one stays, so that
 * "-0.3" reads 0.3 while "5.0E-03" still reads 0.005. A minus elsewhere is kept even where it
 * makes the text unreadable ("5e+-3", or "e-3" while the digits before the e are retyped): the
 * field is then marked, where dropping it would have made another number of it (5e+3, 2e3).
 * Whether a minus stays depends only on the text before it, so the text before the caret,
 * passed through here, gives the caret's new place.
 */
export function withoutMinusSigns(text: string): string {
  let kept = "";
  for (const character of text) {
    if (character !== "-" || !beforeNumberSign.test(kept)) kept += character;
  }
  return kept;
}

/**
 * The text a numeric field shows for a value: the shortest decimal that reads back as the same
 * double, plain from 1e-6 up to below 1e21 and in exponent form outside (1e-7, 1e+21). Null and
 * values that are not finite give the empty text; negative zero gives "0".
 */
export function formatNumberText(value: number | null | undefined): string {
  if (value === null || value === undefined || !Number.isFinite(value)) return "";
  // Number#toString is exactly this rule, and writes -0 as "0".
  return String(value);
}
