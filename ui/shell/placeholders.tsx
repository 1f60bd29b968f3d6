/**
 * Mount points of the views that fill the frame. Each renders nothing of its own yet; the view
 * that belongs in its place replaces it here (and MainLayout / App keep importing it by name).
 */

export { TopMenuBar } from "./TopMenuBar";
export { ExplorerPanel } from "./ExplorerPanel";

/** The chain workspace: chain table, specification form and diagram panel. */
export { Workspace } from "../workspace/Workspace";

/** The results summary panel, which also draws its own 32-px strip while collapsed. */
export { ResultsSummaryPanel } from "../workspace/ResultsSummaryPanel";

/** The help view with the user-guide articles. */
export function HelpView() {
  return <div data-slot="help-view" className="h-full" />;
}

export { StartupUpdateCheck } from "./StartupUpdateCheck";
