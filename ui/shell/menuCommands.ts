/**
 * The commands of the top menu that run outside drawing: each reads the store's current state
 * when it runs and reports a failure in a message box (the host's native one, which the page
 * does not wait for).
 */
import {
  maxProjectFileBytes,
  maxProjectRows,
  megabytes,
  openProjectFile,
  type OpenFailure,
} from "../core/projectFlows";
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
    case "too-large":
      return translate(locale, "topMenu.openTooLarge", {
        rows: failure.rows,
        limit: maxProjectRows,
      });
    case "file-too-large":
      return translate(locale, "topMenu.openFileTooLarge", {
        size: megabytes(failure.bytes),
        limit: maxProjectFileBytes / 1_000_000,
      });
    case "not-a-project":
      return translate(locale, "topMenu.openNotProject");
  }
}

/** Save or Save As; only a failed save is reported (a closed dialog is no failure). */
export async function saveProjectCommand(kind: "save" | "save-as"): Promise<void> {
  const outcome = await (kind === "save" ? appActions.saveProject() : appActions.saveProjectAs());
  if (outcome.status === "failed") {
    showAlert(translate(appStore.getState().locale, "topMenu.saveFailed"));
  }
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
