/**
 * The open, save and save-as flows of the File menu. Inside the desktop host they use the
 * native dialogs and the file service; in a plain browser the browser's files (the file picker
 * and a download).
 * The flows keep no state: the remembered file path is the caller's (the store's).
 */
import { browserFiles } from "./browserFileSeam";
import { isDesktopHost } from "./invoke";
import {
  openFileDialog,
  readTextFile,
  saveFileDialog,
  statFile,
  writeTextFile,
} from "./nativeServices";
import {
  defaultProjectFileName,
  parseProject,
  projectDialogOptions,
  serializeProject,
} from "./projectFile";
import type { Chain, Project } from "./records";

/** The dialog kinds that ask for a path to write. */
export type SaveDialogKind = "save" | "save-as";

/**
 * A project beyond one of the limits every open and save keeps: the first chain (in project
 * order) of more rows than `maxChainRows`, or a project text of more bytes than
 * `maxProjectFileBytes`.
 */
export type ProjectLimitExceeded =
  | {
      readonly reason: "too-large";
      readonly chain: Pick<Chain, "header">;
      readonly rows: number;
    }
  | { readonly reason: "file-too-large"; readonly bytes: number };

/**
 * How a save ended. `path` is the path written to (in a browser: the download's name). A save
 * beyond a limit is refused before any dialog opens: nothing is written, so that every file the
 * page writes opens again.
 */
export type SaveOutcome =
  | { readonly status: "saved"; readonly path: string }
  | { readonly status: "cancelled" }
  | { readonly status: "failed"; readonly error: unknown }
  | ({ readonly status: "refused" } & ProjectLimitExceeded);

/** An opened project and the path it came from (null when opened without the host). */
export interface OpenedProject {
  readonly path: string | null;
  readonly project: Project;
}

/**
 * Why an open failed: the file could not be read (`detail` is the host's or the browser's
 * reason), or what it holds is no project (not JSON, not a project object, no chain).
 */
export type OpenFailure =
  | { readonly reason: "unreadable"; readonly detail: string }
  | { readonly reason: "not-a-project" }
  /** A chain of more rows than the page holds, or a file too large (refused unparsed). */
  | ProjectLimitExceeded;

/** How an open ended. */
export type OpenOutcome =
  | ({ readonly status: "opened" } & OpenedProject)
  | { readonly status: "cancelled" }
  | ({ readonly status: "failed" } & OpenFailure);

export const openFailedPrefix = "打开项目失败:";

/**
 * The most rows one chain may hold: in a file to be opened, in the editor (no row is added
 * beyond it) and in a project to be saved. Only the active chain is drawn and edited, so the
 * cost is a chain's: measured in the window (WebKitGTK), a chain of 3,000 rows opens and draws
 * in well under 2 s and one of 20,000 took 20 s and more with the web process near 1 GB. A
 * file with a longer chain is refused with a message and the open project stays as it was.
 */
export const maxChainRows = 10_000;
/**
 * The largest project file opened, in bytes; a larger one is refused before it is read, and a
 * project whose text would be larger is not saved. The page writes a chain of 10,000 rows in
 * 5–6 MB, and in about 20 MB with texts of 200 Chinese characters in both descriptions of every
 * row; beyond 30 MB a file holds more rows than are worth waiting for, or texts no one types,
 * and would take seconds and the page's memory to open.
 */
export const maxProjectFileBytes = 30_000_000;
export const directSaveFailedPrefix = "直接保存失败，改用另存为对话框:";
export const saveFailedPrefix = "保存项目失败:";
export const saveRefusedPrefix = "项目超出上限，未保存:";

/** What the browser's file picker accepts. */
export const browserOpenAccept = ".json,application/json";
/** The media type of a project offered as a download. */
export const projectMediaType = "application/json";

const cancelled: SaveOutcome = Object.freeze({ status: "cancelled" });

function saved(path: string): SaveOutcome {
  return { status: "saved", path };
}

/**
 * Asks for the path to write with the save dialog of `kind`, proposing `proposedPath` or, when
 * there is none, the project's default file name. Null when the dialog was cancelled; errors of
 * the dialog service pass through.
 */
export function chooseSavePath(
  project: Project,
  locale: string,
  kind: SaveDialogKind,
  proposedPath?: string | null,
): Promise<string | null> {
  const { title, filters } = projectDialogOptions(locale, kind);
  const defaultPath = proposedPath ? proposedPath : defaultProjectFileName(project, locale);
  return saveFileDialog({ title, filters, defaultPath });
}

/** Writes the project text to `path` as UTF-8, replacing the file. */
export function writeProjectText(path: string, text: string): Promise<void> {
  return writeTextFile(path, text);
}

/**
 * Lets the user pick a project file and reads it. Ends as cancelled when the dialog was closed
 * without a choice, and as failed (logged to the console) when the file could not be read or
 * holds no project; the caller's project stays as it was.
 */
