/**
 * The application store: the open project, the active chain's working copy with its analysis,
 * the interface language, the open file's path, the dirty flag and the view state. Every edit
 * is one action of this store and one state update. The stored part is written to local storage
 * under `kestrane-app` after the updates, once the page has been idle for a moment (never on the
 * keystroke itself), and at once before a save, before a project is replaced and when the page
 * is hidden, unloaded or its window closes (`flushStoredEntry`). It is restored, synchronously,
 * when the store is created, before the first view is drawn.
 */
import { create, type StoreApi, type UseBoundStore } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";
import { computeAnalysis, type Analysis } from "./engine";
import { saveProjectFile, saveProjectFileAs, type SaveOutcome } from "./projectFlows";
import {
  commitWorkingCopy,
  createChain,
  createProject,
  nowIso,
  projectFileVersion,
  type Chain,
  type ChainHeader,
  type ChainRow,
  type Project,
  type Specification,
  type WorkingCopy,
} from "./records";
import { isRecord, normalizeChainRow, normalizeChains, workingCopyOf } from "./normalize";
import { storedEntryText } from "./storedEntry";
import { defaultLocale, isLocale, translate, type Locale } from "./texts";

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

/** The fields kept in local storage, in the order they are written. */
export interface StoredState {
  readonly project: Project;
  readonly activeChainId: string;
  readonly locale: Locale;
  readonly projectFilePath: string | null;
  readonly previewOpen: boolean;
  readonly sidebarVisible: boolean;
  readonly bottomPanelOpen: boolean;
  readonly activeView: ActiveView;
  readonly activeHelpTopic: string;
}

export const storageKey = "kestrane-app";
export const storageVersion = 0;
export const defaultHelpTopic = "user-guide";

/** The store hook (`useAppStore(selector)`) with the end-of-restore signals. */
export type AppStoreHook = UseBoundStore<StoreApi<AppStore>> & {
  /** Whether the restore at creation has finished. */
  isRestored(): boolean;
  /** Calls `listener` when the restore has finished (at once when it already has). */
  onRestored(listener: () => void): () => void;
  /** The store's actions: fixed functions that never change. */
  actions: AppActions;
  /** Writes the stored part now if an update has not been written yet. */
  flushStoredEntry(): void;
};

export interface AppStoreOptions {
  /**
   * Where the stored part lives. A function so that a storage that cannot even be reached
   * (access throws) is told apart from one that refuses a write. Null or a throw: no
   * persistence.
   */
  storage?: () => Storage | null | undefined;
}

/** Quiet time after the last update before the entry is written. */
export const entryWriteIdleMs = 150;
/** The longest an update waits to be written while updates keep coming. */
export const entryWriteMaxDelayMs = 1000;

type Setter = StoreApi<AppStore>["setState"];

function workingCopyOfState(state: AppState): WorkingCopy {
  return { header: state.header, specification: state.specification, chainRows: state.chainRows };
}

