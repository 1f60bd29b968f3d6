/**
 * What the page needs of the browser's files when it runs without the desktop host: a download
 * to offer and a file for the user to pick. The core holds only this interface; the page root
 * installs the browser's own (shell/browserFiles.ts), so that nothing here touches the DOM.
 */

export interface BrowserFiles {
  /**
   * Offers `content` as a download named `fileName` of the media type `mediaType`. Returns the
   * download's address, which stays valid long enough to be shown in a new tab.
   */
  download(content: string | Uint8Array, mediaType: string, fileName: string): string;
  /**
   * Shows the file picker for one file of the types `accept` lists and reads the file as UTF-8
   * text (a leading byte-order mark skipped, bad bytes as U+FFFD); null when the picker was
   * closed without a choice.
   */
  pickTextFile(accept: string): Promise<string | null>;
}

let installed: BrowserFiles | null = null;

/** Sets the browser's files the flows use (null takes them away again). */
export function installBrowserFiles(files: BrowserFiles | null): void {
  installed = files;
}

/** The installed browser files; throws when the page root has installed none. */
export function browserFiles(): BrowserFiles {
  if (installed === null) throw new Error("no browser file service is installed");
  return installed;
}
