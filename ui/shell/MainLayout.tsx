import { useEffect, useLayoutEffect, useRef, useState } from "react";
import {
  Group,
  Panel,
  Separator,
  useGroupRef,
  usePanelRef,
  type PanelImperativeHandle,
  type PanelSize,
} from "react-resizable-panels";
import { appActions, useAppStore } from "../core/store";
import { cn } from "../kit";
import { ActivityBar } from "./ActivityBar";
import { ExportPdfButton } from "./ExportPdfButton";
import {
  ExplorerPanel,
  HelpView,
  ResultsSummaryPanel,
  TopMenuBar,
  Workspace,
} from "./placeholders";
import { syncWindowTitle } from "./windowTitle";

/** Default widths of the three panels, in percent of the panel group. */
export const defaultPanelSizes = Object.freeze({ explorer: 22, workspace: 58, preview: 20 });

/** At or below these widths (px) a side panel counts as hidden. */
const explorerHiddenWidth = 4;
const previewHiddenWidth = 36;
const previewCollapsedWidth = 32;

function setExpanded(panel: PanelImperativeHandle, expanded: boolean) {
  if (expanded) {
    if (panel.isCollapsed()) panel.expand();
  } else if (!panel.isCollapsed()) {
    panel.collapse();
  }
}

const separatorClasses = cn(
  "w-px shrink-0 bg-border outline-none transition-colors",
  "data-[separator=hover]:bg-primary/40 data-[separator=focus]:bg-primary/40",
  "data-[separator=active]:bg-primary",
);

/** The whole window: top bar, activity bar and the explorer / workspace / results panels. */
export function MainLayout() {
  const locale = useAppStore((state) => state.locale);
  const activeView = useAppStore((state) => state.activeView);
  const sidebarVisible = useAppStore((state) => state.sidebarVisible);
  const previewOpen = useAppStore((state) => state.previewOpen);
  const layoutResetNonce = useAppStore((state) => state.layoutResetNonce);
  const inHelp = activeView === "help";

  const groupRef = useGroupRef();
  const explorerRef = usePanelRef();
  const previewRef = usePanelRef();
  // Raised while this layout moves the panels itself, so that the size notifications of its
  // own changes are not written back to the store.
  const applying = useRef(false);
  const applyRound = useRef(0);
  const appliedNonce = useRef(0);
  const lastView = useRef(activeView);

  // The widths are laid out once from the store's flags; later changes go through the refs.
  const [initialSizes] = useState(() => ({
    explorer: sidebarVisible && !inHelp ? `${defaultPanelSizes.explorer}%` : "0px",
    preview:
      previewOpen && !inHelp
        ? `${defaultPanelSizes.preview}%`
        : `${inHelp ? 0 : previewCollapsedWidth}px`,
  }));

  useEffect(() => {
    void syncWindowTitle(locale);
  }, [locale]);

  // Store to panels, before the frame is drawn.
  useLayoutEffect(() => {
    applying.current = true;
    const round = ++applyRound.current;
    const leavingHelp = lastView.current === "help" && activeView !== "help";
    lastView.current = activeView;
    const explorer = explorerRef.current;
    const preview = previewRef.current;
    if (activeView === "help") {
      try {
        if (explorer) setExpanded(explorer, false);
        if (preview) setExpanded(preview, false);
      } catch {
        // A panel that refuses an operation keeps its size.
      }
      applying.current = false;
      return;
    }
    const apply = () => {
      // A later round has already laid out newer flags.
      if (applyRound.current !== round) return;
      try {
        if (layoutResetNonce > appliedNonce.current) {
          groupRef.current?.setLayout({ ...defaultPanelSizes });
          appliedNonce.current = layoutResetNonce;
        }
        if (explorer) setExpanded(explorer, sidebarVisible);
        if (preview) setExpanded(preview, previewOpen);
      } catch {
        // A panel that refuses an operation keeps its size; the rest of this round is skipped.
      }
      // Size notifications arrive from a resize observer after layout; two frames later they
      // have all been delivered.
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          if (applyRound.current === round) applying.current = false;
        }),
      );
    };
    // Leaving the help gives a collapsed results summary its 32-px strip back. The panel group
    // takes the new collapsed width on in a render of its own right after this one, and fits it
    // in by shrinking the first panel, the explorer; so the widths are set once that render
    // is done (a microtask: still before the frame is drawn).
    if (leavingHelp) queueMicrotask(apply);
    else apply();
  }, [
    activeView,
    sidebarVisible,
    previewOpen,
    layoutResetNonce,
    groupRef,
    explorerRef,
    previewRef,
  ]);

  // Panels to store: a drag down to the collapsed width, or out of it, updates the flags.
  const sizeHandler =
    (flag: "sidebarVisible" | "previewOpen", hiddenWidth: number, set: (shown: boolean) => void) =>
    (size: PanelSize) => {
      if (applying.current) return;
      const state = useAppStore.getState();
      if (state.activeView === "help") return;
      const hidden = size.inPixels <= hiddenWidth;
      if (hidden === state[flag]) set(!hidden);
    };
  const onExplorerResize = sizeHandler(
    "sidebarVisible",
    explorerHiddenWidth,
    appActions.setSidebarVisible,
  );
  const onPreviewResize = sizeHandler("previewOpen", previewHiddenWidth, appActions.setPreviewOpen);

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
          <Separator id="explorer-separator" className={cn(separatorClasses, inHelp && "hidden")} />
          <Panel id="workspace" defaultSize={`${defaultPanelSizes.workspace}%`} minSize="10%">
            <div className="h-full min-w-0 overflow-hidden">
              {inHelp ? <HelpView /> : <Workspace titleActions={<ExportPdfButton />} />}
            </div>
          </Panel>
          <Separator id="preview-separator" className={cn(separatorClasses, inHelp && "hidden")} />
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
