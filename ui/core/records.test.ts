import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  chainLabel,
  commitWorkingCopy,
  createChain,
  createProject,
  defaultChainHeader,
  defaultSpecification,
  gasketSpecLimits,
  newId,
  seedChainRows,
  type Chain,
  type Project,
  type WorkingCopy,
} from "./records";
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

describe("new records", () => {
  it("newId gives distinct canonical version-4 UUIDs", () => {
    const ids = Array.from({ length: 50 }, newId);
    ids.forEach((id) => expect(id).toMatch(uuidV4));
    expect(new Set(ids).size).toBe(50);
  });

  it("defaultChainHeader takes today's UTC date and the given id", () => {
    expect(defaultChainHeader()).toEqual({
      projectName: "",
      responsibleDesigners: "",
      date: "2024-03-05",
      calculatedInterface: "",
      axis: "Z",
      interfaceId: "1",
      documentCode: "",
      version: "1.0",
      notes: "",
    });
    expect(Object.keys(defaultChainHeader("7"))).toEqual(headerKeys);
    expect(defaultChainHeader("7").interfaceId).toBe("7");
  });

  it.each([
    ["en-US", "Part A to base B edge", "Hole (plate B mounting hole)", "Shaft (locating pin)"],
    ["zh-CN", "零件A到底座B边", "孔（B板安装孔）", "轴（定位销）"],
  ])("seedChainRows in %s", (locale, first, hole, shaft) => {
    const rows = seedChainRows(locale);
    expect(rows.map((row) => [row.no, row.itemType, row.partCode])).toEqual([
      [1, "linear", "A"],
      [2, "linear", "B"],
      [3, "shaft-hole", "D"],
    ]);
    expect(rows[0].description).toBe(first);
    expect(rows[2].description).toBe(hole);
    expect(rows[2].shaftDescription).toBe(shaft);
    expect(rows.map((row) => Object.keys(row))).toEqual([rowKeys, rowKeys, fitRowKeys]);
    expect(rows[1]).toMatchObject({ nominalDim: 8.3, dimTolerance: 0.05, direction: -1 });
    expect(rows[2]).toMatchObject({
      holeNominal: 3.4,
      holeTolerance: 0.05,
      shaftNominal: 3,
      shaftTolerance: 0.05,
      shaftHoleAlign: "center",
      shaftHoleOrder: "hole-first",
    });
    rows.forEach((row) => expect(row.id).toMatch(uuidV4));
  });

  it("createChain copies the default specification and seeds on request", () => {
    const plain = createChain("2");
    expect(plain.header.interfaceId).toBe("2");
    expect(plain.chainRows).toEqual([]);
    expect(plain.specification).toEqual(defaultSpecification);
    expect(plain.specification).not.toBe(defaultSpecification);
    expect(createChain("1", true, "zh-CN").chainRows[1].description).toBe("底座B边到孔");
  });

  it.each([
    ["  Pump  ", "en-US", "Pump"],
    ["   ", "en-US", "Untitled Project"],
    ["", "zh-CN", "未命名项目"],
  ])("createProject(%j, %s) is named %j", (name, locale, expected) => {
    const project = createProject(name, true, locale);
    expect(project).toMatchObject({
      version: 6,
      projectName: expected,
      createdAt: fixedNow,
      updatedAt: fixedNow,
    });
    expect(Object.keys(project)).toEqual([
      "version",
      "projectName",
      "createdAt",
      "updatedAt",
      "chains",
    ]);
    expect(project.chains).toHaveLength(1);
    expect(project.chains[0].header.interfaceId).toBe("1");
    expect(project.chains[0].chainRows).toHaveLength(3);
    expect(createProject(name, false, locale).chains[0].chainRows).toEqual([]);
  });
});

describe("gasketSpecLimits", () => {
  it.each([
    // thickness, min %, max %, tolerance, lower, upper
    [null, 20, 80, 0.1, "NA", "NA"],
    [5, 20, 80, null, 5 * (1 - 0.8), 4],
    // Every gasket of the band: the thickest within the maximum at the smallest gap, the
    // thinnest up to the minimum at the largest.
    [5, 20, 80, 0.5, 5.5 * (1 - 0.8), 4.5 * 0.8],
    [2, 20, 40, 0.1, 2.1 * 0.6, 1.9 * 0.8],
    [2, 20, 40, 0, 2 * 0.6, 2 * 0.8],
    // A band too wide for the compression range: the window closes, lower above upper.
    [2, 20, 40, 0.5, 2.5 * 0.6, 1.5 * 0.8],
    [5, null, 80, null, 5 * (1 - 0.8), "NA"],
    [5, 20, null, null, "NA", 4],
    [0, 20, 80, null, 0, 0],
  ] as const)("N %j, %j %% to %j %%, ±%j", (n, minPct, maxPct, tol, lower, upper) => {
    const limits = gasketSpecLimits(n, minPct, maxPct, tol);
    for (const [actual, expected] of [
      [limits.lower, lower],
      [limits.upper, upper],
    ] as const) {
      if (expected === "NA") expect(actual).toBe("NA");
      else expect(actual).toBeCloseTo(expected, 12);
    }
  });
});

describe("chainLabel", () => {
  const labelled = (interfaceId: string, calculatedInterface: string) => ({
    header: { ...defaultChainHeader(interfaceId), calculatedInterface },
  });
  it.each([
    ["3", " Housing ", "en-US", "ID 3 - Housing"],
    ["3", "", "en-US", "ID 3"],
    ["", "   ", "en-US", "ID ?"],
    ["3", "外壳", "zh-CN", "编号 3 — 外壳"],
    ["", "   ", "zh-CN", "编号 ?"],
    ["4", "x", "fr-FR", "编号 4 — x"],
  ])("id %j, description %j in %s → %j", (id, description, locale, expected) => {
    expect(chainLabel(labelled(id, description), locale)).toBe(expected);
  });

  it("defaults to English", () => {
    expect(chainLabel(labelled("1", "A"))).toBe("ID 1 - A");
  });
});

describe("working copy", () => {
  function project(): Project {
    const chain = (id: string, interfaceId: string): Chain => ({
      ...createChain(interfaceId),
      id,
    });
    return deepFreeze({
      ...createProject("P", false),
      updatedAt: "2000-01-01T00:00:00.000Z",
      chains: [chain("a", "1"), chain("b", "2"), chain("a", "3")],
    });
  }
  const edit: WorkingCopy = deepFreeze({
    header: { ...defaultChainHeader("9"), notes: "edited" },
    specification: { ...defaultSpecification, upperLimit: 2 },
    chainRows: seedChainRows(),
  });

  it("commitWorkingCopy replaces every chain with the target's id and renews updatedAt", () => {
    const before = project();
    const after = commitWorkingCopy(before, "a", edit);
    expect(after.updatedAt).toBe(fixedNow);
    expect(after.projectName).toBe("P");
    expect(after.chains.map((c) => c.header.notes)).toEqual(["edited", "", "edited"]);
    expect(after.chains[1]).toBe(before.chains[1]);
    expect(after.chains[0].id).toBe("a");
    expect(after.chains[0].chainRows).toBe(edit.chainRows);
    expect(before.chains[0].header.notes).toBe("");
  });

  it("commitWorkingCopy falls back to the first chain and leaves a chainless project alone", () => {
    const after = commitWorkingCopy(project(), "missing", edit);
    expect(after.chains.map((c) => c.header.notes)).toEqual(["edited", "", "edited"]);
    const empty = deepFreeze({ ...project(), chains: [] });
    expect(commitWorkingCopy(empty, "a", edit)).toBe(empty);
  });
});
