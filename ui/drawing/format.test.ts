import { describe, expect, it } from "vitest";
import {
  capabilityHints,
  formatAxisNumber,
  formatFixed,
  formatPlusMinus,
  formatScreen,
  normalizeValue,
  outcomeLabel,
  type ReportValue,
} from "./format";

describe("formatFixed", () => {
  it.each<[ReportValue, number | undefined, string]>([
    [2, undefined, "2.0000"],
    [" 2.5 ", undefined, "2.5000"],
    // Ties on the exact binary value go away from zero; values just below a tie go down.
    [0.125, 2, "0.13"],
    [-0.125, 2, "-0.13"],
    [2.5, 0, "3"],
    [-2.5, 0, "-3"],
    [0.5, 0, "1"],
    [1.005, 2, "1.00"],
    [2.675, 2, "2.67"],
    [1.45, 1, "1.4"],
    [0.1 + 0.2, 16, "0.3000000000000000"],
    [1e-7, 4, "0.0000"],
    [123456789.123456, 3, "123456789.123"],
    // A negative that rounds to zero keeps its sign; negative zero has none.
    [-0.00001, 4, "-0.0000"],
    [-0.004, 2, "-0.00"],
    [-0, 4, "0.0000"],
    // Exponent form from 1e21 on.
    [1e21, 4, "1e+21"],
    [-1.5e22, 2, "-1.5e+22"],
    [999999999999999900000, 0, "999999999999999868928"],
    // Texts that hold numbers.
    ["0x1F", 0, "31"],
    ["0o17", 0, "15"],
    ["0B101", 0, "5"],
    ["-.5", 2, "-0.50"],
    ["+3.", 1, "3.0"],
    ["1e-400", 2, "0.00"],
    ["1E3", 0, "1000"],
    // Everything else is "NA".
    ["abc", 4, "NA"],
    ["NA", 4, "NA"],
    ["", 4, "NA"],
    ["   ", 4, "NA"],
    [null, 4, "NA"],
    [undefined, 4, "NA"],
    [Infinity, 4, "NA"],
    [-Infinity, 4, "NA"],
    [NaN, 4, "NA"],
    ["1e400", 4, "NA"],
    ["1,5", 4, "NA"],
    ["1 000", 4, "NA"],
    ["-0x1F", 4, "NA"],
    ["0x", 4, "NA"],
    ["1.2.3", 4, "NA"],
    [".", 4, "NA"],
    ["Infinity", 4, "NA"],
  ])("%o with %o decimals gives %s", (value, decimals, expected) => {
    expect(formatFixed(value, decimals)).toBe(expected);
  });

  it("treats other kinds of values as not a number", () => {
    expect(normalizeValue(true)).toBe("NA");
    expect(normalizeValue({ value: 1 })).toBe("NA");
    expect(normalizeValue(undefined)).toBeUndefined();
    expect(normalizeValue(null)).toBeNull();
    expect(formatFixed(true as unknown as ReportValue)).toBe("NA");
  });

  it("keeps out-of-range decimal counts usable", () => {
    expect(formatFixed(1.25, -3)).toBe("1");
    expect(formatFixed(1.25, 1.9)).toBe("1.3");
    expect(formatFixed(1, 500)).toBe(`1.${"0".repeat(100)}`);
  });
});

describe("formatPlusMinus", () => {
  it.each<[ReportValue, number | undefined, string]>([
    [-0.05, undefined, "±0.0500"],
    [0.1234, 3, "±0.123"],
    [0.3, 4, "±0.3000"],
    [-0.00001, 4, "±0.0000"],
    ["NA", 4, "NA"],
    [null, 4, "NA"],
    [Infinity, 4, "NA"],
  ])("%o with %o decimals gives %s", (value, decimals, expected) => {
    expect(formatPlusMinus(value, decimals)).toBe(expected);
  });
});

describe("formatAxisNumber", () => {
  it.each<[number, string]>([
    [12, "12"],
    [-3, "-3"],
    [0, "0"],
    [-0, "0"],
    [12.5, "12.500"],
    [-0.125, "-0.125"],
    [9.5, "9.500"],
    [0.0005, "0.001"],
    [2.0004, "2.000"],
    [NaN, "NA"],
  ])("%o gives %s", (value, expected) => {
    expect(formatAxisNumber(value)).toBe(expected);
  });
});

describe("formatScreen", () => {
  it.each<[number | "NA" | null | undefined, number | undefined, string]>([
    [8, undefined, "8.0000"],
    [0.125, 2, "0.13"],
    [1.005, 2, "1.00"],
    [-0.00001, 4, "-0.0000"],
    [-0, 4, "0.0000"],
    [Infinity, 4, "Infinity"],
    [-Infinity, 2, "-Infinity"],
    [Number.NaN, 2, "NaN"],
    ["NA", 2, "NA"],
    [null, 4, "NA"],
    [undefined, 4, "NA"],
    // Decimal counts are clamped as formatFixed clamps them, but one that is not finite is
    // read as toFixed reads it.
    [1.25, -3, "1"],
    [1.25, 1.9, "1.3"],
    [1, Number.NaN, "1"],
    [1, Infinity, `1.${"0".repeat(100)}`],
  ])("prints %s with %s decimals as %s", (value, decimals, text) => {
    expect(formatScreen(value, decimals)).toBe(text);
  });
});

describe("verdict and capability labels", () => {
  it.each<[unknown, string]>([
    ["OK", "OK"],
    ["NOT OK", "NOK"],
    ["NA", "NA"],
    ["ok", "NA"],
    ["NOK", "NA"],
    [undefined, "NA"],
  ])("outcome %o is labelled %s", (outcome, label) => {
    expect(outcomeLabel(outcome)).toBe(label);
  });

  it("writes the capability hints with true minus signs", () => {
    expect(capabilityHints).toEqual({
      cp: "(USL−LSL)/6σ",
      cpk: "min((USL−μ)/3σ, (μ−LSL)/3σ)",
    });
    expect(capabilityHints.cpk).not.toMatch(/-/);
  });
});
