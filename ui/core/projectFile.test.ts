import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  defaultProjectFileName,
  parseProject,
  projectDialogOptions,
  projectFileExtension,
  serializeProject,
} from "./projectFile";
import { createProject, type Project } from "./records";

const writtenAt = "2024-06-01T08:30:00.250Z";

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(writtenAt));
});
afterEach(() => {
  vi.useRealTimers();
});

const fixture: Project = {
  version: 3,
  projectName: '泵壳 "A"\\1',
  createdAt: "2024-01-02T03:04:05.006Z",
  updatedAt: "2024-01-02T03:04:05.006Z",
  chains: [
    {
      id: "chain-1",
      header: {
        projectName: "",
        responsibleDesigners: "Li",
        date: "2024-01-02",
        calculatedInterface: "Gap ± μ",
        axis: "Z",
        interfaceId: "1",
        documentCode: "",
        version: "1.0",
        notes: "line1\nline2\t\u0001",
      },
      specification: {
        lowerLimit: "NA",
        upperLimit: 1e21,
        gasketNominalGap: null,
        gasketTolerance: null,
        stackUpVariation: 1e-7,
        gasketMinCompressionPct: null,
        gasketMaxCompressionPct: null,
        objectiveType: "limits",
        targetCpk: 1.5,
      },
      chainRows: [
        {
          id: "row-1",
          itemType: "linear",
          no: 1,
          partCode: "A",
          description: "",
          shaftPartCode: "",
          shaftDescription: "",
          nominalDim: 8.3,
          dimTolerance: 0.05,
          direction: -1,
          cp: 1,
          holeNominal: null,
          holeTolerance: null,
          holeCp: 1,
          shaftNominal: null,
          shaftTolerance: null,
          shaftCp: 1,
        },
        {
          id: "row-2",
          itemType: "shaft-hole",
          no: 2,
          partCode: "D",
          description: "",
          shaftPartCode: "d",
          shaftDescription: "",
          nominalDim: null,
          dimTolerance: null,
          direction: 1,
          cp: 1,
          holeNominal: 3.4,
          holeTolerance: 0.000001,
          holeCp: 1.33,
          shaftNominal: 3,
          shaftTolerance: -0,
          shaftCp: 1,
          shaftHoleAlign: "center",
          shaftHoleOrder: "hole-first",
        },
      ],
    },
    {
      id: "chain-2",
      header: {
        projectName: "carried",
        responsibleDesigners: "",
        date: "2024-01-03",
        calculatedInterface: "",
        axis: "X",
        interfaceId: "2",
        documentCode: "",
        version: "1.0",
        notes: "",
      },
      specification: {
        lowerLimit: -1,
        upperLimit: 1,
        gasketNominalGap: null,
        gasketTolerance: null,
        stackUpVariation: null,
        gasketMinCompressionPct: null,
        gasketMaxCompressionPct: null,
        targetCpk: null,
        objectiveType: "limits",
      },
      chainRows: [],
    },
  ],
};

