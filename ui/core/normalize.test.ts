import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createChain, defaultChainHeader, defaultSpecification, seedChainRows } from "./records";
import {
  normalizeChain,
  normalizeChainHeader,
  normalizeChainRow,
  normalizeChains,
  normalizeLimit,
  parseNumberText,
  workingCopyOf,
} from "./normalize";
import { deepFreeze, fitRowKeys, headerKeys, rowKeys } from "../testing/recordKeys";

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const fixedNow = "2024-03-05T23:59:58.123Z";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(fixedNow));
});
afterEach(() => {
  vi.useRealTimers();
});

describe("normalizeLimit", () => {
  it.each([
    ["NA", "NA"],
    [undefined, "NA"],
    [null, "NA"],
    ["", "NA"],
    ["  ", "NA"],
    [" NA ", "NA"],
    [-1.25, -1.25],
    [0, 0],
    [Infinity, "NA"],
    [NaN, "NA"],
    [" 2.5 ", 2.5],
    ["-1.25", -1.25],
    ["+3", 3],
    [".5", 0.5],
    ["5.", 5],
    ["1e-3", 0.001],
    ["2E+2", 200],
    ["0x1F", 31],
    ["0o17", 15],
    ["0b101", 5],
    ["-0x10", "NA"],
    ["1e999", "NA"],
    ["Infinity", "NA"],
    ["1,5", "NA"],
    ["1 000", "NA"],
    ["abc", "NA"],
    ["12abc", "NA"],
    [".", "NA"],
    [true, "NA"],
    [[1], "NA"],
    [{ value: 1 }, "NA"],
  ])("%j → %j", (value, expected) => {
    expect(normalizeLimit(value)).toBe(expected);
  });

  it("parseNumberText reads the same notations and gives null otherwise", () => {
    expect(parseNumberText(" -0.5e1 ")).toBe(-5);
    expect(parseNumberText("0xff")).toBe(255);
    expect(parseNumberText("")).toBeNull();
    expect(parseNumberText("1.2.3")).toBeNull();
  });
});

describe("normalizeChainHeader", () => {
  it("fills missing and wrong-typed fields with defaults and keeps the nine fields in order", () => {
    const header = normalizeChainHeader({
      responsibleDesigners: "Li",
      axis: "X",
      interfaceId: null,
      documentCode: 42,
      version: ["2"],
      calculatedInterface: { text: "x" },
      extra: "dropped",
    });
    expect(Object.keys(header)).toEqual(headerKeys);
    expect(header).toEqual({
      ...defaultChainHeader(),
      responsibleDesigners: "Li",
      axis: "X",
    });
  });

  it.each([undefined, null, "text", 3, true, ["a"]])("a header of %j takes all defaults", (h) => {
    expect(normalizeChainHeader(h)).toEqual(defaultChainHeader());
  });

  it("keeps the carried projectName and the given date", () => {
    const header = normalizeChainHeader({ projectName: "Old", date: "2020-01-02" });
    expect(header.projectName).toBe("Old");
    expect(header.date).toBe("2020-01-02");
  });

  it.each([
    [{ notes: "", requirementDescription: "  Req ", referencedDocuments: "Doc" }, "Req\n\nDoc"],
    [{ requirementDescription: "Req" }, "Req"],
    [{ notes: null, referencedDocuments: " Doc " }, "Doc"],
    [{ requirementDescription: "  ", referencedDocuments: "" }, ""],
    [{ requirementDescription: 5, referencedDocuments: "Doc" }, "Doc"],
    [{ notes: "Mine", requirementDescription: "Req", referencedDocuments: "Doc" }, "Mine"],
  ])("older note keys %j → notes %j", (source, notes) => {
    const header = normalizeChainHeader(source);
    expect(header.notes).toBe(notes);
    expect(header).not.toHaveProperty("requirementDescription");
    expect(header).not.toHaveProperty("referencedDocuments");
  });
});

