/**
 * The application store: the open project, the active chain's working copy with its analysis,
 * the interface language, the open file's path, the dirty flag and the view state. Every edit
 * is one action of this store and one state update. The stored part is written to local storage
 * under `kestrane-app` after the updates, once the page has been idle for a moment (never on the
 * keystroke itself), and at once before a save, before a project is replaced and when the page
 * is hidden, unloaded or its window closes (`flushStoredEntry`). It is restored, synchronously,
 * when the store is created, before the first view is drawn (persistence.ts holds the stored
 * part, its restore and the deferred write). The store is a plain one, without React: views
 * observe it through the hooks of workspace/storeHooks.ts. It writes no file itself: a save
 * goes through the file flows the page root hands in (`setProjectSaving`).
 */
import { persist } from "zustand/middleware";
import { createStore, type StoreApi } from "zustand/vanilla";
import { analysisBlindRowFields, computeAnalysis, type Analysis } from "./engine";
import { normalizeChainRow, workingCopyOf } from "./normalize";
import {
  defaultStorage,
  entryStorage,
  restoredPart,
  storageKey,
  storageVersion,
  storedPart,
} from "./persistence";
import { maxChainRows, type SaveOutcome } from "./projectFlows";
import {
  commitWorkingCopy,
  createChain,
  createProject,
  nowIso,
  type Chain,
  type ChainHeader,
  type ChainRow,
  type Project,
  type Specification,
  type WorkingCopy,
} from "./records";
import { defaultLocale, translate, type Locale } from "./texts";

export type ActiveView = "explorer" | "help";

/** The panel visibility just before the help view was opened. */
export interface LayoutBeforeHelp {
  readonly sidebarVisible: boolean;
  readonly previewOpen: boolean;
}

export interface AppState {
  readonly project: Project;
  readonly activeChainId: string;
  readonly locale: Locale;
  readonly projectFilePath: string | null;
  readonly isDirty: boolean;
  readonly header: ChainHeader;
  readonly specification: Specification;
  readonly chainRows: readonly ChainRow[];
  readonly activeView: ActiveView;
  readonly activeHelpTopic: string;
  readonly layoutBeforeHelp: LayoutBeforeHelp | null;
  readonly sidebarVisible: boolean;
  readonly previewOpen: boolean;
  readonly bottomPanelOpen: boolean;
  readonly headerDialogOpen: boolean;
  readonly projectSettingsOpen: boolean;
  readonly layoutResetNonce: number;
  readonly analysis: Analysis;
  /**
   * Changes whenever the working copy is replaced by a chain's own (a project opened or created,
   * another chain selected, a chain added or removed), never on an edit of it: views that follow
   * edits late tell by it that what they show belongs to a chain no longer in the table.
   */
  readonly workingCopyId: number;
}

export interface AppActions {
  setHeader(patch: Partial<ChainHeader>): void;
  setSpecification(patch: Partial<Specification>): void;
  updateChainRow(rowId: string, patch: Partial<ChainRow>): void;
  addChainRow(): void;
  removeChainRow(rowId: string): void;
  reorderChainRows(sourceIndex: number, targetIndex: number): void;

  setProjectName(name: string): void;
  selectChain(chainId: string): void;
  addToleranceChain(): void;
  removeToleranceChain(chainId: string): void;
  newProject(name: string): void;
  loadProject(path: string | null, project: Project): void;
  saveProject(): Promise<SaveOutcome>;
  saveProjectAs(): Promise<SaveOutcome>;

  setLocale(locale: Locale): void;
  setActiveView(view: ActiveView): void;
  setActiveHelpTopic(topic: string): void;
  toggleSidebar(): void;
  togglePreview(): void;
  toggleBottomPanel(): void;
  setSidebarVisible(visible: boolean): void;
  setPreviewOpen(open: boolean): void;
  setBottomPanelOpen(open: boolean): void;
  setHeaderDialogOpen(open: boolean): void;
  setProjectSettingsOpen(open: boolean): void;
  resetLayout(): void;
}

export type AppStore = AppState & AppActions;

export const defaultHelpTopic = "user-guide";

/** How the store writes its project file; the page root hands in the file flows. */
export interface ProjectSaving {
  /** Writes to `path` when there is one, else (or when that write fails) to a path asked for. */
  save(path: string | null, project: Project, locale: Locale): Promise<SaveOutcome>;
  /** Writes to a path asked for. */
  saveAs(project: Project, locale: Locale): Promise<SaveOutcome>;
}

