/**
 * Typed wrappers for the native service commands the page sends. Later code calls these
 * functions, never a command string. Each wrapper needs the desktop host: callers test
 * `isDesktopHost()` first and take their browser fallback when it is false. Rejections are the
 * host's error texts, passed through unchanged (see invoke.ts).
 */
import { invoke, isByteArray, isByteBuffer } from "./invoke";

/** One file-type filter of the open and save dialogs; extensions without the leading dot. */
export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title: string;
  filters: DialogFilter[];
  /** The page only ever asks for one file. */
  multiple?: false;
}

export interface SaveDialogOptions {
  title: string;
  filters: DialogFilter[];
  /** A full path (the dialog opens its folder and proposes its name) or a file name alone. */
  defaultPath?: string;
}

/** The label of the page's own window. */
export const mainWindowLabel = "main";

/**
 * The `options` header of the file writes. The page passes no write options, and the host
 * reads a header that is not JSON as "no options": create or empty the file, then write.
 */
const noWriteOptions = "undefined";

/** Shows a native message box with `message`. The page does not wait for it. */
export function showMessage(message: string): Promise<void> {
  return invoke("plugin:dialog|message", { message }).then(() => undefined);
}

/** The open dialog for one file: its full path, or null when the user cancelled. */
export async function openFileDialog(options: OpenDialogOptions): Promise<string | null> {
  const answer = await invoke<unknown>("plugin:dialog|open", {
    options: { multiple: false, title: options.title, filters: options.filters },
  });
  if (typeof answer === "string") return answer;
  // A list of paths only comes with `multiple` true, which the page never asks; treat any
  // other answer as no choice.
  return null;
}

/** The save dialog: the chosen path, or null when the user cancelled. Writes no file. */
export async function saveFileDialog(options: SaveDialogOptions): Promise<string | null> {
  const answer = await invoke<unknown>("plugin:dialog|save", {
    options: { title: options.title, filters: options.filters, defaultPath: options.defaultPath },
  });
  return typeof answer === "string" ? answer : null;
}

const utf8 = new TextDecoder("utf-8");

/** Decodes file bytes as UTF-8: a leading byte-order mark is skipped, bad bytes become U+FFFD. */
export function decodeUtf8(bytes: Uint8Array | ArrayBuffer): string {
  // The decoder refuses byte arrays of another realm; a copy makes them its own.
  const own = bytes instanceof Uint8Array || bytes instanceof ArrayBuffer;
  return utf8.decode(own ? bytes : new Uint8Array(bytes));
}

function answerBytes(answer: unknown): Uint8Array | ArrayBuffer | string {
  if (isByteArray(answer) || isByteBuffer(answer)) return answer;
  if (ArrayBuffer.isView(answer)) {
    return new Uint8Array(answer.buffer, answer.byteOffset, answer.byteLength);
  }
  if (Array.isArray(answer) && answer.every((b) => typeof b === "number")) {
    return Uint8Array.from(answer as number[]);
  }
  if (typeof answer === "string") return answer;
  throw new Error("unexpected answer to read_text_file");
}

/** Reads a whole text file and decodes it as UTF-8. */
export async function readTextFile(path: string): Promise<string> {
  const answer = answerBytes(await invoke<unknown>("plugin:fs|read_text_file", { path }));
  if (typeof answer === "string") return answer.startsWith("\uFEFF") ? answer.slice(1) : answer;
  return decodeUtf8(answer);
}

/** What a file is and its size in bytes, as the file service's `stat` answers it. */
export interface FileInfo {
  readonly isFile: boolean;
  readonly isDirectory: boolean;
  readonly isSymlink: boolean;
  readonly size: number;
}

/**
 * What the file at `path` is and its size, without reading it (links are followed, as the read
 * follows them). Rejects with the host's text when the path is refused or the file is missing.
 */
export async function statFile(path: string): Promise<FileInfo> {
  const answer = await invoke<unknown>("plugin:fs|stat", { path });
  const info = answer as Partial<Record<keyof FileInfo, unknown>> | null;
  if (typeof info !== "object" || info === null || typeof info.size !== "number") {
    throw new Error("unexpected answer to stat");
  }
  return {
    isFile: info.isFile === true,
    isDirectory: info.isDirectory === true,
    isSymlink: info.isSymlink === true,
    size: info.size,
  };
}

function writeBytes(command: string, path: string, bytes: Uint8Array): Promise<void> {
  return invoke(command, bytes, {
    headers: { path: encodeURIComponent(path), options: noWriteOptions },
  }).then(() => undefined);
}

/** Replaces the file at `path` (created when absent) with the UTF-8 bytes of `text`. */
export function writeTextFile(path: string, text: string): Promise<void> {
  return writeBytes("plugin:fs|write_text_file", path, new TextEncoder().encode(text));
}

/** Replaces the file at `path` (created when absent) with `bytes`. */
export function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  return writeBytes("plugin:fs|write_file", path, bytes);
}

/** Hands a web, mail or telephone address to the system's default handler. */
export function openUrl(url: string): Promise<void> {
  return invoke("plugin:opener|open_url", { url }).then(() => undefined);
}

/** Opens a file in its default program. */
export function openPath(path: string): Promise<void> {
  return invoke("plugin:opener|open_path", { path }).then(() => undefined);
}

/** Sets the title bar text of the page's window. */
export function setWindowTitle(title: string): Promise<void> {
  return invoke("plugin:window|set_title", { label: mainWindowLabel, value: title }).then(
    () => undefined,
  );
}
