import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { computeAnalysis } from "./engine";
import { deferred, installFakeHost, MemoryStorage, type FakeHost } from "../testing/fakeHost";
import { createChain, createProject, seedChainRows, type Project } from "./records";
import {
  entryWriteIdleMs,
  entryWriteMaxDelayMs,
  onStoredEntryRefused,
  storageKey,
} from "./persistence";
import { normalizeChain } from "./normalize";
import { maxChainRows, saveProjectFile, saveProjectFileAs } from "./projectFlows";
import { createAppStore, type AppStoreApi } from "./store";

let storage: MemoryStorage;
let host: FakeHost;

let stores: AppStoreApi[] = [];

/** A store at page start; a page before it has gone away, writing what it held. */
function newStore(): AppStoreApi {
  for (const store of stores) store.flushStoredEntry();
  const store = createAppStore({
    storage: () => storage,
    saving: { save: saveProjectFile, saveAs: saveProjectFileAs },
  });
  stores.push(store);
  return store;
}

/** The entry's text once the stores have written what they hold back. */
function storedText(): string | null {
  for (const store of stores) store.flushStoredEntry();
  return storage.getItem(storageKey);
}

function entry(): { state: Record<string, unknown>; version: number } {
  return JSON.parse(storedText() ?? "null");
}

function storeEntry(state: unknown, version: unknown = 0) {
  storage.setItem(storageKey, JSON.stringify({ state, version }));
}

function threeChainProject(): Project {
  const base = createProject("Three", true, "en-US");
  return { ...base, chains: [base.chains[0], createChain("2"), createChain("3")] };
}