const expectedText = `{
  "version": 6,
  "projectName": "泵壳 \\"A\\"\\\\1",
  "createdAt": "2024-01-02T03:04:05.006Z",
  "updatedAt": "2024-06-01T08:30:00.250Z",
  "chains": [
    {
      "id": "chain-1",
      "header": {
        "projectName": "",
        "responsibleDesigners": "Li",
        "date": "2024-01-02",
        "calculatedInterface": "Gap ± μ",
        "axis": "Z",
        "interfaceId": "1",
        "documentCode": "",
        "version": "1.0",
        "notes": "line1\\nline2\\t\\u0001"
      },
      "specification": {
        "lowerLimit": "NA",
        "upperLimit": 1e+21,
        "gasketNominalGap": null,
        "gasketTolerance": null,
        "stackUpVariation": 1e-7,
        "gasketMinCompressionPct": null,
        "gasketMaxCompressionPct": null,
        "objectiveType": "limits",
        "targetCpk": 1.5
      },
      "chainRows": [
        {
          "id": "row-1",
          "itemType": "linear",
          "no": 1,
          "partCode": "A",
          "description": "",
          "shaftPartCode": "",
          "shaftDescription": "",
          "nominalDim": 8.3,
          "dimTolerance": 0.05,
          "direction": -1,
          "cp": 1,
          "holeNominal": null,
          "holeTolerance": null,
          "holeCp": 1,
          "shaftNominal": null,
          "shaftTolerance": null,
          "shaftCp": 1
        },
        {
          "id": "row-2",
          "itemType": "shaft-hole",
          "no": 2,
          "partCode": "D",
          "description": "",
          "shaftPartCode": "d",
          "shaftDescription": "",
          "nominalDim": null,
          "dimTolerance": null,
          "direction": 1,
          "cp": 1,
          "holeNominal": 3.4,
          "holeTolerance": 0.000001,
          "holeCp": 1.33,
          "shaftNominal": 3,
          "shaftTolerance": 0,
          "shaftCp": 1,
          "shaftHoleAlign": "center",
          "shaftHoleOrder": "hole-first"
        }
      ]
    },
    {
      "id": "chain-2",
      "header": {
        "projectName": "carried",
        "responsibleDesigners": "",
        "date": "2024-01-03",
        "calculatedInterface": "",
        "axis": "X",
        "interfaceId": "2",
        "documentCode": "",
        "version": "1.0",
        "notes": ""
      },
      "specification": {
        "lowerLimit": -1,
        "upperLimit": 1,
        "gasketNominalGap": null,
        "gasketTolerance": null,
        "stackUpVariation": null,
        "gasketMinCompressionPct": null,
        "gasketMaxCompressionPct": null,
        "targetCpk": null,
        "objectiveType": "limits"
      },
      "chainRows": []
    }
  ]
}`;

describe("serializeProject", () => {
  it("writes the exact layout with version 6 and a fresh updatedAt", () => {
    expect(serializeProject(fixture)).toBe(expectedText);
  });

  it("writes non-finite numbers as null and leaves absent members out", () => {
    const row = { ...fixture.chains[0].chainRows[0], nominalDim: NaN, shaftHoleAlign: undefined };
    const project = { ...fixture, chains: [{ ...fixture.chains[0], chainRows: [row] }] };
    const text = serializeProject(project);
    expect(text).toContain('"nominalDim": null,');
    expect(text).not.toContain("shaftHoleAlign");
  });

  it("does not change the project it writes", () => {
    const project = createProject("P");
    const copy = structuredClone(project);
    serializeProject(project);
    expect(project).toEqual(copy);
  });
});

