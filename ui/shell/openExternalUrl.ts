import { isDesktopHost } from "../core/invoke";
import { openUrl } from "../core/nativeServices";

/**
 * Hands a web address to the system: inside the desktop host to the opener, which opens it with
 * the default handler (a refusal or failure rejects to the caller); in a browser in a new window
 * without a link back to this page.
 */
export async function openExternalUrl(url: string): Promise<void> {
  if (isDesktopHost()) {
    await openUrl(url);
    return;
  }
  window.open(url, "_blank", "noopener,noreferrer");
}

/** Opens `url` and lets a failure reach only the console: the user is not told. */
export function openExternalUrlQuietly(url: string): void {
  openExternalUrl(url).catch((error: unknown) => {
    console.error("Failed to open the address:", url, error);
  });
}
