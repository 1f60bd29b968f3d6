/**
 * Mount points of the views that fill the frame. Each renders nothing of its own yet; the view
 * that belongs in its place replaces it here (and MainLayout / App keep importing it by name).
 */
import type { ReactNode } from "react";
import { LayoutControls } from "./LayoutControls";

/**
 * The top bar: the File, View and Help menubar at its left end (not built yet) and the layout
 * controls at its right end.
 */
export function TopMenuBar() {
  return (
    <div
      data-slot="top-menu-bar"
      className="flex h-9 shrink-0 items-center justify-between border-b bg-muted/40 px-2"
    >
      {/* The menubar goes here. */}
      <div data-slot="top-menu-bar-menus" />
      <LayoutControls />
    </div>
  );
}

/** The explorer: the project line and the chain list. */
export function ExplorerPanel() {
  return <div data-slot="explorer-panel" className="h-full" />;
}

/** The chain workspace: chain table, specification form and diagram panel. */
export { Workspace } from "../workspace/Workspace";

/** The results summary panel, which also draws its own 32-px strip while collapsed. */
export { ResultsSummaryPanel } from "../workspace/ResultsSummaryPanel";

/** The help view with the user-guide articles. */
export function HelpView() {
  return <div data-slot="help-view" className="h-full" />;
}

/** The start-up update check: shows its dialog only when a newer release exists. */
export function StartupUpdateCheck({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}
