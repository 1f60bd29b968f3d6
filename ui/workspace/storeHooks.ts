/**
 * The views' hooks on the page store: `useAppStore(selector)` draws a view again when what the
 * selector picks changes; the others each observe exactly one field.
 */
import { useStore } from "zustand";
import { appStore, type AppStore } from "../core/store";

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
