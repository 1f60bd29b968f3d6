/**
 * Lets a costly drawing wait until the page's first frame is on screen: at start the window
 * shows the frame without the diagram and the chart, which follow right after it. Views mounted
 * later (after leaving the help view, say) draw at once.
 */
import { useSyncExternalStore } from "react";

// Without animation frames (tests) nothing waits.
let firstFrameShown = typeof requestAnimationFrame !== "function";
const waiting = new Set<() => void>();

function subscribe(listener: () => void): () => void {
  if (firstFrameShown) return () => {};
  waiting.add(listener);
  if (waiting.size === 1) {
    // The first animation frame comes before the first paint; the task after it, after it.
    requestAnimationFrame(() =>
      setTimeout(() => {
        firstFrameShown = true;
        for (const notify of [...waiting]) notify();
        waiting.clear();
      }, 0),
    );
  }
  return () => waiting.delete(listener);
}

const shown = () => firstFrameShown;

/** False during the page's first frame, true from then on. */
export function useAfterFirstFrame(): boolean {
  return useSyncExternalStore(subscribe, shown, shown);
}
