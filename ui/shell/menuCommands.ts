/**
 * The commands of the top menu that run outside drawing: each reads the store's current state
 * when it runs and reports a failure in a message box (the host's native one, which the page
 * does not wait for).
 */
import {
  maxChainRows,
  maxProjectFileBytes,
  megabytes,
  openProjectFile,
  type OpenFailure,
  type ProjectLimitExceeded,
  type SaveOutcome,
} from "../core/projectFlows";
import { chainLabel } from "../core/records";
import { appActions, appStore } from "../core/store";
import { translate } from "../core/texts";
import { checkForUpdates, type UpdateCheckResult } from "./updateCheck";

/** Shows `message` in a message box. */
export function showAlert(message: string): void {
  window.alert(message);
}

/**
 * Open: the chosen project replaces the current one; a cancel changes nothing, and a failure
 * changes nothing but says in a message box what was wrong.
 */
export async function openProjectCommand(): Promise<void> {
  const outcome = await openProjectFile(appStore.getState().locale);
  if (outcome.status === "opened") {
    appActions.loadProject(outcome.path, outcome.project);
  } else if (outcome.status === "failed") {
    showAlert(openFailureText(appStore.getState().locale, outcome));
  }
}

function openFailureText(locale: string, failure: OpenFailure): string {
  switch (failure.reason) {
    case "unreadable":
      return translate(locale, "topMenu.openReadFailed", { reason: failure.detail });
    case "not-a-project":
      return translate(locale, "topMenu.openNotProject");
    case "too-large":
    case "file-too-large":
      return limitText(locale, failure, "open");
  }
}

/** What an open or a save beyond a limit says: the chain and its rows, or the size. */
function limitText(locale: string, limit: ProjectLimitExceeded, flow: "open" | "save"): string {
  if (limit.reason === "too-large") {
    return translate(locale, `topMenu.${flow}TooLarge`, {
      chain: chainLabel(limit.chain, locale),
      rows: limit.rows,
      limit: maxChainRows,
    });
  }
  return translate(locale, `topMenu.${flow}FileTooLarge`, {
    size: megabytes(limit.bytes),
    limit: maxProjectFileBytes / 1_000_000,
  });
}

/**
 * Save or Save As. A failed save and one refused for a limit are told in a message box; a
 * closed dialog is no failure and tells nothing.
 */
export async function saveProjectCommand(kind: "save" | "save-as"): Promise<SaveOutcome> {
  const outcome = await (kind === "save" ? appActions.saveProject() : appActions.saveProjectAs());
  const locale = appStore.getState().locale;
  if (outcome.status === "failed") showAlert(translate(locale, "topMenu.saveFailed"));
  else if (outcome.status === "refused") showAlert(limitText(locale, outcome, "save"));
  return outcome;
}

/** The answers to the question whether to save the project's unsaved changes. */
export type UnsavedChangesAnswer = "save" | "discard" | "cancel";

/**
 * Whether New Project or Open may go on to replace the project. Without unsaved changes it may
 * at once; otherwise `ask` puts the question. Save runs the ordinary save (the save dialog for a
 * project without a file) and goes on only when it saved: a failed or refused save says so in
 * its message box and, like a closed save dialog or Cancel, keeps the project. Don't Save goes
 * on.
 */
export async function mayReplaceProject(
  ask: () => Promise<UnsavedChangesAnswer>,
): Promise<boolean> {
  if (!appStore.getState().isDirty) return true;
  const answer = await ask();
  if (answer !== "save") return answer === "discard";
  const outcome = await saveProjectCommand("save");
  return outcome.status === "saved";
}

/**
 * The Help menu's check, which ignores the cache. An available update is handed back for the
 * dialog; every other outcome is told in a message box.
 */
export async function checkForUpdatesCommand(): Promise<UpdateCheckResult | undefined> {
  const result = await checkForUpdates({ force: true });
  const locale = appStore.getState().locale;
  if (result.status === "update-available") return result;
  if (result.status === "up-to-date") {
    showAlert(translate(locale, "update.upToDate", { version: result.remoteVersion ?? "" }));
  } else {
    showAlert(result.message || translate(locale, "update.checkFailed"));
  }
  return undefined;
}