/** The state fields that make `chain` of `project` the active chain. */
function switchToChain(project: Project, chain: Chain) {
  const copy = workingCopyOf(chain);
  return {
    project,
    activeChainId: chain.id,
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

function storedPart(state: AppState): StoredState {
  return {
    project: state.project,
    activeChainId: state.activeChainId,
    locale: state.locale,
    projectFilePath: state.projectFilePath,
    previewOpen: state.previewOpen,
    sidebarVisible: state.sidebarVisible,
    bottomPanelOpen: state.bottomPanelOpen,
    activeView: state.activeView,
    activeHelpTopic: state.activeHelpTopic,
  };
}

function flagOr(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

/**
 * The stored project with its normalised chains; its other members are taken as stored, except
 * that a missing or mistyped core member gets its default, so that no view meets a project
 * without a name or times.
 */
function storedProject(
  stored: Readonly<Record<string, unknown>>,
  chains: readonly Chain[],
  locale: Locale,
): Project {
  const now = nowIso();
  const text = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);
  // Only the members the program knows are restored, as the project file reader does: an
  // unknown member could hold anything (a structure too deep to write again, say), and what is
  // restored must always be writable.
  return {
    version: typeof stored.version === "number" ? stored.version : projectFileVersion,
    projectName: text(stored.projectName, translate(locale, "common.unnamedProject")),
    createdAt: text(stored.createdAt, now),
    updatedAt: text(stored.updatedAt, now),
    chains,
  };
}

/**
 * The created state with the stored part laid over it, or the created state itself when the
 * stored part is not usable (no project that reads, no chain).
 */
function restoredState<S extends AppState>(stored: unknown, current: S): S {
  if (!isRecord(stored)) return current;
  const locale = isLocale(stored.locale) ? stored.locale : defaultLocale;
  let project: Project;
  if (stored.project === undefined || stored.project === null) {
    project = createProject(translate(locale, "common.unnamedProject"), true, locale);
  } else {
    if (!isRecord(stored.project) || !Array.isArray(stored.project.chains)) return current;
    let chains: Chain[];
    try {
      chains = normalizeChains(stored.project.chains as unknown[]);
    } catch (error) {
      console.error(`[${storageKey}] the stored project could not be read:`, error);
      return current;
    }
    project = storedProject(stored.project, chains, locale);
  }
  const active =
    project.chains.find((chain) => chain.id === stored.activeChainId) ?? project.chains[0];
  if (active === undefined) return current;
  return {
    ...current,
    ...switchToChain(project, active),
    locale,
    projectFilePath: typeof stored.projectFilePath === "string" ? stored.projectFilePath : null,
    isDirty: false,
    previewOpen: flagOr(stored.previewOpen, true),
    sidebarVisible: flagOr(stored.sidebarVisible, true),
    bottomPanelOpen: flagOr(stored.bottomPanelOpen, true),
    activeView: stored.activeView === "help" ? "help" : "explorer",
    activeHelpTopic:
      typeof stored.activeHelpTopic === "string" ? stored.activeHelpTopic : defaultHelpTopic,
  };
}

/**
 * The storage adapter: reads the entry as JSON (anything unreadable is no entry) and writes
 * `{"state":…,"version":0}` compactly. A write is only noted when the store updates; the text is
 * built and written by `flush`, once for however many updates came meanwhile: after
 * `entryWriteIdleMs` without a further update, at the latest `entryWriteMaxDelayMs` after the
 * first one not yet written (timers rather than animation frames, so that a hidden page writes
 * too), or when called directly. Writing the whole entry on every keystroke kept the page busy
 * enough that WebKit delivered a click ahead of keys typed before it, so that typed characters
 * landed in the next field. A refused write (storage full) keeps the entry's previous text and is
 * logged; the state in memory stays as it is.
 */
type EntryStorage = PersistStorage<StoredState> & { flush(): void };

function entryStorage(getStorage: () => Storage | null | undefined): EntryStorage | undefined {
  let storage: Storage | null | undefined;
  try {
    storage = getStorage();
  } catch {
    storage = null;
  }
  if (!storage) return undefined;
  const target = storage;
  let pending: { name: string; value: StorageValue<StoredState> } | null = null;
  let lastUpdate = 0;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let latestTimer: ReturnType<typeof setTimeout> | undefined;
  const waitForQuiet = (ms: number) => {
    idleTimer = setTimeout(() => {
      const quiet = Date.now() - lastUpdate;
      if (quiet >= entryWriteIdleMs) flush();
      else waitForQuiet(entryWriteIdleMs - quiet);
    }, ms);
  };
  const flush = () => {
    clearTimeout(idleTimer);
    clearTimeout(latestTimer);
    idleTimer = latestTimer = undefined;
    if (pending === null) return;
    const { name, value } = pending;
    pending = null;
    try {
      target.setItem(name, storedEntryText(value.state, value.version ?? storageVersion));
    } catch (error) {
      console.error(`[${name}] local storage refused the write:`, error);
    }
  };
  return {
    flush,
    getItem(name) {
      let text: string | null;
      try {
        text = target.getItem(name);
      } catch (error) {
        console.error(`[${name}] local storage could not be read:`, error);
        return null;
      }
      if (text === null) return null;
      let value: unknown;
      try {
        value = JSON.parse(text);
      } catch {
        return null;
      }
      if (!isRecord(value) || !("state" in value)) return null;
      return value as unknown as StorageValue<StoredState>;
    },
    setItem(name, value) {
      lastUpdate = Date.now();
      if (pending === null) {
        latestTimer = setTimeout(flush, entryWriteMaxDelayMs);
        waitForQuiet(entryWriteIdleMs);
      }
      pending = { name, value };
    },
    removeItem(name) {
      pending = null;
      try {
        target.removeItem(name);
      } catch (error) {
        console.error(`[${name}] local storage could not be cleared:`, error);
      }
    },
  };
}

function defaultStorage(): Storage | null {
  return typeof window === "undefined" ? null : window.localStorage;
}

/** Builds a store. The page uses the one instance `useAppStore`; tests build their own. */
export function createAppStore(options: AppStoreOptions = {}): AppStoreHook {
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

  const actions = (set: Setter, get: () => AppStore): AppActions => {
    /** The common path of every edit of the active chain: one state update. */
    const applyEdit = (part: Partial<WorkingCopy>) => {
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
          analysis: computeAnalysis(copy),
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
        if (!rows.some((row) => row.id === rowId)) return;
        applyEdit({
          chainRows: rows.map((row) => (row.id === rowId ? mergedRow(row, patch) : row)),
        });
      },
      addChainRow: () => {
        const rows = get().chainRows;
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
        runSave((snapshot, state) =>
          saveProjectFile(state.projectFilePath, snapshot, state.locale),
        ),
      saveProjectAs: () => runSave((snapshot, state) => saveProjectFileAs(snapshot, state.locale)),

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
  const hook = create<AppStore>()(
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
        merge: (stored, current) => restoredState(stored, current),
        onRehydrateStorage: () => () => finishRestore(),
      },
    ),
  );
  // Without any storage there is nothing to restore; the restore has finished all the same.
  // With one, it is synchronous and has already finished inside `create`.
  finishRestore();
  return Object.assign(hook, {
    isRestored: () => restored,
    onRestored,
    actions: builtActions!,
    flushStoredEntry,
  });
}

/** The page's one store. */
export const useAppStore: AppStoreHook = createAppStore();

/** Writes the page store's pending stored entry now (before the page goes away, say). */
export const flushStoredEntry = (): void => useAppStore.flushStoredEntry();

if (typeof window !== "undefined") {
  // Whatever happens next (a closed window, a killed process), the last edit is stored.
  window.addEventListener("pagehide", flushStoredEntry);
  window.addEventListener("beforeunload", flushStoredEntry);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flushStoredEntry();
  });
}