describe("normalizeChainRow", () => {
  it("converts the older combined fit tolerance", () => {
    const row = normalizeChainRow({ itemType: "shaft-hole", fitTolerance: -0.1 });
    expect(row).toMatchObject({
      itemType: "shaft-hole",
      holeTolerance: 0.05,
      shaftTolerance: 0,
      holeCp: 1,
      shaftCp: 1,
      shaftHoleAlign: "right",
      shaftHoleOrder: "hole-first",
      no: null,
    });
    expect(row.id).toMatch(uuidV4);
    expect(Object.keys(row)).toEqual(fitRowKeys);
  });

  it.each([
    [{ holeShaftTolerance: 0.4, fitTolerance: 0.2 }, 0.2, 0],
    [{ holeShaftTolerance: null, fitTolerance: 0.2 }, 0.1, 0],
    [{ fitTolerance: 0.2, holeTolerance: 0.03 }, 0.03, 0],
    [{ fitTolerance: 0.2, shaftTolerance: 0.02 }, 0.1, 0.02],
    [{ fitTolerance: "0.2" }, null, null],
    [{}, null, null],
  ])("fit tolerances of %j → hole %j, shaft %j (linear rows too)", (source, hole, shaft) => {
    for (const itemType of ["shaft-hole", "linear"]) {
      const row = normalizeChainRow({ ...source, itemType });
      expect([row.holeTolerance, row.shaftTolerance]).toEqual([hole, shaft]);
      expect(row).not.toHaveProperty("fitTolerance");
      expect(row).not.toHaveProperty("holeShaftTolerance");
    }
  });

  it.each([
    [{ itemType: "shaft-hole", shaftHoleAlign: "middle" }, "right", "hole-first"],
    [
      { itemType: "shaft-hole", shaftHoleAlign: "left", shaftHoleOrder: "shaft-first" },
      "left",
      "shaft-first",
    ],
    [
      { itemType: "shaft-hole", shaftHoleAlign: "center", shaftHoleOrder: "x" },
      "center",
      "hole-first",
    ],
  ])("fit row %j → %s, %s", (source, align, order) => {
    expect(normalizeChainRow(source)).toMatchObject({
      shaftHoleAlign: align,
      shaftHoleOrder: order,
    });
  });

  it("gives linear rows no alignment or order and drops unknown kinds to linear", () => {
    for (const itemType of ["linear", "Shaft-Hole", undefined, 3]) {
      const row = normalizeChainRow({
        itemType,
        shaftHoleAlign: "left",
        shaftHoleOrder: "shaft-first",
      });
      expect(row.itemType).toBe("linear");
      expect(Object.keys(row)).toEqual(rowKeys);
    }
  });

  it("takes values over as they stand and defaults missing or wrong-typed ones", () => {
    const row = normalizeChainRow({
      id: "r1",
      no: 7,
      partCode: "P",
      nominalDim: -3.5,
      dimTolerance: -0.1,
      direction: 5,
      cp: 0,
      holeNominal: "4",
      shaftNominal: [3],
      shaftCp: null,
      description: 12,
      unknown: "dropped",
    });
    expect(row).toEqual({
      id: "r1",
      itemType: "linear",
      no: 7,
      partCode: "P",
      description: "",
      shaftPartCode: "",
      shaftDescription: "",
      nominalDim: -3.5,
      dimTolerance: -0.1,
      direction: 5,
      cp: 0,
      holeNominal: null,
      holeTolerance: null,
      holeCp: 0,
      shaftNominal: null,
      shaftTolerance: null,
      shaftCp: 0,
    });
  });

  it.each([
    [{ cp: null }, [1, 1, 1]],
    [{ cp: "2" }, [1, 1, 1]],
    [{ cp: 2 }, [2, 2, 2]],
    [{ cp: 2, holeCp: 1.33 }, [2, 1.33, 2]],
    [{ direction: null, cp: NaN }, [1, 1, 1]],
  ])("Cp values of %j → cp, holeCp, shaftCp %j", (source, expected) => {
    const row = normalizeChainRow(source);
    expect([row.cp, row.holeCp, row.shaftCp]).toEqual(expected);
    expect(row.direction).toBe(1);
  });

  it.each([null, "row", 5, [1, 2]])("a row of %j becomes a default linear row", (source) => {
    const row = normalizeChainRow(source);
    expect(row).toMatchObject({ itemType: "linear", no: null, cp: 1, direction: 1 });
    expect(row.id).toMatch(uuidV4);
  });
});

