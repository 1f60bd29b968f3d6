/**
 * The text form of the numbers typed into the workspace's numeric fields: what a field accepts
 * and what it shows for a stored value.
 */
export { parseNumberText } from "../core/records";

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