/** Whether the page's store has finished its restore at start. */
export const isRestored = (): boolean => useAppStore.isRestored();
/** Calls `listener` once the page's store has finished its restore (at once if it has). */
export const onRestored = (listener: () => void): (() => void) => useAppStore.onRestored(listener);

// Hooks for views: each observes exactly one field.
export const useProject = () => useAppStore((state) => state.project);
export const useProjectName = () => useAppStore((state) => state.project.projectName);
export const useChains = () => useAppStore((state) => state.project.chains);
export const useActiveChainId = () => useAppStore((state) => state.activeChainId);
export const useLocale = () => useAppStore((state) => state.locale);
export const useHeader = () => useAppStore((state) => state.header);
export const useSpecification = () => useAppStore((state) => state.specification);
export const useChainRows = () => useAppStore((state) => state.chainRows);
export const useAnalysis = () => useAppStore((state) => state.analysis);
export const useActiveHelpTopic = () => useAppStore((state) => state.activeHelpTopic);
export const usePreviewOpen = () => useAppStore((state) => state.previewOpen);
export const useBottomPanelOpen = () => useAppStore((state) => state.bottomPanelOpen);
export const useHeaderDialogOpen = () => useAppStore((state) => state.headerDialogOpen);
export const useProjectSettingsOpen = () => useAppStore((state) => state.projectSettingsOpen);
export const useLayoutResetNonce = () => useAppStore((state) => state.layoutResetNonce);

/** The page store's actions: fixed functions, safe to call from anywhere at any time. */
export const appActions: AppActions = useAppStore.actions;
