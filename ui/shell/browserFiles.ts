/**
 * The browser's files, for the page without the desktop host: a download offered through a
 * hidden link, and a file picked in the browser's file picker and read as text. The page root
 * installs `browserFiles` for the flows of the core and the reports.
 */
import type { BrowserFiles } from "../core/browserFileSeam";
import { isByteBuffer } from "../core/invoke";
import { decodeUtf8 } from "../core/nativeServices";

/** How long a download address stays valid: the browser may show it in a new tab meanwhile. */
export const downloadAddressLifetimeMs = 60_000;

/** Offers `blob` as a download named `name` and returns its address. */
export function offerDownload(blob: Blob, name: string): string {
  const address = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = address;
  link.download = name;
  link.rel = "noopener";
  link.style.display = "none";
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    setTimeout(() => URL.revokeObjectURL(address), downloadAddressLifetimeMs);
  }
  return address;
}

/**
 * Shows the browser's file picker for one file of the types `accept` lists; null when the user
 * closed the picker without a choice.
 */
export function pickFile(accept: string): Promise<File | null> {
  return new Promise<File | null>((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = accept;
    input.style.display = "none";
    const finish = () => input.remove();
    input.addEventListener("change", () => {
      const file = input.files?.[0];
      finish();
      resolve(file ?? null);
    });
    input.addEventListener("cancel", () => {
      finish();
      resolve(null);
    });
    document.body.append(input);
    input.click();
  });
}

/** A file's bytes as UTF-8: a leading byte-order mark is skipped, bad bytes become U+FFFD. */
export function readFileText(file: Blob): Promise<string> {
  return new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const bytes = reader.result;
      resolve(isByteBuffer(bytes) ? decodeUtf8(bytes) : String(bytes ?? ""));
    };
    reader.onerror = () => reject(reader.error ?? new Error("the file could not be read"));
    reader.readAsArrayBuffer(file);
  });
}

export const browserFiles: BrowserFiles = Object.freeze({
  download: (content: string | Uint8Array, mediaType: string, fileName: string) =>
    offerDownload(new Blob([content as BlobPart], { type: mediaType }), fileName),
  pickTextFile: async (accept: string) => {
    const file = await pickFile(accept);
    return file === null ? null : readFileText(file);
  },
});
