/**
 * Idle time after the start, for work done ahead of the user's first request (the reports'
 * code and font): it begins a while after the page's first frames and goes on only in moments
 * without input, so that typing and clicking never wait behind it.
 */
import { warmUpReports } from "../reports/reportWarmUp";

/** How long after the first frames the work ahead begins (the start's own work comes first). */
const startDelayMs = 1000;
/** How long the input must have been still before a piece of work ahead runs. */
const quietMs = 500;
/** Input that means the user is at work (typing, clicking, scrolling). */
const inputEvents = ["keydown", "pointerdown", "wheel", "input"] as const;

let lastInput = -Infinity;

function noteInput(): void {
  lastInput = performance.now();
}

const delay = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * Resolves in a moment of idle time: once no input has come for half a second, in an idle
 * callback where the engine has them, else in a task of its own after the tasks already queued.
 */
export async function idleMoment(): Promise<void> {
  for (let quiet = performance.now() - lastInput; quiet < quietMs;) {
    await delay(quietMs - quiet);
    quiet = performance.now() - lastInput;
  }
  await new Promise<void>((resolve) => {
    if (typeof window.requestIdleCallback === "function") {
      window.requestIdleCallback(() => resolve(), { timeout: quietMs });
    } else {
      setTimeout(resolve, 0);
    }
  });
}

/** Notes the user's input for `idleMoment` until the returned function is called. */
export function watchInput(): () => void {
  for (const type of inputEvents) {
    window.addEventListener(type, noteInput, { capture: true, passive: true });
  }
  return () => {
    for (const type of inputEvents) window.removeEventListener(type, noteInput, { capture: true });
  };
}

/** Prepares the first report in idle time after the page's first frames. */
export function scheduleReportWarmUp(): void {
  const stopWatching = watchInput();
  requestAnimationFrame(() =>
    requestAnimationFrame(() =>
      setTimeout(() => void warmUpReports(idleMoment).finally(stopWatching), startDelayMs),
    ),
  );
}
