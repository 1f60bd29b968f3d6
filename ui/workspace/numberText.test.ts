import { describe, expect, it } from "vitest";
import { formatNumberText, parseNumberText, readNumberEntry } from "./numberText";

describe("parseNumberText", () => {
  it.each<[string, number | null]>([
    ["", null],
    ["   ", null],
    [" 1.5 ", 1.5],
    ["1.50", 1.5],
    ["-2", -2],
    ["+3", 3],
    [".5", 0.5],
    ["5.", 5],
    ["-0", -0],
    ["1e3", 1000],
    ["1E-3", 0.001],
    ["2.5e+2", 250],
    ["1e", null],
    ["e3", null],
    ["0x1F", 31],
    ["0o17", 15],
    ["0b101", 5],
    ["-0x1F", null],
    ["0x", null],
    ["0b102", null],
    ["1,5", null],
    ["1,000", null],
    ["1 000", null],
    ["1_000", null],
    ["1.2.3", null],
    ["abc", null],
    ["NA", null],
    ["Infinity", null],
    ["1e400", null],
    ["--1", null],
  ])("%j reads as %p", (text, expected) => {
    expect(Object.is(parseNumberText(text), expected)).toBe(true);
  });
});

describe("formatNumberText", () => {
  it.each<[number | null, string]>([
    [null, ""],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
    [0, "0"],
    [-0, "0"],
    [1.5, "1.5"],
    [-8.3, "-8.3"],
    [0.1 + 0.2, "0.30000000000000004"],
    [0.000001, "0.000001"],
    [0.0000001, "1e-7"],
    [1e20, "100000000000000000000"],
    [1e21, "1e+21"],
    [-1.5e-9, "-1.5e-9"],
  ])("%p shows as %j", (value, expected) => {
    expect(formatNumberText(value)).toBe(expected);
  });

  it("writes every value so that it reads back as the same double", () => {
    for (const value of [1 / 3, Math.PI * 1e15, 123456.789e-12, -(2 ** 53), 5e-324]) {
      expect(parseNumberText(formatNumberText(value))).toBe(value);
    }
  });
});

describe("readNumberEntry", () => {
  it.each<[string, number | null | "unreadable"]>([
    ["", null],
    ["  ", null],
    ["NA", null],
    [" na ", null],
    ["1.5", 1.5],
    ["1,5", 1.5],
    [" -1,25 ", -1.25],
    [",5", 0.5],
    ["1,5e3", 1500],
    ["1,2.5", "unreadable"],
    ["1,2,3", "unreadable"],
    ["abc", "unreadable"],
    [".", "unreadable"],
    [",", "unreadable"],
    ["1.2\t3.4", "unreadable"],
    ["0x1F", 31],
  ])("%j reads as %p", (text, expected) => {
    const entry = readNumberEntry(text);
    if (expected === "unreadable") expect(entry.readable).toBe(false);
    else expect(entry).toEqual({ readable: true, value: expected });
  });
});