beforeEach(() => {
  stores = [];
  storage = new MemoryStorage();
  host = installFakeHost();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("first start", () => {
  it("starts with a seeded untitled English project, all panels visible, nothing written", () => {
    const store = newStore();
    const state = store.getState();
    expect(state.project.projectName).toBe("Untitled Project");
    expect(state.project.chains).toHaveLength(1);
    expect(state.project.chains[0].header.interfaceId).toBe("1");
    expect(state.activeChainId).toBe(state.project.chains[0].id);
    expect(state.chainRows.map((row) => row.description)).toEqual(
      seedChainRows("en-US").map((row) => row.description),
    );
    expect(state.analysis).toEqual(computeAnalysis(state));
    expect(state).toMatchObject({
      locale: "en-US",
      projectFilePath: null,
      isDirty: false,
      activeView: "explorer",
      activeHelpTopic: "user-guide",
      sidebarVisible: true,
      previewOpen: true,
      bottomPanelOpen: true,
      headerDialogOpen: false,
      projectSettingsOpen: false,
      layoutBeforeHelp: null,
      layoutResetNonce: 0,
    });
    expect(storedText()).toBeNull();
    expect(store.isRestored()).toBe(true);
    const listener = vi.fn();
    store.onRestored(listener);
    expect(listener).toHaveBeenCalledTimes(1);
  });
});

describe("editing the active chain", () => {
  it("keeps the analysis through edits of texts only, and works it out again for the rest", () => {
    const store = newStore();
    const rowId = store.getState().chainRows[0].id;
    const kept = store.getState().analysis;
    store.getState().updateChainRow(rowId, { description: "Flange face" });
    store.getState().updateChainRow(rowId, { partCode: "F", shaftDescription: "x" });
    store.getState().setHeader({ interfaceId: "Seat" });
    expect(store.getState().analysis).toBe(kept);
    expect(store.getState().chainRows[0].description).toBe("Flange face");
    expect(store.getState().isDirty).toBe(true);

    for (const edit of [
      () => store.getState().updateChainRow(rowId, { description: "y", nominalDim: 9 }),
      () => store.getState().updateChainRow(rowId, { direction: -1 }),
      () => store.getState().setSpecification({ upperLimit: 0.1 }),
    ]) {
      const before = store.getState().analysis;
      edit();
      expect(store.getState().analysis).not.toBe(before);
    }
    expect(store.getState().analysis).toEqual(computeAnalysis(store.getState()));
  });

  it("changes row, chain, updatedAt, analysis and dirty flag in one update, and the entry", () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(new Date("2030-05-06T07:08:09.010Z"));
    const store = newStore();
    const listener = vi.fn();
    store.subscribe(listener);
    const before = store.getState();
    const rowId = before.chainRows[0].id;
    store.getState().updateChainRow(rowId, { nominalDim: 9 });

    const after = store.getState();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(after.chainRows[0].nominalDim).toBe(9);
    expect(after.chainRows[1]).toBe(before.chainRows[1]);
    expect(after.project.chains[0].chainRows).toBe(after.chainRows);
    expect(after.project.updatedAt).toBe("2030-05-06T07:08:09.010Z");
    expect(after.analysis.nominalGap).toBeCloseTo(9 - 8.3, 12);
    expect(after.isDirty).toBe(true);

    const text = storedText() ?? "";
    expect(text.startsWith('{"state":{"project":{"version":6,')).toBe(true);
    expect(text.endsWith(',"version":0}')).toBe(true);
    expect(Object.keys(entry().state)).toEqual([
      "project",
      "activeChainId",
      "locale",
      "projectFilePath",
      "previewOpen",
      "sidebarVisible",
      "bottomPanelOpen",
      "activeView",
      "activeHelpTopic",
      "isDirty",
    ]);
    const stored = entry().state.project as Project;
    expect(stored.chains[0].chainRows[0].nominalDim).toBe(9);
  });

  it("writes the entry as the compact JSON of the stored fields after every kind of update", () => {
    const store = newStore();
    const expected = () => {
      const s = store.getState();
      return JSON.stringify({
        state: {
          project: s.project,
          activeChainId: s.activeChainId,
          locale: s.locale,
          projectFilePath: s.projectFilePath,
          previewOpen: s.previewOpen,
          sidebarVisible: s.sidebarVisible,
          bottomPanelOpen: s.bottomPanelOpen,
          activeView: s.activeView,
          activeHelpTopic: s.activeHelpTopic,
          isDirty: s.isDirty,
        },
        version: 0,
      });
    };
    const steps: (() => void)[] = [
      () => store.getState().updateChainRow(store.getState().chainRows[2].id, { holeNominal: 4 }),
      () => store.getState().addToleranceChain(),
      () => store.getState().addChainRow(),
      () => store.getState().selectChain(store.getState().project.chains[0].id),
      () => store.getState().setSpecification({ lowerLimit: "NA", targetCpk: null }),
      () => store.getState().togglePreview(),
      () => store.getState().setLocale("zh-CN"),
    ];
    for (const step of steps) {
      step();
      expect(storedText()).toBe(expected());
    }
  });

  it("lays header and specification patches over the working copy", () => {
    const store = newStore();
    store.getState().setHeader({ notes: "n" });
    store.getState().setSpecification({ upperLimit: "NA" });
    const state = store.getState();
    expect(state.header.notes).toBe("n");
    expect(state.header.interfaceId).toBe("1");
    expect(state.specification.upperLimit).toBe("NA");
    expect(state.specification.lowerLimit).toBe(-1);
    expect(state.project.chains[0].specification).toBe(state.specification);
    expect(state.analysis.cp).toBe("NA");
  });

  it("reorders: equal positions change nothing; otherwise rows are renumbered", () => {
    const store = newStore();
    const [a, b, c] = store.getState().chainRows.map((row) => row.id);
    const before = store.getState();
    store.getState().reorderChainRows(1, 1);
    expect(store.getState()).toBe(before);
    expect(storedText()).toBeNull();

    store.getState().reorderChainRows(0, 2);
    expect(store.getState().chainRows.map((row) => [row.id, row.no])).toEqual([
      [b, 1],
      [c, 2],
      [a, 3],
    ]);
    expect(store.getState().isDirty).toBe(true);
    store.getState().reorderChainRows(0, -1);
    expect(store.getState().chainRows.map((row) => row.id)).toEqual([c, a, b]);
  });

  it("numbers an added row after the row count, so a delete can leave two equal numbers", () => {
    const store = newStore();
    store.getState().removeChainRow(store.getState().chainRows[1].id);
    store.getState().addChainRow();
    const rows = store.getState().chainRows;
    expect(rows.map((row) => row.no)).toEqual([1, 3, 3]);
    expect(rows[2]).toMatchObject({ itemType: "linear", direction: 1, cp: 1, nominalDim: null });
    expect("shaftHoleAlign" in rows[2]).toBe(false);
  });

  it("adds no row to a chain that holds the most rows", () => {
    const store = newStore();
    const chain = normalizeChain({
      chainRows: Array.from({ length: maxChainRows - 1 }, () => ({})),
    });
    store.getState().loadProject(null, { ...createProject("Full", false), chains: [chain] });
    store.getState().addChainRow();
    expect(store.getState().chainRows).toHaveLength(maxChainRows);
    const full = store.getState();
    store.getState().addChainRow();
    expect(store.getState()).toBe(full);
  });

  it("removes the members a row patch gives as undefined", () => {
    const store = newStore();
    const fit = store.getState().chainRows[2];
    store.getState().updateChainRow(fit.id, {
      itemType: "linear",
      shaftHoleAlign: undefined,
      shaftHoleOrder: undefined,
    });
    const row = store.getState().chainRows[2];
    expect(row).toMatchObject({ id: fit.id, itemType: "linear", partCode: "D" });
    expect("shaftHoleAlign" in row || "shaftHoleOrder" in row).toBe(false);
  });

  it("ignores row actions for an id no row has", () => {
    const store = newStore();
    const before = store.getState();
    store.getState().updateChainRow("missing", { nominalDim: 1 });
    store.getState().removeChainRow("missing");
    expect(store.getState()).toBe(before);
  });
});

describe("chains and projects", () => {
  it("never removes the last chain; removing the active one of three selects the first left", () => {
    const store = newStore();
    const only = store.getState().activeChainId;
    store.getState().removeToleranceChain(only);
    expect(store.getState().project.chains).toHaveLength(1);

    store.getState().addToleranceChain();
    store.getState().addToleranceChain();
    const ids = store.getState().project.chains.map((chain) => chain.id);
    expect(store.getState().project.chains.map((c) => c.header.interfaceId)).toEqual([
      "1",
      "2",
      "3",
    ]);
    expect(store.getState().activeChainId).toBe(ids[2]);
    expect(store.getState().chainRows).toEqual([]);

    store.getState().selectChain(ids[1]);
    store.getState().removeToleranceChain(ids[1]);
    expect(store.getState().activeChainId).toBe(ids[0]);
    expect(store.getState().project.chains.map((c) => c.id)).toEqual([ids[0], ids[2]]);
    store.getState().addToleranceChain();
    expect(store.getState().header.interfaceId).toBe("3");
  });

  it("keeps the active chain when another is removed", () => {
    const store = newStore();
    store.getState().loadProject(null, threeChainProject());
    const ids = store.getState().project.chains.map((chain) => chain.id);
    store.getState().selectChain(ids[2]);
    store.getState().removeToleranceChain(ids[0]);
    expect(store.getState().activeChainId).toBe(ids[2]);
  });

  it("selecting commits the edits, and an unknown id changes nothing at all", () => {
    const store = newStore();
    store.getState().loadProject(null, threeChainProject());
    const [first, second] = store.getState().project.chains.map((chain) => chain.id);
    store.getState().setHeader({ notes: "edited" });
    store.getState().selectChain(second);
    expect(store.getState().header.interfaceId).toBe("2");
    store.getState().selectChain(first);
    expect(store.getState().header.notes).toBe("edited");

    const before = store.getState();
    const entryBefore = storedText();
    store.getState().selectChain("no-such-chain");
    expect(store.getState()).toBe(before);
    expect(storedText()).toBe(entryBefore);
  });

  it("names a project, setting updatedAt and the dirty flag but keeping the working copy", () => {
    const store = newStore();
    const before = store.getState();
    store.getState().setProjectName("  Gear ");
    const after = store.getState();
    expect(after.project.projectName).toBe("  Gear ");
    expect(after.isDirty).toBe(true);
    expect(after.chainRows).toBe(before.chainRows);
    expect(after.analysis).toBe(before.analysis);
  });

  it("creates a new project in Chinese and asks for a path at the next save", async () => {
    const store = newStore();
    store.getState().loadProject("/home/u/old.kestrane.json", threeChainProject());
    store.getState().setLocale("zh-CN");
    store.getState().newProject("   ");
    const state = store.getState();
    expect(state.project.projectName).toBe("未命名项目");
    expect(state.chainRows.map((row) => row.description)).toEqual(
      seedChainRows("zh-CN").map((row) => row.description),
    );
    expect(state.projectFilePath).toBeNull();
    expect(state.isDirty).toBe(true);

    host.saveAnswer = null;
    await expect(store.getState().saveProject()).resolves.toEqual({ status: "cancelled" });
    expect(host.callsOf("plugin:dialog|save")[0].args).toMatchObject({
      options: { title: "保存项目", defaultPath: "未命名项目.kestrane.json" },
    });
  });

  it("loads a project with its path and a clean flag; one without chains is ignored", () => {
    const store = newStore();
    store.getState().setProjectName("dirty");
    const before = store.getState();
    store.getState().loadProject("/x.json", { ...threeChainProject(), chains: [] });
    expect(store.getState()).toBe(before);

    const project = threeChainProject();
    store.getState().loadProject("/home/u/three.kestrane.json", project);
    const state = store.getState();
    expect(state.project).toBe(project);
    expect(state.activeChainId).toBe(project.chains[0].id);
    expect(state.projectFilePath).toBe("/home/u/three.kestrane.json");
    expect(state.isDirty).toBe(false);
  });
});

describe("saving", () => {
  function loaded(path: string | null) {
    const store = newStore();
    store.getState().loadProject(path, createProject("Gear", true, "en-US"));
    store.getState().updateChainRow(store.getState().chainRows[0].id, { nominalDim: 42 });
    return store;
  }

  it("writes to the remembered path, then clears the dirty flag", async () => {
    const store = loaded("/home/u/gear.kestrane.json");
    const outcome = await store.getState().saveProject();
    expect(outcome).toEqual({ status: "saved", path: "/home/u/gear.kestrane.json" });
    expect(host.callsOf("plugin:dialog|save")).toHaveLength(0);
    const written = JSON.parse(host.text("/home/u/gear.kestrane.json") ?? "") as Project;
    expect(written.chains[0].chainRows[0].nominalDim).toBe(42);
    expect(store.getState().isDirty).toBe(false);
    expect(store.getState().project.chains[0].chainRows[0].nominalDim).toBe(42);
    expect(entry().state.projectFilePath).toBe("/home/u/gear.kestrane.json");
  });

  it("takes over the path chosen after a failed remembered write", async () => {
    const store = loaded("/mnt/gone/gear.kestrane.json");
    host.forbidden.add("/mnt/gone/gear.kestrane.json");
    host.saveAnswer = "/home/u/gear.kestrane.json";
    await store.getState().saveProject();
    expect(host.callsOf("plugin:dialog|save")[0].args).toMatchObject({
      options: { defaultPath: "/mnt/gone/gear.kestrane.json" },
    });
    expect(store.getState().projectFilePath).toBe("/home/u/gear.kestrane.json");
    expect(store.getState().isDirty).toBe(false);
  });

  it.each([
    ["cancelled", () => null],
    [
      "failed",
      () => {
        throw "dialog broke";
      },
    ],
  ])("changes nothing when the save ends %s", async (status, dialog) => {
    const store = loaded(null);
    host.saveAnswer = dialog;
    const before = store.getState();
    const outcome = await store.getState().saveProject();
    expect(outcome.status).toBe(status);
    expect(store.getState()).toBe(before);
  });

  it("save as proposes the file name only, also with a remembered path", async () => {
    const store = loaded("/home/u/gear.kestrane.json");
    host.saveAnswer = "/home/u/gear-2.kestrane.json";
    await store.getState().saveProjectAs();
    expect(host.callsOf("plugin:dialog|save")[0].args).toMatchObject({
      options: { title: "Save As", defaultPath: "Gear.kestrane.json" },
    });
    expect(store.getState().projectFilePath).toBe("/home/u/gear-2.kestrane.json");
  });

  it("keeps an edit made while the save waits, and stays dirty", async () => {
    const store = loaded(null);
    const dialog = deferred<string | null>();
    host.saveAnswer = dialog.promise;
    const pending = store.getState().saveProject();
    store.getState().updateChainRow(store.getState().chainRows[1].id, { nominalDim: 7 });
    dialog.resolve("/home/u/gear.kestrane.json");
    await expect(pending).resolves.toEqual({ status: "saved", path: "/home/u/gear.kestrane.json" });

    const written = JSON.parse(host.text("/home/u/gear.kestrane.json") ?? "") as Project;
    expect(written.chains[0].chainRows[1].nominalDim).toBe(8.3);
    const state = store.getState();
    expect(state.project.chains[0].chainRows[1].nominalDim).toBe(7);
    expect(state.chainRows[1].nominalDim).toBe(7);
    expect(state.projectFilePath).toBe("/home/u/gear.kestrane.json");
    expect(state.isDirty).toBe(true);
    const stored = entry().state.project as Project;
    expect(stored.chains[0].chainRows[1].nominalDim).toBe(7);
  });

  it("stays dirty when an older save finishes after a newer one and its file is remembered", async () => {
    const store = loaded(null);
    const saveDialog = deferred<string | null>();
    const saveAsDialog = deferred<string | null>();
    host.saveAnswer = saveDialog.promise;
    const save = store.getState().saveProject();
    await Promise.resolve();
    store.getState().updateChainRow(store.getState().chainRows[1].id, { nominalDim: 7 });
    host.saveAnswer = saveAsDialog.promise;
    const saveAs = store.getState().saveProjectAs();
    saveAsDialog.resolve("/home/u/edited.kestrane.json");
    await saveAs;
    expect(store.getState()).toMatchObject({
      projectFilePath: "/home/u/edited.kestrane.json",
      isDirty: false,
    });
    saveDialog.resolve("/home/u/older.kestrane.json");
    await save;
    const older = JSON.parse(host.text("/home/u/older.kestrane.json") ?? "") as Project;
    expect(older.chains[0].chainRows[1].nominalDim).toBe(8.3);
    expect(store.getState()).toMatchObject({
      projectFilePath: "/home/u/older.kestrane.json",
      isDirty: true,
    });
  });

  it("does not give the saved file's path to a project created while the save waited", async () => {
    const store = loaded(null);
    const dialog = deferred<string | null>();
    host.saveAnswer = dialog.promise;
    const pending = store.getState().saveProject();
    store.getState().newProject("Other");
    dialog.resolve("/home/u/gear.kestrane.json");
    await pending;
    expect(store.getState().project.projectName).toBe("Other");
    expect(store.getState().projectFilePath).toBeNull();
    expect(store.getState().isDirty).toBe(true);
  });
});

describe("view state", () => {
  it("remembers the layout around the help view", () => {
    const store = newStore();
    store.getState().setPreviewOpen(false);
    store.getState().setActiveView("help");
    expect(store.getState()).toMatchObject({
      activeView: "help",
      sidebarVisible: false,
      previewOpen: false,
      layoutBeforeHelp: { sidebarVisible: true, previewOpen: false },
    });
    store.getState().setActiveHelpTopic("formulas");
    expect(store.getState().activeHelpTopic).toBe("formulas");
    expect(store.getState().layoutBeforeHelp).toEqual({ sidebarVisible: true, previewOpen: false });
    store.getState().setActiveView("explorer");
    expect(store.getState()).toMatchObject({
      activeView: "explorer",
      sidebarVisible: true,
      previewOpen: false,
      layoutBeforeHelp: null,
    });
  });

  it("after a restart in the help view, going back leaves both panels hidden", () => {
    newStore().getState().setActiveHelpTopic("formulas");
    const restarted = newStore();
    expect(restarted.getState()).toMatchObject({ activeView: "help", layoutBeforeHelp: null });
    restarted.getState().setActiveView("explorer");
    expect(restarted.getState()).toMatchObject({ sidebarVisible: false, previewOpen: false });
  });

  it("resets the layout and raises the counter", () => {
    const store = newStore();
    store.getState().toggleSidebar();
    store.getState().toggleBottomPanel();
    store.getState().setActiveView("help");
    store.getState().resetLayout();
    expect(store.getState()).toMatchObject({
      activeView: "explorer",
      layoutBeforeHelp: null,
      sidebarVisible: true,
      previewOpen: true,
      bottomPanelOpen: true,
      layoutResetNonce: 1,
    });
  });
});

describe("restore", () => {
  it("restores a stored entry, with the first chain when the active one is gone", () => {
    const project = threeChainProject();
    storeEntry({
      project,
      activeChainId: "vanished",
      locale: "zh-CN",
      projectFilePath: "/home/u/three.kestrane.json",
      previewOpen: false,
      sidebarVisible: null,
      activeView: "explorer",
    });
    const text = storedText();
    const state = newStore().getState();
    expect(state.project.chains.map((c) => c.id)).toEqual(project.chains.map((c) => c.id));
    expect(state.activeChainId).toBe(project.chains[0].id);
    expect(state.chainRows.map((row) => row.id)).toEqual(
      project.chains[0].chainRows.map((row) => row.id),
    );
    expect(state.analysis).toEqual(computeAnalysis(project.chains[0]));
    expect(state).toMatchObject({
      locale: "zh-CN",
      projectFilePath: "/home/u/three.kestrane.json",
      isDirty: false,
      previewOpen: false,
      sidebarVisible: true,
      bottomPanelOpen: true,
      activeHelpTopic: "user-guide",
    });
    expect(storedText()).toBe(text);
  });

  it("restores the dirty flag with the project; an entry written without it restores clean", async () => {
    const store = newStore();
    store.getState().setProjectName("Edited");
    expect(entry().state).toMatchObject({ project: { projectName: "Edited" }, isDirty: true });
    const restarted = newStore();
    expect(restarted.getState()).toMatchObject({
      project: { projectName: "Edited" },
      isDirty: true,
    });

    host.saveAnswer = "/home/u/edited.kestrane.json";
    await restarted.getState().saveProject();
    expect(newStore().getState().isDirty).toBe(false);

    const { isDirty: _left, ...older } = entry().state;
    storeEntry({ ...older, project: { ...threeChainProject(), projectName: "Older" } });
    expect(newStore().getState()).toMatchObject({
      project: { projectName: "Older" },
      isDirty: false,
    });
  });

  it("restores a chain of more rows than a file may hold whole; it saves once rows are deleted", async () => {
    const long = normalizeChain({
      chainRows: Array.from({ length: maxChainRows + 1 }, (_, i) => ({ nominalDim: i })),
    });
    storeEntry({
      project: { ...createProject("Old build", false), chains: [long] },
      projectFilePath: "/home/u/old.kestrane.json",
    });
    const store = newStore();
    expect(store.getState().chainRows.map((row) => row.nominalDim)).toEqual(
      long.chainRows.map((row) => row.nominalDim),
    );
    store.getState().addChainRow();
    expect(store.getState().chainRows).toHaveLength(maxChainRows + 1);
    await expect(store.getState().saveProject()).resolves.toMatchObject({ status: "refused" });
    expect(host.calls).toEqual([]);

    store.getState().removeChainRow(store.getState().chainRows[0].id);
    await expect(store.getState().saveProject()).resolves.toMatchObject({ status: "saved" });
    const written = JSON.parse(host.text("/home/u/old.kestrane.json") ?? "") as Project;
    expect(written.chains[0].chainRows).toHaveLength(maxChainRows);
  });

  it("builds a seeded project in the stored language when the entry has none", () => {
    storeEntry({ project: null, locale: "zh-CN" });
    const state = newStore().getState();
    expect(state.locale).toBe("zh-CN");
    expect(state.project.projectName).toBe("未命名项目");
    expect(state.chainRows[0].description).toBe(seedChainRows("zh-CN")[0].description);
  });

  it.each([
    ["text that is not JSON", () => storage.setItem(storageKey, "{not json")],
    ["a list", () => storage.setItem(storageKey, "[1]")],
    ["an object without state", () => storage.setItem(storageKey, '{"version":0}')],
    ["another version", () => storeEntry({ project: threeChainProject(), locale: "zh-CN" }, 3)],
    ["chains that are not a list", () => storeEntry({ project: { chains: {} }, locale: "zh-CN" })],
    ["a null chain", () => storeEntry({ project: { chains: [null] }, locale: "zh-CN" })],
    ["no chain at all", () => storeEntry({ project: { chains: [] }, locale: "zh-CN" })],
    ["a project that is a number", () => storeEntry({ project: 5, locale: "zh-CN" })],
  ])("starts from the created state on %s", (_label, arrange) => {
    arrange();
    const store = newStore();
    expect(store.getState()).toMatchObject({
      locale: "en-US",
      isDirty: false,
      projectFilePath: null,
    });
    expect(store.getState().project.projectName).toBe("Untitled Project");
    expect(store.isRestored()).toBe(true);
  });

  it("gives a stored chain whose id an earlier chain has a new id, so one edit changes one chain", () => {
    const base = threeChainProject();
    const twin = { ...base.chains[1], id: base.chains[0].id };
    storeEntry({ project: { ...base, chains: [base.chains[0], twin] }, locale: "en-US" });
    const store = newStore();
    const [first, second] = store.getState().project.chains;
    expect(first.id).toBe(base.chains[0].id);
    expect(second.id).not.toBe(first.id);
    store.getState().selectChain(second.id);
    store.getState().setHeader({ notes: "second only" });
    const chains = store.getState().project.chains;
    expect(chains.map((chain) => chain.header.notes)).toEqual(["", "second only"]);
    expect(chains[0].chainRows).toHaveLength(3);
  });

  it("fills a stored project's missing name and times instead of failing later", () => {
    storeEntry({ project: { chains: [{}] }, locale: "en-US" });
    const project = newStore().getState().project;
    expect(project.projectName).toBe("Untitled Project");
    expect(typeof project.createdAt).toBe("string");
    expect(project.version).toBe(6);
  });
});

describe("restore of members the program does not know", () => {
  it("drops them, so a deeply nested one cannot make every later write fail", () => {
    const base = createProject("Deep", true, "en-US");
    const deep = "[".repeat(5000) + "]".repeat(5000);
    const chain = JSON.stringify({ ...base.chains[0], extra: 1 });
    const project = `{"projectName":"Deep","chains":[${chain.slice(0, -1)},"deep":${deep}}],"deep":${deep}}`;
    storage.setItem(storageKey, `{"state":{"project":${project},"locale":"en-US"},"version":0}`);
    const store = newStore();
    expect(Object.keys(store.getState().project).sort()).toEqual([
      "chains",
      "createdAt",
      "projectName",
      "updatedAt",
      "version",
    ]);
    expect(Object.keys(store.getState().project.chains[0]).sort()).toEqual([
      "chainRows",
      "header",
      "id",
      "specification",
    ]);
    store.getState().setProjectName("Deep 2");
    expect(storedText()).not.toContain('deep"');
    expect(entry().state.project).toMatchObject({ projectName: "Deep 2" });
  });
});

describe("storage failures", () => {
  it("works without any local storage, warning at each update", () => {
    const store = createAppStore({
      storage: () => {
        throw new DOMException("denied", "SecurityError");
      },
    });
    expect(store.isRestored()).toBe(true);
    store.getState().setProjectName("No storage");
    store.getState().togglePreview();
    expect(store.getState().project.projectName).toBe("No storage");
    expect(console.warn).toHaveBeenCalledTimes(2);
  });

  it("keeps the change in memory and the entry's old text when a write is refused, and says so once until a write succeeds", () => {
    const refused = vi.fn();
    onStoredEntryRefused(refused);
    try {
      const store = newStore();
      store.getState().setProjectName("First");
      const text = storedText();
      storage.refuseWrites = true;
      expect(() => store.getState().setProjectName("Second")).not.toThrow();
      expect(store.getState().project.projectName).toBe("Second");
      expect(storedText()).toBe(text);
      expect(console.error).toHaveBeenCalled();
      store.getState().setProjectName("Third");
      storedText();
      expect(refused).toHaveBeenCalledTimes(1);
      storage.refuseWrites = false;
      store.getState().setProjectName("Fourth");
      expect(storedText()).toContain("Fourth");
      storage.refuseWrites = true;
      store.getState().setProjectName("Fifth");
      storedText();
      expect(refused).toHaveBeenCalledTimes(2);
    } finally {
      onStoredEntryRefused(null);
    }
  });
});

describe("writing the entry", () => {
  it("writes once, after the updates have stopped, whatever the number of keystrokes", () => {
    vi.useFakeTimers();
    try {
      const store = newStore();
      const setItem = vi.spyOn(storage, "setItem");
      const id = store.getState().chainRows[0].id;
      for (const nominal of [1, 12, 123, 1234]) {
        store.getState().updateChainRow(id, { nominalDim: nominal });
        vi.advanceTimersByTime(entryWriteIdleMs / 2);
      }
      expect(setItem).not.toHaveBeenCalled();
      vi.advanceTimersByTime(entryWriteIdleMs);
      expect(setItem).toHaveBeenCalledTimes(1);
      expect(entry().state.project).toMatchObject({
        chains: [{ chainRows: [{ nominalDim: 1234 }, {}, {}] }],
      });

      // Updates that never stop are written all the same, at the latest after the longest delay.
      setItem.mockClear();
      for (let elapsed = 0; elapsed <= entryWriteMaxDelayMs; elapsed += entryWriteIdleMs / 3) {
        store.getState().updateChainRow(id, { nominalDim: elapsed });
        vi.advanceTimersByTime(entryWriteIdleMs / 3);
      }
      expect(setItem).toHaveBeenCalledTimes(1);
    } finally {
      vi.useRealTimers();
    }
  });

  it("stores the last edit before a save, a new project and an opened one take over", async () => {
    const store = newStore();
    const id = store.getState().chainRows[0].id;
    const storedNominal = () =>
      (JSON.parse(storage.getItem(storageKey) ?? "null")?.state.project as Project | undefined)
        ?.chains[0].chainRows[0]?.nominalDim;

    store.getState().updateChainRow(id, { nominalDim: 41 });
    host.saveAnswer = null;
    const save = store.getState().saveProject();
    expect(storedNominal()).toBe(41);
    await save;

    store.getState().updateChainRow(id, { nominalDim: 42 });
    store.getState().newProject("Next");
    expect(storedNominal()).toBe(42);

    const next = store.getState().chainRows[0].id;
    store.getState().updateChainRow(next, { nominalDim: 43 });
    store.getState().loadProject("/home/u/other.kestrane.json", threeChainProject());
    expect(storedNominal()).toBe(43);
  });

  it("writes exactly what JSON writes, also after edits that reuse the unchanged records", () => {
    const store = newStore();
    const state = () => store.getState();
    const expected = () =>
      JSON.stringify({
        state: {
          project: state().project,
          activeChainId: state().activeChainId,
          locale: state().locale,
          projectFilePath: state().projectFilePath,
          previewOpen: state().previewOpen,
          sidebarVisible: state().sidebarVisible,
          bottomPanelOpen: state().bottomPanelOpen,
          activeView: state().activeView,
          activeHelpTopic: state().activeHelpTopic,
          isDirty: state().isDirty,
        },
        version: 0,
      });
    const steps = [
      () => state().addToleranceChain(),
      () => state().updateChainRow(state().project.chains[0].chainRows[2].id, {}),
      () => state().selectChain(state().project.chains[0].id),
      () => state().updateChainRow(state().chainRows[2].id, { shaftHoleAlign: undefined }),
      () => state().updateChainRow(state().chainRows[1].id, { description: 'quote " and \\n' }),
      () => state().setHeader({ notes: "汉字 ±μ" }),
      () => state().setSpecification({ lowerLimit: "NA", targetCpk: null }),
    ];
    for (const step of steps) {
      step();
      expect(storedText()).toBe(expected());
    }
  });
});