/** A store (`getState`, `setState`, `subscribe`) with the end-of-restore signals. */
export type AppStoreApi = StoreApi<AppStore> & {
  /** Whether the restore at creation has finished. */
  isRestored(): boolean;
  /** Calls `listener` when the restore has finished (at once when it already has). */
  onRestored(listener: () => void): () => void;
  /** The store's actions: fixed functions that never change. */
  actions: AppActions;
  /** Writes the stored part now if an update has not been written yet. */
  flushStoredEntry(): void;
  /** Hands in the flows a save writes through (until then, a save fails). */
  setProjectSaving(saving: ProjectSaving): void;
};

export interface AppStoreOptions {
  /**
   * Where the stored part lives. A function so that a storage that cannot even be reached
   * (access throws) is told apart from one that refuses a write. Null or a throw: no
   * persistence.
   */
  storage?: () => Storage | null | undefined;
  /** The flows a save writes through from the start (see `setProjectSaving`). */
  saving?: ProjectSaving;
}

type Setter = StoreApi<AppStore>["setState"];

function workingCopyOfState(state: AppState): WorkingCopy {
  return { header: state.header, specification: state.specification, chainRows: state.chainRows };
}

let workingCopies = 0;

/** The state fields that make `chain` of `project` the active chain. */
function switchToChain(project: Project, chain: Chain) {
  const copy = workingCopyOf(chain);
  workingCopies += 1;
  return {
    project,
    activeChainId: chain.id,
    workingCopyId: workingCopies,
    header: copy.header,
    specification: copy.specification,
    chainRows: copy.chainRows,
    analysis: computeAnalysis(copy),
  };
}

/** A row with a patch laid over it; a member the patch gives as undefined is removed. */
function mergedRow(row: ChainRow, patch: Partial<ChainRow>): ChainRow {
  const merged = { ...row, ...patch };
  if (!Object.values(patch).some((value) => value === undefined)) return merged;
  const kept: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(merged)) {
    if (value !== undefined || !(key in patch)) kept[key] = value;
  }
  return kept as unknown as ChainRow;
}

function createdState(): AppState {
  const project = createProject(
    translate(defaultLocale, "common.unnamedProject"),
    true,
    defaultLocale,
  );
  return {
    ...switchToChain(project, project.chains[0]),
    locale: defaultLocale,
    projectFilePath: null,
    isDirty: false,
    activeView: "explorer",
    activeHelpTopic: defaultHelpTopic,
    layoutBeforeHelp: null,
    sidebarVisible: true,
    previewOpen: true,
    bottomPanelOpen: true,
    headerDialogOpen: false,
    projectSettingsOpen: false,
    layoutResetNonce: 0,
  };
}

