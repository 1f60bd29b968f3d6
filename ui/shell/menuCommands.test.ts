import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appActions, appStore } from "../core/store";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { normalizeChain } from "../core/normalize";
import { saveProjectFile, saveProjectFileAs } from "../core/projectFlows";
import { createProject } from "../core/records";
import { openProjectCommand, saveProjectCommand } from "./menuCommands";

let host: FakeHost;
let alerts: string[];
const utf8 = (text: string) => new TextEncoder().encode(text);
const notProject = {
  "en-US":
    "The file could not be opened: it is not a Kestrane project file. The open project is unchanged.",
  "zh-CN": "无法打开该文件：它不是 Kestrane 项目文件。当前项目未改变。",
};

beforeEach(() => {
  host = installFakeHost();
  alerts = [];
  vi.stubGlobal("alert", (message: string) => alerts.push(message));
  vi.spyOn(console, "error").mockImplementation(() => {});
  localStorage.clear();
  appActions.newProject("Bracket");
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("openProjectCommand", () => {
  const cases: [string, Uint8Array][] = [
    ["truncated", utf8(`{"version":6,"chains":[{"id":"c1","chainRows":[{"no":1,`)],
    ["binary", new Uint8Array([0x25, 0x50, 0x44, 0x46, 0xff, 0xfe, 0x00, 0x01, 0x9c])],
    ["empty", new Uint8Array()],
    ["a list", utf8("[1,2,3]")],
    ["without chains", utf8(`{"projectName":"p"}`)],
    ["with an empty chain list", utf8(`{"projectName":"p","chains":[]}`)],
  ];
  it.each(
    (["en-US", "zh-CN"] as const).flatMap((locale) =>
      cases.map(([label, bytes]) => [locale, label, bytes] as const),
    ),
  )("in %s, a file %s leaves the project as it was and says so", async (locale, _label, bytes) => {
    appActions.setLocale(locale);
    const before = appStore.getState();
    host.openAnswer = "/home/u/bad.kestrane.json";
    host.files.set("/home/u/bad.kestrane.json", bytes);
    await openProjectCommand();
    const after = appStore.getState();
    expect(after.project).toBe(before.project);
    expect(after.projectFilePath).toBe(before.projectFilePath);
    expect(after.isDirty).toBe(before.isDirty);
    expect(alerts).toEqual([notProject[locale]]);
  });

  it.each([
    ["en-US", "The file could not be read: forbidden path: /etc/shadow"],
    ["zh-CN", "无法读取该文件：forbidden path: /etc/shadow"],
  ] as const)("in %s, a refused read tells the host's reason", async (locale, text) => {
    appActions.setLocale(locale);
    const before = appStore.getState().project;
    host.openAnswer = "/etc/shadow";
    host.forbidden.add("/etc/shadow");
    await openProjectCommand();
    expect(appStore.getState().project).toBe(before);
    expect(alerts).toEqual([text]);
  });

  it.each([
    ["en-US", "its chain “ID 2” has 10001 rows", "at most 10000 rows in a chain"],
    ["zh-CN", "尺寸链「编号 2」有 10001 行", "每条尺寸链最多 10000 行"],
  ] as const)(
    "in %s, a file with a chain of too many rows is refused, naming the chain",
    async (locale, said, limit) => {
      appActions.setLocale(locale);
      const before = appStore.getState().project;
      const rows = (count: number) => Array.from({ length: count }, () => ({ nominalDim: 1 }));
      host.openAnswer = "/home/u/huge.kestrane.json";
      host.files.set(
        "/home/u/huge.kestrane.json",
        utf8(
          JSON.stringify({
            chains: [
              { header: { interfaceId: "1" }, chainRows: rows(9_000) },
              { header: { interfaceId: "2" }, chainRows: rows(10_001) },
            ],
          }),
        ),
      );
      await openProjectCommand();
      expect(appStore.getState().project).toBe(before);
      expect(alerts).toHaveLength(1);
      expect(alerts[0]).toContain(said);
      expect(alerts[0]).toContain(limit);
    },
  );

  it.each([
    [
      "en-US",
      "The project file was not opened: at 200.0 MB it is larger than this program opens (at most 30 MB). The open project is unchanged.",
    ],
    [
      "zh-CN",
      "未打开项目文件：它有 200.0 MB，超过本程序能够打开的上限（最多 30 MB）。当前项目未改变。",
    ],
  ] as const)(
    "in %s, a file too large is refused for its size and says so",
    async (locale, text) => {
      appActions.setLocale(locale);
      const before = appStore.getState();
      host.openAnswer = "/home/u/big.kestrane.json";
      host.sizes.set("/home/u/big.kestrane.json", 200_000_000);
      await openProjectCommand();
      const after = appStore.getState();
      expect(after.project).toBe(before.project);
      expect(after.projectFilePath).toBe(before.projectFilePath);
      expect(alerts).toEqual([text]);
    },
  );

  it("loads a good file and says nothing; a cancelled dialog says nothing either", async () => {
    host.openAnswer = null;
    await openProjectCommand();
    host.openAnswer = "/home/u/good.kestrane.json";
    host.files.set("/home/u/good.kestrane.json", utf8(`{"projectName":"Good","chains":[{}]}`));
    await openProjectCommand();
    expect(appStore.getState().project.projectName).toBe("Good");
    expect(appStore.getState().projectFilePath).toBe("/home/u/good.kestrane.json");
    expect(alerts).toEqual([]);
  });
});

describe("saveProjectCommand", () => {
  beforeEach(() => appStore.setProjectSaving({ save: saveProjectFile, saveAs: saveProjectFileAs }));

  /** Opens a project of one chain of `rows` rows, the first described with `text`, and edits it. */
  function editedProject(rows: number, text = "") {
    const chain = normalizeChain({
      header: { interfaceId: "7", calculatedInterface: "Seat" },
      chainRows: Array.from({ length: rows }, (_, i) => ({ description: i ? "" : text })),
    });
    appActions.loadProject("/home/u/seat.kestrane.json", {
      ...createProject("Seat", false),
      chains: [chain],
    });
    appActions.setProjectName("Seat 2");
  }

  it.each([
    [
      "en-US",
      "a chain of too many rows",
      () => editedProject(10_001),
      "The project was not saved: its chain “ID 7 - Seat” has 10001 rows, more than a chain may hold (at most 10000 rows in a chain)",
    ],
    [
      "zh-CN",
      "a chain of too many rows",
      () => editedProject(10_001),
      "未保存项目：尺寸链「编号 7 — Seat」有 10001 行，超过每条尺寸链的上限（最多 10000 行）",
    ],
    [
      "en-US",
      "texts too large",
      () => editedProject(2, "x".repeat(30_000_000)),
      "The project was not saved: at 30.1 MB it is larger than this program opens (at most 30 MB)",
    ],
    [
      "zh-CN",
      "texts too large",
      () => editedProject(2, "x".repeat(30_000_000)),
      "未保存项目：它有 30.1 MB，超过本程序能够打开的上限（最多 30 MB）",
    ],
  ] as const)(
    "in %s, a project with %s is not saved by Save or Save As, and says so",
    async (locale, _label, arrange, said) => {
      appActions.setLocale(locale);
      arrange();
      const before = appStore.getState();
      host.saveAnswer = "/home/u/other.kestrane.json";
      for (const kind of ["save", "save-as"] as const) {
        await expect(saveProjectCommand(kind)).resolves.toMatchObject({ status: "refused" });
      }
      expect(alerts).toHaveLength(2);
      for (const alert of alerts) expect(alert).toContain(said);
      expect(host.calls).toEqual([]);
      expect(appStore.getState()).toMatchObject({
        project: before.project,
        projectFilePath: "/home/u/seat.kestrane.json",
        isDirty: true,
      });
    },
  );

  it("saves a chain made within the limit again once rows are deleted", async () => {
    editedProject(10_001);
    await saveProjectCommand("save");
    appActions.removeChainRow(appStore.getState().chainRows[0].id);
    await expect(saveProjectCommand("save")).resolves.toEqual({
      status: "saved",
      path: "/home/u/seat.kestrane.json",
    });
    expect(appStore.getState().isDirty).toBe(false);
  });
});
