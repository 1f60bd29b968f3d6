import { useState } from "react";
import { Group, Panel, useGroupRef, usePanelRef } from "react-resizable-panels";
import { appActions, appStore } from "../core/store";
import { PanelSeparator, usePanelSync } from "../kit";
import { ResultsSummaryPanel } from "../workspace/ResultsSummaryPanel";
import { useAppStore } from "../workspace/storeHooks";
import { Workspace } from "../workspace/Workspace";
import { ActivityBar } from "./ActivityBar";
import { ExplorerPanel } from "./ExplorerPanel";
import { ExportPdfButton } from "./ExportPdfButton";
import { LazyHelpView } from "./help/LazyHelpView";
import { TopMenuBar } from "./TopMenuBar";

/** Default widths of the three panels, in percent of the panel group. */
export const defaultPanelSizes = Object.freeze({ explorer: 22, workspace: 58, preview: 20 });

/** At or below these widths (px) a side panel counts as hidden. */
const explorerHiddenWidth = 4;
const previewHiddenWidth = 36;
const previewCollapsedWidth = 32;

/** The whole window: top bar, activity bar and the explorer / workspace / results panels. */
export function MainLayout() {
  const activeView = useAppStore((state) => state.activeView);
  const sidebarVisible = useAppStore((state) => state.sidebarVisible);
  const previewOpen = useAppStore((state) => state.previewOpen);
  const layoutResetNonce = useAppStore((state) => state.layoutResetNonce);
  const inHelp = activeView === "help";

  const groupRef = useGroupRef();
  const explorerRef = usePanelRef();
  const previewRef = usePanelRef();

  // The widths are laid out once from the store's flags; later changes go through the refs.
  const [initialSizes] = useState(() => ({
    explorer: sidebarVisible && !inHelp ? `${defaultPanelSizes.explorer}%` : "0px",
    preview:
      previewOpen && !inHelp
        ? `${defaultPanelSizes.preview}%`
        : `${inHelp ? 0 : previewCollapsedWidth}px`,
  }));

  const [onExplorerResize, onPreviewResize] = usePanelSync({
    groupRef,
    defaultLayout: defaultPanelSizes,
    resetNonce: layoutResetNonce,
    suspended: inHelp,
    panels: [
      {
        panelRef: explorerRef,
        shown: sidebarVisible,
        isShown: () => appStore.getState().sidebarVisible,
        hiddenSize: explorerHiddenWidth,
        setShown: appActions.setSidebarVisible,
      },
      {
        panelRef: previewRef,
        shown: previewOpen,
        isShown: () => appStore.getState().previewOpen,
        hiddenSize: previewHiddenWidth,
        setShown: appActions.setPreviewOpen,
      },
    ],
  });

  return (
    <div
      data-slot="main-layout"
      className="flex h-svh flex-col overflow-hidden bg-background text-foreground"
    >
      <TopMenuBar />
      <div className="flex min-h-0 flex-1">
        <ActivityBar />
        <Group
          id="main-layout"
          orientation="horizontal"
          groupRef={groupRef}
          className="min-w-0 flex-1"
        >
          <Panel
            id="explorer"
            panelRef={explorerRef}
            defaultSize={initialSizes.explorer}
            minSize={200}
            maxSize="90%"
            collapsible
            collapsedSize={0}
            onResize={onExplorerResize}
          >
            <div className="h-full overflow-hidden bg-sidebar text-sidebar-foreground">
              <ExplorerPanel />
            </div>
          </Panel>
          <PanelSeparator
            id="explorer-separator"
            orientation="horizontal"
            className={inHelp ? "hidden" : undefined}
          />
          <Panel id="workspace" defaultSize={`${defaultPanelSizes.workspace}%`} minSize="10%">
            <div className="h-full min-w-0 overflow-hidden">
              {inHelp ? <LazyHelpView /> : <Workspace titleActions={<ExportPdfButton />} />}
            </div>
          </Panel>
          <PanelSeparator
            id="preview-separator"
            orientation="horizontal"
            className={inHelp ? "hidden" : undefined}
          />
          <Panel
            id="preview"
            panelRef={previewRef}
            defaultSize={initialSizes.preview}
            minSize={220}
            maxSize="45%"
            collapsible
            collapsedSize={inHelp ? 0 : previewCollapsedWidth}
            onResize={onPreviewResize}
          >
            <div className="h-full overflow-hidden">
              <ResultsSummaryPanel />
            </div>
          </Panel>
        </Group>
      </div>
    </div>
  );
}
