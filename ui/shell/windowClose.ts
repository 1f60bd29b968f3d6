/**
 * What the page does before its window closes. The host calls `window.__kestraneBeforeClose()`
 * when the user closes the window and closes it once the returned promise settles: the page
 * first lets the input already queued reach it (keys typed just before the close are still on
 * their way through WebKit's queue), that is until no input event has come for
 * `inputSettleMs`, at most `inputSettleCapMs`, and then writes the stored entry at once, so that
 * what was typed before the close is what the next start shows. It also writes the entry at
 * once when the page is hidden or goes away.
 */
import { flushStoredEntry } from "../core/store";

/** Quiet time without an input event after which queued input counts as processed. */
export const inputSettleMs = 100;
/** The longest the page waits for input to settle before it closes all the same. */
export const inputSettleCapMs = 1500;

const inputEvents = ["keydown", "keyup", "beforeinput", "input", "pointerdown", "pointerup"];

let lastInput = 0;

/** Resolves once no input event has come for `inputSettleMs`, or after `inputSettleCapMs`. */
export function inputSettled(): Promise<void> {
  const started = performance.now();
  return new Promise((resolve) => {
    const check = () => {
      const now = performance.now();
      const quiet = now - Math.max(lastInput, started);
      if (quiet >= inputSettleMs || now - started >= inputSettleCapMs) resolve();
      else setTimeout(check, Math.min(inputSettleMs - quiet, inputSettleCapMs - (now - started)));
    };
    setTimeout(check, inputSettleMs);
  });
}

declare global {
  interface Window {
    /** Called by the host when the window is closed; it closes once the promise settles. */
    __kestraneBeforeClose?: () => Promise<void>;
  }
}

export function installWindowClose(): void {
  const noteInput = () => {
    lastInput = performance.now();
  };
  for (const type of inputEvents) {
    window.addEventListener(type, noteInput, { capture: true, passive: true });
  }
  window.__kestraneBeforeClose = async () => {
    await inputSettled();
    flushStoredEntry();
  };
  // Whatever happens next (a closed window, a killed process), the last edit is stored.
  window.addEventListener("pagehide", flushStoredEntry);
  window.addEventListener("beforeunload", flushStoredEntry);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") flushStoredEntry();
  });
}