/** Builds a store. The page uses the one instance `appStore`; tests build their own. */
export function createAppStore(options: AppStoreOptions = {}): AppStoreApi {
  // Counts changes of the project's content, and replacements of the whole project (new, open).
  // A save compares them with the values it started with to know what happened meanwhile.
  let revision = 0;
  let generation = 0;
  // Writes a pending stored entry at once (set once the storage adapter exists).
  let flushPending: () => void = () => undefined;

  let restored = false;
  const restoreListeners = new Set<() => void>();
  const finishRestore = () => {
    if (restored) return;
    restored = true;
    for (const listener of restoreListeners) listener();
    restoreListeners.clear();
  };
  const onRestored = (listener: () => void) => {
    if (restored) listener();
    else restoreListeners.add(listener);
    return () => {
      restoreListeners.delete(listener);
    };
  };
  let builtActions: AppActions | undefined;
  const notHandedIn = () => Promise.reject(new Error("no save flows have been handed in"));
  let saving: ProjectSaving = options.saving ?? { save: notHandedIn, saveAs: notHandedIn };

  const actions = (set: Setter, get: () => AppStore): AppActions => {
    /**
     * The common path of every edit of the active chain: one state update. An edit that changes
     * nothing the analysis reads (a header, a row's texts) keeps the analysis it had, so that
     * the views drawn from it are left alone while such a text is typed.
     */
    const applyEdit = (part: Partial<WorkingCopy>, keepsAnalysis = false) => {
      revision += 1;
      set((state) => {
        const copy: WorkingCopy = {
          header: part.header ?? state.header,
          specification: part.specification ?? state.specification,
          chainRows: part.chainRows ?? state.chainRows,
        };
        return {
          ...copy,
          project: commitWorkingCopy(state.project, state.activeChainId, copy),
          isDirty: true,
          analysis:
            keepsAnalysis || (part.specification === undefined && part.chainRows === undefined)
              ? state.analysis
              : computeAnalysis(copy),
        };
      });
    };

    const committedProject = (state: AppState) =>
      commitWorkingCopy(state.project, state.activeChainId, workingCopyOfState(state));

    const runSave = async (flow: (snapshot: Project, state: AppState) => Promise<SaveOutcome>) => {
      // What local storage holds is up to date before the save waits for its dialog.
      flushPending();
      const start = get();
      const startRevision = revision;
      const startGeneration = generation;
      const snapshot = committedProject(start);
      let outcome: SaveOutcome;
      try {
        outcome = await flow(snapshot, start);
      } catch (error) {
        // The flows report failures as outcomes; this only guards against a broken flow.
        console.error("保存项目失败:", error);
        outcome = { status: "failed", error };
      }
      if (outcome.status !== "saved") return outcome;
      if (generation !== startGeneration) {
        // Another project was created or opened meanwhile: the file written belongs to a
        // project no longer open, so nothing of the current one changes.
        return outcome;
      }
      if (revision === startRevision) {
        set({ project: snapshot, projectFilePath: outcome.path, isDirty: false });
      } else {
        // Edited while the save waited: `project` already holds those edits (every edit commits
        // the working copy); it keeps them and is dirty, as the file does not hold them, also
        // when a later save that held them has finished first and cleared the flag.
        set({ projectFilePath: outcome.path, isDirty: true });
      }
      return outcome;
    };

    const helpLayout = (state: AppState) => ({
      layoutBeforeHelp:
        state.activeView === "help"
          ? state.layoutBeforeHelp
          : { sidebarVisible: state.sidebarVisible, previewOpen: state.previewOpen },
      activeView: "help" as const,
      sidebarVisible: false,
      previewOpen: false,
    });

    return {
      setHeader: (patch) => applyEdit({ header: { ...get().header, ...patch } }),
      setSpecification: (patch) =>
        applyEdit({ specification: { ...get().specification, ...patch } }),
      updateChainRow: (rowId, patch) => {
        const rows = get().chainRows;
        const index = rows.findIndex((row) => row.id === rowId);
        if (index < 0) return;
        // Row ids are unique: the one row is replaced in a copy of the list.
        const chainRows = rows.slice();
        chainRows[index] = mergedRow(rows[index], patch);
        applyEdit(
          { chainRows },
          Object.keys(patch).every((field) => analysisBlindRowFields.has(field)),
        );
      },
      addChainRow: () => {
        const rows = get().chainRows;
        // No chain grows beyond what an open takes: its project would save but never open.
        if (rows.length >= maxChainRows) return;
        // A new row takes every default of a loaded row without fields, numbered after the last.
        const row = normalizeChainRow({ no: rows.length + 1 });
        applyEdit({ chainRows: [...rows, row] });
      },
      removeChainRow: (rowId) => {
        const rows = get().chainRows;
        if (!rows.some((row) => row.id === rowId)) return;
        applyEdit({ chainRows: rows.filter((row) => row.id !== rowId) });
      },
      reorderChainRows: (sourceIndex, targetIndex) => {
        if (sourceIndex === targetIndex) return;
        const rows = get().chainRows;
        const count = rows.length;
        if (!Number.isInteger(sourceIndex) || sourceIndex < 0 || sourceIndex >= count) return;
        if (!Number.isInteger(targetIndex)) return;
        const resolved = targetIndex < 0 ? count + targetIndex : targetIndex;
        const target = Math.min(Math.max(resolved, 0), count - 1);
        const moved = rows.slice();
        const [row] = moved.splice(sourceIndex, 1);
        moved.splice(target, 0, row);
        applyEdit({
          chainRows: moved.map((each, index) =>
            each.no === index + 1 ? each : { ...each, no: index + 1 },
          ),
        });
      },

      setProjectName: (name) => {
        revision += 1;
        set((state) => ({
          project: { ...state.project, projectName: name, updatedAt: nowIso() },
          isDirty: true,
        }));
      },
      selectChain: (chainId) => {
        const state = get();
        if (!state.project.chains.some((chain) => chain.id === chainId)) return;
        const project = committedProject(state);
        const chain = project.chains.find((each) => each.id === chainId);
        if (chain) set(switchToChain(project, chain));
      },
      addToleranceChain: () => {
        revision += 1;
        const state = get();
        const committed = committedProject(state);
        const chain = createChain(String(committed.chains.length + 1), false, state.locale);
        const project = { ...committed, updatedAt: nowIso(), chains: [...committed.chains, chain] };
        set({ ...switchToChain(project, chain), isDirty: true });
      },
      removeToleranceChain: (chainId) => {
        const state = get();
        if (state.project.chains.length <= 1) return;
        if (!state.project.chains.some((chain) => chain.id === chainId)) return;
        revision += 1;
        const committed = committedProject(state);
        const chains = committed.chains.filter((chain) => chain.id !== chainId);
        if (chains.length === 0) return;
        const project = { ...committed, updatedAt: nowIso(), chains };
        const active = chains.find((chain) => chain.id === state.activeChainId) ?? chains[0];
        set({ ...switchToChain(project, active), isDirty: true });
      },
      newProject: (name) => {
        // The project being replaced is stored as last edited before its successor is built.
        flushPending();
        revision += 1;
        generation += 1;
        const project = createProject(name, true, get().locale);
        set({ ...switchToChain(project, project.chains[0]), projectFilePath: null, isDirty: true });
      },
      loadProject: (path, project) => {
        const first = project.chains[0];
        if (first === undefined) return;
        flushPending();
        revision += 1;
        generation += 1;
        set({ ...switchToChain(project, first), projectFilePath: path, isDirty: false });
      },
      saveProject: () =>
        runSave((snapshot, state) => saving.save(state.projectFilePath, snapshot, state.locale)),
      saveProjectAs: () => runSave((snapshot, state) => saving.saveAs(snapshot, state.locale)),

      setLocale: (locale) => set({ locale }),
      setActiveView: (view) =>
        set((state) => {
          if (view === "help") return helpLayout(state);
          if (view === "explorer" && state.activeView === "help") {
            const before = state.layoutBeforeHelp;
            return {
              activeView: "explorer",
              layoutBeforeHelp: null,
              ...(before
                ? { sidebarVisible: before.sidebarVisible, previewOpen: before.previewOpen }
                : {}),
            };
          }
          return { activeView: view };
        }),
      setActiveHelpTopic: (topic) =>
        set((state) => ({ ...helpLayout(state), activeHelpTopic: topic })),
      toggleSidebar: () => set((state) => ({ sidebarVisible: !state.sidebarVisible })),
      togglePreview: () => set((state) => ({ previewOpen: !state.previewOpen })),
      toggleBottomPanel: () => set((state) => ({ bottomPanelOpen: !state.bottomPanelOpen })),
      setSidebarVisible: (sidebarVisible) => set({ sidebarVisible }),
      setPreviewOpen: (previewOpen) => set({ previewOpen }),
      setBottomPanelOpen: (bottomPanelOpen) => set({ bottomPanelOpen }),
      setHeaderDialogOpen: (headerDialogOpen) => set({ headerDialogOpen }),
      setProjectSettingsOpen: (projectSettingsOpen) => set({ projectSettingsOpen }),
      resetLayout: () =>
        set((state) => ({
          activeView: "explorer",
          layoutBeforeHelp: null,
          sidebarVisible: true,
          previewOpen: true,
          bottomPanelOpen: true,
          layoutResetNonce: state.layoutResetNonce + 1,
        })),
    };
  };

  const storage = entryStorage(options.storage ?? defaultStorage);
  const flushStoredEntry = () => storage?.flush();
  flushPending = flushStoredEntry;
  const store = createStore<AppStore>()(
    persist(
      (set, get) => {
        builtActions = actions(set, get);
        return { ...createdState(), ...builtActions };
      },
      {
        name: storageKey,
        version: storageVersion,
        storage,
        partialize: (state) => storedPart(state),
        merge: (stored, current) => {
          const restored = restoredPart(stored, storedPart(current));
          if (restored === null) return current;
          return {
            ...current,
            ...restored.state,
            ...switchToChain(restored.state.project, restored.activeChain),
          };
        },
        onRehydrateStorage: () => () => finishRestore(),
      },
    ),
  );
  // Without any storage there is nothing to restore; the restore has finished all the same.
  // With one, it is synchronous and has already finished inside `createStore`.
  finishRestore();
  return Object.assign(store, {
    isRestored: () => restored,
    onRestored,
    actions: builtActions!,
    flushStoredEntry,
    setProjectSaving: (flows: ProjectSaving) => {
      saving = flows;
    },
  });
}

/** The page's one store. */
export const appStore: AppStoreApi = createAppStore();

/** Writes the page store's pending stored entry now (before the page goes away, say). */
export const flushStoredEntry = (): void => appStore.flushStoredEntry();

/** Whether the page's store has finished its restore at start. */
export const isRestored = (): boolean => appStore.isRestored();
/** Calls `listener` once the page's store has finished its restore (at once if it has). */
export const onRestored = (listener: () => void): (() => void) => appStore.onRestored(listener);

/** The page store's actions: fixed functions, safe to call from anywhere at any time. */
export const appActions: AppActions = appStore.actions;
