import { describe, expect, it } from "vitest";
import { defaultLocale, isLocale, locales, translate, uiTexts, type TextParameters } from "./texts";

const placeholderNames = (text: string) =>
  [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((match) => match[1]).sort();

describe("translate", () => {
  it.each<[string, string, TextParameters | undefined, string]>([
    ["zh-CN", "menu.saveAs", undefined, "另存为…"],
    ["en-US", "menu.saveAs", undefined, "Save As…"],
    // Codes without a table fall back to English key by key.
    ["fr-FR", "menu.saveAs", undefined, "Save As…"],
    ["", "common.unnamedProject", undefined, "Untitled Project"],
    ["__proto__", "menu.file", undefined, "File"],
    // A key that neither table holds shows itself.
    ["zh-CN", "menu.doesNotExist", undefined, "menu.doesNotExist"],
    ["en-US", "toString", undefined, "toString"],
    // Without parameters placeholders stay visible.
    ["en-US", "update.upToDate", undefined, "You are up to date ({version})."],
    ["en-US", "update.upToDate", { version: "0.2.0" }, "You are up to date (0.2.0)."],
    ["zh-CN", "update.upToDate", { version: "0.2.0" }, "当前已是最新版本（0.2.0）。"],
    // A placeholder without a parameter stays as written.
    [
      "en-US",
      "projectSummary.counts",
      { total: 12 },
      "Total 12 chains · OK {ok} · NOK {nok} · NA {na}",
    ],
    [
      "zh-CN",
      "projectSummary.counts",
      { total: 3, ok: 1, nok: 2, na: 0 },
      "共 3 条公差链 · OK 1 · NOK 2 · NA 0",
    ],
    // Whole numbers as plain digits, no grouping, minus sign kept.
    ["en-US", "chart.cpk", { value: 1234567 }, "Cpk 1234567"],
    ["en-US", "chart.cpk", { value: -5 }, "Cpk -5"],
    ["en-US", "chart.cpk", { value: 1e21 }, "Cpk 1000000000000000000000"],
    // Texts are inserted unchanged and not expanded again.
    ["en-US", "chart.cpk", { value: "{value}" }, "Cpk {value}"],
    [
      "en-US",
      "update.description",
      { current: "{latest}", latest: "1.0" },
      "You are on {latest}. The latest version is 1.0.",
    ],
    ["en-US", "chain.alignMenuAria", { label: "$& $1" }, "Hole/shaft alignment: $& $1"],
  ])("%s %s %o", (locale, key, parameters, expected) => {
    expect(translate(locale, key, parameters)).toBe(expected);
  });

  it("leaves brace pairs that are not placeholders alone", () => {
    // No table text holds such braces, so exercise the scanner through an unknown key.
    expect(translate("en-US", "{} { } {.} {a-b} {ok}", { ok: 1, "": "x", " ": "y" })).toBe(
      "{} { } {.} {a-b} 1",
    );
  });

  it("defaults to English and knows its two locales", () => {
    expect(defaultLocale).toBe("en-US");
    expect(locales.filter(isLocale)).toEqual(["en-US", "zh-CN"]);
    expect(["zh", "fr-FR", "", null, "EN-US"].some(isLocale)).toBe(false);
  });
});

describe("interface text tables", () => {
  const english = uiTexts["en-US"];
  const chinese = uiTexts["zh-CN"];

  it("hold the same 186 keys in both languages", () => {
    expect(Object.keys(english)).toHaveLength(186);
    expect(Object.keys(chinese).sort()).toEqual(Object.keys(english).sort());
  });

  it("give every key a text with the same placeholders in both languages", () => {
    const allowed = new Set([
      "current",
      "latest",
      "date",
      "version",
      "total",
      "ok",
      "nok",
      "na",
      "value",
      "label",
      "reason",
      "rows",
      "limit",
      "size",
      "chain",
      "name",
    ]);
    for (const key of Object.keys(english)) {
      expect(english[key].trim(), key).not.toBe("");
      expect(chinese[key].trim(), key).not.toBe("");
      expect(placeholderNames(chinese[key]), key).toEqual(placeholderNames(english[key]));
      for (const name of placeholderNames(english[key])) expect(allowed, key).toContain(name);
    }
  });

  it("use keys made of a family and camelCase items", () => {
    for (const key of Object.keys(english)) {
      expect(key).toMatch(/^[a-z][A-Za-z]*(\.[0-9]+|\.[a-z][A-Za-z0-9]*)+$/);
    }
  });

  it("write ellipses and direction minus signs as single characters", () => {
    for (const table of [english, chinese]) {
      for (const [key, text] of Object.entries(table)) {
        expect(text, key).not.toContain("...");
        if (key.startsWith("chain.direction")) expect(text, key).not.toContain("-");
      }
    }
  });
});