export async function openProjectFile(locale: string): Promise<OpenOutcome> {
  let path: string | null = null;
  let text: string | null = null;
  try {
    if (isDesktopHost()) {
      const { title, filters } = projectDialogOptions(locale, "open");
      path = await openFileDialog({ title, filters, multiple: false });
      if (path !== null) {
        // The size first: a file too large is refused before any of it is read.
        const { size } = await statFile(path);
        if (size > maxProjectFileBytes) return fileTooLarge(size);
        text = await readTextFile(path);
      }
    } else {
      text = await browserFiles().pickTextFile(browserOpenAccept);
    }
  } catch (error) {
    console.error(openFailedPrefix, error);
    return { status: "failed", reason: "unreadable", detail: reasonText(error) };
  }
  if (text === null) return { status: "cancelled" };
  // A file that grew after its size was asked, or one picked in a browser, is refused unparsed.
  const bytes = bytesBeyondFileLimit(text);
  if (bytes !== null) return fileTooLarge(bytes);
  let project: Project;
  try {
    project = parseProject(text);
  } catch (error) {
    console.error(openFailedPrefix, error);
    return { status: "failed", reason: "not-a-project" };
  }
  if (project.chains.length === 0) {
    console.error(openFailedPrefix, "the file holds no tolerance chain");
    return { status: "failed", reason: "not-a-project" };
  }
  const tooLong = chainBeyondRowLimit(project);
  if (tooLong !== null) {
    console.error(openFailedPrefix, `a chain of the file holds more than ${maxChainRows} rows`);
    return { status: "failed", ...tooLong };
  }
  return { status: "opened", path, project };
}

/** The first chain of `project` of more rows than `maxChainRows`, or null. */
function chainBeyondRowLimit(project: Project): ProjectLimitExceeded | null {
  const chain = project.chains.find((each) => each.chainRows.length > maxChainRows);
  return chain === undefined
    ? null
    : { reason: "too-large", chain: { header: chain.header }, rows: chain.chainRows.length };
}

/**
 * The UTF-8 length of a project text larger than `maxProjectFileBytes`, or null for one within
 * it (no character takes more than three bytes, so a shorter text needs no counting).
 */
function bytesBeyondFileLimit(text: string): number | null {
  if (text.length <= maxProjectFileBytes / 3) return null;
  const bytes = utf8Length(text);
  return bytes > maxProjectFileBytes ? bytes : null;
}

function fileTooLarge(bytes: number): OpenOutcome {
  console.error(
    openFailedPrefix,
    `the file holds ${bytes} bytes, more than ${maxProjectFileBytes}`,
  );
  return { status: "failed", reason: "file-too-large", bytes };
}

/** The length of `text` in UTF-8 bytes, counted without encoding it. */
function utf8Length(text: string): number {
  let bytes = text.length;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    // A surrogate pair is four bytes for its two units; other units above 0x7ff three.
    if (unit >= 0xd800 && unit < 0xe000) bytes += 1;
    else if (unit >= 0x800) bytes += 2;
    else if (unit >= 0x80) bytes += 1;
  }
  return bytes;
}

/**
 * A size in megabytes (10^6 bytes) with one decimal, as file managers show it; a size beyond
 * the limit is never shown as the limit itself.
 */
export function megabytes(bytes: number): string {
  const tenths = Math.round(bytes / 100_000);
  const shown =
    bytes > maxProjectFileBytes ? Math.max(tenths, maxProjectFileBytes / 100_000 + 1) : tenths;
  return (shown / 10).toFixed(1);
}

/** The text of a failure: the host's rejection text, or an error's message. */
function reasonText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

/**
 * Saves the project: to the remembered path when there is one, else (or when that write fails)
 * to a path chosen in the save dialog, which proposes the remembered path or the default name.
 * The text is fixed before any dialog opens, so a later edit is not in this file.
 */
export async function saveProjectFile(
  rememberedPath: string | null,
  project: Project,
  locale: string,
): Promise<SaveOutcome> {
  try {
    const text = writableText(project);
    if (typeof text !== "string") return text;
    if (!isDesktopHost()) {
      const remembered = rememberedPath ? lastPathComponent(rememberedPath) : "";
      return downloadProject(text, remembered || defaultProjectFileName(project, locale));
    }
    if (rememberedPath) {
      try {
        await writeProjectText(rememberedPath, text);
        return saved(rememberedPath);
      } catch (error) {
        console.warn(directSaveFailedPrefix, error);
      }
    }
    return await saveThroughDialog(project, locale, "save", rememberedPath, text);
  } catch (error) {
    console.error(saveFailedPrefix, error);
    return { status: "failed", error };
  }
}

/** Saves the project under a path chosen in the save-as dialog, which proposes the file name. */
export async function saveProjectFileAs(project: Project, locale: string): Promise<SaveOutcome> {
  try {
    const text = writableText(project);
    if (typeof text !== "string") return text;
    if (!isDesktopHost()) return downloadProject(text, defaultProjectFileName(project, locale));
    return await saveThroughDialog(project, locale, "save-as", null, text);
  } catch (error) {
    console.error(saveFailedPrefix, error);
    return { status: "failed", error };
  }
}

/**
 * The project's file text, or the refusal of a project beyond a limit: a file the page would
 * then refuse to open is never written.
 */
function writableText(project: Project): string | SaveOutcome {
  const tooLong = chainBeyondRowLimit(project);
  if (tooLong !== null) return refused(tooLong);
  const text = serializeProject(project);
  const bytes = bytesBeyondFileLimit(text);
  return bytes === null ? text : refused({ reason: "file-too-large", bytes });
}

function refused(limit: ProjectLimitExceeded): SaveOutcome {
  console.error(saveRefusedPrefix, limit);
  return { status: "refused", ...limit };
}

async function saveThroughDialog(
  project: Project,
  locale: string,
  kind: SaveDialogKind,
  proposedPath: string | null,
  text: string,
): Promise<SaveOutcome> {
  const path = await chooseSavePath(project, locale, kind, proposedPath);
  if (path === null) return cancelled;
  await writeProjectText(path, text);
  return saved(path);
}

/** The last component of a path, split at "/" or "\". */
export function lastPathComponent(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1];
}

/** Offers the project text as a download named `fileName`; ends as saved with that name. */
function downloadProject(text: string, fileName: string): SaveOutcome {
  browserFiles().download(text, projectMediaType, fileName);
  return saved(fileName);
}
