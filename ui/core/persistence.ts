/**
 * The persistence of the store: the part of its state kept in local storage under
 * `kestrane-app` (`StoredState`), the checks that restore it at start, and the storage adapter
 * that writes it, deferred until the updates pause (`entryStorage`). The entry's text itself is
 * built by storedEntry.ts, which reuses the text of records written before.
 */
import type { PersistStorage, StorageValue } from "zustand/middleware";
import { isRecord, normalizeChains } from "./normalize";
import { createProject, nowIso, projectFileVersion, type Chain, type Project } from "./records";
import type { ActiveView } from "./store";
import { storedEntryText } from "./storedEntry";
import { isLocale, translate, type Locale } from "./texts";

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
  /**
   * Whether the project holds changes not saved to a file, so that they are asked about after a
   * restart too before New Project or Open replaces them. An entry written before the flag was
   * kept has none and restores clean.
   */
  readonly isDirty: boolean;
}

/** The local storage entry of the stored part, and the version it is written with. */
export const storageKey = "kestrane-app";
export const storageVersion = 0;

/** Quiet time after the last update before the entry is written. */
export const entryWriteIdleMs = 150;
/** The longest an update waits to be written while updates keep coming. */
export const entryWriteMaxDelayMs = 1000;

/** The stored fields of `state`, in the order they are written. */
export function storedPart(state: StoredState): StoredState {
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
    isDirty: state.isDirty,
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

/** A usable stored part as restored, and the chain of it that becomes the active one. */
export interface RestoredPart {
  readonly state: StoredState;
  readonly activeChain: Chain;
}

/**
 * The stored part read member by member, a member that is missing or of another type taking its
 * value in `fallback` (the state of a first start); null when the stored part is not usable (no
 * project that reads, no chain).
 */
export function restoredPart(stored: unknown, fallback: StoredState): RestoredPart | null {
  if (!isRecord(stored)) return null;
  const locale = isLocale(stored.locale) ? stored.locale : fallback.locale;
  let project: Project;
  if (stored.project === undefined || stored.project === null) {
    project = createProject(translate(locale, "common.unnamedProject"), true, locale);
  } else {
    if (!isRecord(stored.project) || !Array.isArray(stored.project.chains)) return null;
    let chains: Chain[];
    try {
      chains = normalizeChains(stored.project.chains as unknown[]);
    } catch (error) {
      console.error(`[${storageKey}] the stored project could not be read:`, error);
      return null;
    }
    project = storedProject(stored.project, chains, locale);
  }
  const activeChain =
    project.chains.find((chain) => chain.id === stored.activeChainId) ?? project.chains[0];
  if (activeChain === undefined) return null;
  return {
    activeChain,
    state: {
      project,
      activeChainId: activeChain.id,
      locale,
      projectFilePath:
        typeof stored.projectFilePath === "string"
          ? stored.projectFilePath
          : fallback.projectFilePath,
      previewOpen: flagOr(stored.previewOpen, fallback.previewOpen),
      sidebarVisible: flagOr(stored.sidebarVisible, fallback.sidebarVisible),
      bottomPanelOpen: flagOr(stored.bottomPanelOpen, fallback.bottomPanelOpen),
      activeView:
        stored.activeView === "help"
          ? "help"
          : stored.activeView === "explorer"
            ? "explorer"
            : fallback.activeView,
      activeHelpTopic:
        typeof stored.activeHelpTopic === "string"
          ? stored.activeHelpTopic
          : fallback.activeHelpTopic,
      isDirty: flagOr(stored.isDirty, fallback.isDirty),
    },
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
 * logged; the state in memory stays as it is, and the listener set with `onStoredEntryRefused`
 * is told once, until a write succeeds again (the next start would otherwise bring back the
 * older entry without a word).
 */
export type EntryStorage = PersistStorage<StoredState> & { flush(): void };

let refusedListener: (() => void) | null = null;
let refusalTold = false;

/** Sets who hears that the stored entry could not be written (none: it is only logged). */
export function onStoredEntryRefused(listener: (() => void) | null): void {
  refusedListener = listener;
}

export function entryStorage(
  getStorage: () => Storage | null | undefined,
): EntryStorage | undefined {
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
      refusalTold = false;
    } catch (error) {
      console.error(`[${name}] local storage refused the write:`, error);
      if (!refusalTold && refusedListener !== null) {
        refusalTold = true;
        refusedListener();
      }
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

/** The page's local storage (none outside a browser). */
export function defaultStorage(): Storage | null {
  return typeof window === "undefined" ? null : window.localStorage;
}
