/**
 * Fake browser files for tests of the flows that run without the desktop host: records each
 * offered download and answers the file picker with what the test sets.
 */
import { installBrowserFiles } from "../core/browserFileSeam";

export interface OfferedDownload {
  readonly content: string | Uint8Array;
  readonly mediaType: string;
  readonly fileName: string;
}

export interface FakeBrowserFiles {
  readonly downloads: OfferedDownload[];
  /** The accept lists the picker was shown with. */
  readonly picks: string[];
  /** The picker's next answer: the file's text, or null for a closed picker. */
  pickAnswer: string | null;
  /** The address each download returns. */
  address: string;
}

/** Installs fresh fake browser files; `installBrowserFiles(null)` takes them away. */
export function installFakeBrowserFiles(): FakeBrowserFiles {
  const fake: FakeBrowserFiles = { downloads: [], picks: [], pickAnswer: null, address: "blob:1" };
  installBrowserFiles({
    download: (content, mediaType, fileName) => {
      fake.downloads.push({ content, mediaType, fileName });
      return fake.address;
    },
    pickTextFile: (accept) => {
      fake.picks.push(accept);
      return Promise.resolve(fake.pickAnswer);
    },
  });
  return fake;
}