describe("parseProject", () => {
  it("reads back what was written, with version 6 and the time of writing", () => {
    expect(parseProject(serializeProject(fixture))).toEqual({
      ...fixture,
      version: 6,
      updatedAt: writtenAt,
      chains: [
        {
          ...fixture.chains[0],
          chainRows: [
            fixture.chains[0].chainRows[0],
            { ...fixture.chains[0].chainRows[1], shaftTolerance: 0 },
          ],
        },
        // A null target Cpk reads back as the default target.
        {
          ...fixture.chains[1],
          specification: { ...fixture.chains[1].specification, targetCpk: 1.5 },
        },
      ],
    });
  });

  it("round-trips a created project unchanged apart from updatedAt", () => {
    const project = createProject("Round trip", true, "zh-CN");
    vi.setSystemTime(new Date("2030-01-01T00:00:00.000Z"));
    const text = serializeProject(project);
    expect(parseProject(text)).toEqual({ ...project, updatedAt: "2030-01-01T00:00:00.000Z" });
    // A read specification lists targetCpk before objectiveType; from then on the text is stable.
    const reread = serializeProject(parseProject(text));
    expect(JSON.parse(reread)).toEqual(JSON.parse(text));
    expect(serializeProject(parseProject(reread))).toBe(reread);
  });

  it("fills what an older file leaves out and normalises its chains", () => {
    const text = JSON.stringify({
      version: 3,
      extra: true,
      chains: [
        {
          id: "c",
          legacy: 1,
          header: { requirementDescription: " Req ", referencedDocuments: "Doc" },
          chainRows: [{ itemType: "shaft-hole", holeShaftTolerance: 0.2 }],
        },
      ],
    });
    const project = parseProject(text);
    expect(project).toMatchObject({
      version: 3,
      projectName: "未命名项目",
      createdAt: writtenAt,
      updatedAt: writtenAt,
    });
    expect(Object.keys(project)).toEqual([
      "version",
      "projectName",
      "createdAt",
      "updatedAt",
      "chains",
    ]);
    const [chain] = project.chains;
    expect(chain).not.toHaveProperty("legacy");
    expect(chain.header.notes).toBe("Req\n\nDoc");
    expect(chain.chainRows[0]).toMatchObject({ no: 1, holeTolerance: 0.1, shaftTolerance: 0 });
    expect(serializeProject(project)).toMatch(/^\{\n {2}"version": 6,\n/);
  });

  it.each([
    ["a byte-order mark", '\uFEFF{"chains":[]}'],
    ["an empty chains list", '{"chains": []}'],
    ["an empty name", '{"projectName": "", "chains": []}'],
  ])("accepts %s", (_name, text) => {
    expect(parseProject(text).chains).toEqual([]);
  });

  it.each([
    [{ projectName: 5, version: "6", createdAt: null, updatedAt: ["x"] }],
    [{ projectName: null, version: null, createdAt: 1, updatedAt: {} }],
  ])("treats wrong-typed top-level values %j as missing", (fields) => {
    expect(parseProject(JSON.stringify({ ...fields, chains: [] }))).toEqual({
      version: 6,
      projectName: "未命名项目",
      createdAt: writtenAt,
      updatedAt: writtenAt,
      chains: [],
    });
  });

  it("fails on text that is not JSON with the parser's error", () => {
    expect(() => parseProject("{chains: []")).toThrow(SyntaxError);
    expect(() => parseProject("")).toThrow(SyntaxError);
  });

  it.each([
    ["a list", "[]"],
    ["a number", "6"],
    ["null", "null"],
    ["no chains", '{"projectName": "x"}'],
    ["chains that are a record", '{"chains": {"0": {}}}'],
    ["chains that are null", '{"chains": null}'],
    ["a null chain entry", '{"chains": [{}, null]}'],
    ["a null row entry", '{"chains": [{"chainRows": [null]}]}'],
    ["rows that are not a list", '{"chains": [{"chainRows": 3}]}'],
  ])("refuses %s as an invalid project", (_name, text) => {
    expect(() => parseProject(text)).toThrow(new Error("无效的项目文件格式"));
  });
});

describe("file names and dialogs", () => {
  it.each([
    ["Pump", "en-US", "Pump.kestrane.json"],
    ["", "en-US", "Untitled Project.kestrane.json"],
    ["", "zh-CN", "未命名项目.kestrane.json"],
    [" a/b ", "en-US", " a/b .kestrane.json"],
  ])("the file name of %j in %s is %j", (projectName, locale, expected) => {
    expect(defaultProjectFileName({ projectName }, locale)).toBe(expected);
  });

  it.each([
    ["open", "Open Project"],
    ["save", "Save Project"],
    ["save-as", "Save As"],
  ] as const)("the %s dialog is titled %j and filters project files", (kind, title) => {
    expect(projectDialogOptions("en-US", kind)).toEqual({
      title,
      filters: [{ name: "Kestrane Project", extensions: ["kestrane.json", "json"] }],
    });
  });

  it("names the extension", () => {
    expect(projectFileExtension).toBe(".kestrane.json");
  });
});