describe("normalizeChain", () => {
  it("builds a complete chain from an empty record", () => {
    const chain = normalizeChain({});
    expect(chain.id).toMatch(uuidV4);
    expect(chain.header).toEqual(defaultChainHeader());
    expect(chain.chainRows).toEqual([]);
    expect(chain.specification).toEqual(defaultSpecification);
    expect(Object.keys(chain)).toEqual(["id", "header", "specification", "chainRows"]);
    expect(Object.keys(chain.specification).slice(-2)).toEqual(["targetCpk", "objectiveType"]);
  });

  it.each([
    // lowerLimit, upperLimit in the file → normalised
    [undefined, undefined, -1, 1],
    [null, null, -1, 1],
    ["", "NA", "NA", "NA"],
    [" -0.5 ", "abc", -0.5, "NA"],
    [-2, 3, -2, 3],
    [true, { v: 1 }, -1, 1],
  ])("limits %j / %j → %j / %j", (lowerLimit, upperLimit, lower, upper) => {
    const { specification } = normalizeChain({ specification: { lowerLimit, upperLimit } });
    expect([specification.lowerLimit, specification.upperLimit]).toEqual([lower, upper]);
  });

  it("reads the specification's fields, defaulting wrong-typed ones", () => {
    const { specification } = normalizeChain({
      specification: {
        targetCpk: null,
        stackUpVariation: 0.3,
        gasketTolerance: "0.1",
        objectiveType: "Gasket",
        extra: 1,
      },
    });
    expect(specification).toEqual({ ...defaultSpecification, stackUpVariation: 0.3 });
    expect(normalizeChain({ specification: { targetCpk: 1.33 } }).specification.targetCpk).toBe(
      1.33,
    );
  });

  it("derives the limits of gasket mode whatever the file held", () => {
    const gasket = {
      objectiveType: "gasket-compression",
      lowerLimit: 9,
      upperLimit: 10,
      gasketNominalGap: 5,
      gasketMinCompressionPct: 20,
      gasketMaxCompressionPct: 80,
    };
    const derived = normalizeChain({ specification: gasket }).specification;
    expect(derived.upperLimit).toBeCloseTo(4, 12);
    expect(derived.lowerLimit).toBeCloseTo(1, 12);
    // A chain stored with the limits of one gasket of the band (2.1 × 0.8, 1.9 × 0.6) gets
    // those of every gasket in it.
    const stored = normalizeChain({
      specification: {
        ...gasket,
        gasketNominalGap: 2,
        gasketTolerance: 0.1,
        gasketMinCompressionPct: 20,
        gasketMaxCompressionPct: 40,
        lowerLimit: 1.14,
        upperLimit: 1.68,
      },
    }).specification;
    expect(stored.lowerLimit).toBeCloseTo(1.26, 12);
    expect(stored.upperLimit).toBeCloseTo(1.52, 12);
    const open = normalizeChain({ specification: { ...gasket, gasketNominalGap: null } });
    expect([open.specification.lowerLimit, open.specification.upperLimit]).toEqual(["NA", "NA"]);
  });

  it("numbers rows without a number by their position and keeps the others", () => {
    const chain = normalizeChain({
      id: "c1",
      chainRows: [{ no: 10 }, {}, { itemType: "shaft-hole", fitTolerance: -0.1 }, "junk"],
    });
    expect(chain.id).toBe("c1");
    expect(chain.chainRows.map((row) => row.no)).toEqual([10, 2, 3, 4]);
    expect(chain.chainRows[2]).toMatchObject({ holeTolerance: 0.05, shaftTolerance: 0 });
  });

  it("gives a row whose id an earlier row of the chain has a new id", () => {
    const chain = normalizeChain({
      chainRows: [{ id: "r", partCode: "1" }, { id: "r", partCode: "2" }, { id: "s" }],
    });
    const ids = chain.chainRows.map((row) => row.id);
    expect(ids[0]).toBe("r");
    expect(ids[1]).toMatch(uuidV4);
    expect(ids[2]).toBe("s");
    expect(chain.chainRows[1].partCode).toBe("2");
  });

  it("normalizeChains gives a chain whose id an earlier chain has a new id", () => {
    const chains = normalizeChains([
      { id: "a", header: { interfaceId: "1" } },
      { id: "a", header: { interfaceId: "2" } },
      { id: "b" },
    ]);
    expect(chains.map((chain) => chain.id.length)).toEqual([1, 36, 1]);
    expect(chains[1].header.interfaceId).toBe("2");
    expect(Object.keys(chains[1])).toEqual(["id", "header", "specification", "chainRows"]);
    expect(() => normalizeChains([{}, null])).toThrow("无效的项目文件格式");
  });

  it.each([
    ["a null chain", null],
    ["a null row", { chainRows: [{}, null] }],
    ["rows that are a record", { chainRows: { 0: {} } }],
    ["rows that are a text", { chainRows: "rows" }],
  ])("fails on %s", (_name, source) => {
    expect(() => normalizeChain(source)).toThrow("无效的项目文件格式");
  });

  it.each([5, "chain", [1], true])("treats a chain entry of %j as an empty record", (source) => {
    const chain = normalizeChain(source);
    expect(chain.chainRows).toEqual([]);
    expect(chain.header).toEqual(defaultChainHeader());
  });

  it("treats a header or specification of the wrong type as missing", () => {
    const chain = normalizeChain({ header: "h", specification: [1, 2] });
    expect(chain.header).toEqual(defaultChainHeader());
    expect(chain.specification).toEqual(defaultSpecification);
  });
});

describe("working copy", () => {
  it("workingCopyOf shares the header and specification and normalises the rows", () => {
    const chain = deepFreeze({
      ...createChain("1"),
      chainRows: [{ ...seedChainRows()[0], fitTolerance: 1 } as never],
    });
    const copy = workingCopyOf(chain);
    expect(copy.header).toBe(chain.header);
    expect(copy.specification).toBe(chain.specification);
    expect(copy.chainRows[0]).not.toHaveProperty("fitTolerance");
    expect(Object.keys(copy)).toEqual(["header", "specification", "chainRows"]);
  });
});
