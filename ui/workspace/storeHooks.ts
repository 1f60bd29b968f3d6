/**
 * The views' hooks on the page store: `useAppStore(selector)` draws a view again when what the
 * selector picks changes; the others each observe exactly one field, except
 * `useSettledSelection`, which follows edits once they pause.
 */
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { appStore, type AppStore } from "../core/store";
import { useAfterFirstFrame } from "./afterFirstFrame";

export function useAppStore<T>(selector: (state: AppStore) => T): T {
  return useStore(appStore, selector);
}

export const useProject = () => useAppStore((state) => state.project);
export const useProjectName = () => useAppStore((state) => state.project.projectName);
export const useChains = () => useAppStore((state) => state.project.chains);
export const useActiveChainId = () => useAppStore((state) => state.activeChainId);
export const useLocale = () => useAppStore((state) => state.locale);
export const useHeader = () => useAppStore((state) => state.header);
export const useSpecification = () => useAppStore((state) => state.specification);
export const useChainRows = () => useAppStore((state) => state.chainRows);
export const useAnalysis = () => useAppStore((state) => state.analysis);
export const useActiveHelpTopic = () => useAppStore((state) => state.activeHelpTopic);
export const usePreviewOpen = () => useAppStore((state) => state.previewOpen);
export const useBottomPanelOpen = () => useAppStore((state) => state.bottomPanelOpen);
export const useHeaderDialogOpen = () => useAppStore((state) => state.headerDialogOpen);
export const useProjectSettingsOpen = () => useAppStore((state) => state.projectSettingsOpen);
export const useLayoutResetNonce = () => useAppStore((state) => state.layoutResetNonce);

/** The pause in edits (ms) after which the chart and the diagram are drawn again. */
export const drawingSettleMs = 150;

/**
 * What `select` picks from the store, as it stood once edits last paused for `delayMs`: a view
 * drawn from it (the chart, the diagram) costs nothing on a keystroke, its component is not even
 * rendered, and follows once typing pauses. When the working copy is replaced (another project
 * or chain), undefined from the render that shows the new rows until the new drawing is made,
 * right after the frame that shows them: what was drawn for the chain before never stands beside
 * the new rows. At start it waits for the page's first frame too; a view mounted later draws at
 * once. `select` and `equal` should be fixed functions.
 */
export function useSettledSelection<T>(
  select: (state: AppStore) => T,
  delayMs: number = drawingSettleMs,
  equal: (before: T, after: T) => boolean = Object.is,
): T | undefined {
  const workingCopyId = useAppStore((state) => state.workingCopyId);
  const frameShown = useAfterFirstFrame();
  const [drawn, setDrawn] = useState<{ readonly value: T; readonly copy: number } | null>(() =>
    frameShown ? { value: select(appStore.getState()), copy: workingCopyId } : null,
  );
  useEffect(() => {
    if (!frameShown) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let frame: number | undefined;
    const draw = () => setDrawn({ value: select(appStore.getState()), copy: workingCopyId });
    let seen = select(appStore.getState());
    if (drawn === null || drawn.copy !== workingCopyId) {
      frame = requestAnimationFrame(() => {
        frame = undefined;
        timer = setTimeout(draw, 0);
      });
    } else if (!equal(drawn.value, seen)) {
      timer = setTimeout(draw, delayMs);
    }
    const unsubscribe = appStore.subscribe((state) => {
      // A replaced working copy is the next run's to draw; before the first drawing of this
      // one, that drawing takes whatever is there by then.
      if (state.workingCopyId !== workingCopyId || frame !== undefined) return;
      const next = select(state);
      if (equal(seen, next)) return;
      seen = next;
      clearTimeout(timer);
      timer = setTimeout(draw, delayMs);
    });
    return () => {
      unsubscribe();
      clearTimeout(timer);
      if (frame !== undefined) cancelAnimationFrame(frame);
    };
  }, [frameShown, workingCopyId, drawn, select, delayMs, equal]);
  return drawn !== null && drawn.copy === workingCopyId ? drawn.value : undefined;
}
