import { enUS } from "./texts.en-US";
import { zhCN } from "./texts.zh-CN";

/** Interface language codes that have a text table. */
export type Locale = "en-US" | "zh-CN";

/** The language at first start and the fallback table of every lookup. */
export const defaultLocale: Locale = "en-US";

/** Every locale with a text table, in the order the language menu lists them. */
export const locales: readonly Locale[] = Object.freeze(["en-US", "zh-CN"]);

export function isLocale(value: unknown): value is Locale {
  return value === "en-US" || value === "zh-CN";
}

/** The language of a locale code as the reports read it: Chinese for "zh" and "zh-CN". */
export function reportLocale(locale?: string | null): Locale {
  return locale === "zh" || locale === "zh-CN" ? "zh-CN" : "en-US";
}

/** A placeholder value: a text is inserted as is, a whole number as plain digits. */
export type TextParameter = string | number;
export type TextParameters = Readonly<Record<string, TextParameter>>;

const tables: Readonly<Record<Locale, Readonly<Record<string, string>>>> = {
  "en-US": enUS,
  "zh-CN": zhCN,
};

/** The interface text tables, one per locale; both hold the same keys. */
export const uiTexts = tables;

const placeholder = /\{([A-Za-z0-9_]+)\}/g;
const own = Object.prototype.hasOwnProperty;

function lookup(table: Readonly<Record<string, string>> | undefined, key: string) {
  return table !== undefined && own.call(table, key) ? table[key] : undefined;
}

function parameterText(value: TextParameter): string {
  if (typeof value === "number") {
    // Callers format fractional numbers themselves; whole numbers are written as plain digits.
    return Number.isInteger(value) ? BigInt(value).toString() : String(value);
  }
  return value;
}

/**
 * Looks a dotted key up in the table of the locale, then in the English table, and falls back
 * to the key itself. With parameters, each `{name}` placeholder whose name is given is replaced
 * by that value; any other placeholder stays as written.
 */
export function translate(locale: string, key: string, parameters?: TextParameters): string {
  const table = own.call(tables, locale) ? tables[locale as Locale] : undefined;
  const template = lookup(table, key) ?? lookup(tables[defaultLocale], key) ?? key;
  if (parameters === undefined) return template;
  return template.replace(placeholder, (whole: string, name: string) =>
    own.call(parameters, name) && parameters[name] !== undefined
      ? parameterText(parameters[name])
      : whole,
  );
}
