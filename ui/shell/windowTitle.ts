import { isDesktopHost } from "../core/invoke";
import { setWindowTitle } from "../core/nativeServices";
import type { Locale } from "../core/texts";

/** The window title in each interface language. */
export const windowTitles: Readonly<Record<Locale, string>> = Object.freeze({
  "en-US": "Kestrane Calculator",
  "zh-CN": "Kestrane 计算",
});

/** The title for a locale code; a code without a title of its own gets the English one. */
export function windowTitleFor(locale: string): string {
  return Object.prototype.hasOwnProperty.call(windowTitles, locale)
    ? windowTitles[locale as Locale]
    : windowTitles["en-US"];
}

/**
 * Sets the document title for the locale and, inside the desktop host, the title of the window.
 * Callers do not wait for it; a failure of the host call is only logged.
 */
export async function syncWindowTitle(locale: string): Promise<void> {
  const title = windowTitleFor(locale);
  document.title = title;
  if (!isDesktopHost()) return;
  try {
    await setWindowTitle(title);
  } catch (error) {
    console.warn("Failed to sync desktop window title:", error);
  }
}
