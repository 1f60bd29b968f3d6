/**
 * Mount points of the views that fill the frame. Each renders nothing of its own yet; the view
 * that belongs in its place replaces it here (and MainLayout / App keep importing it by name).
 */
import { lazy, Suspense } from "react";

export { TopMenuBar } from "./TopMenuBar";
export { ExplorerPanel } from "./ExplorerPanel";

/** The chain workspace: chain table, specification form and diagram panel. */
export { Workspace } from "../workspace/Workspace";

/** The results summary panel, which also draws its own 32-px strip while collapsed. */
export { ResultsSummaryPanel } from "../workspace/ResultsSummaryPanel";

// The help view brings the markdown renderer and KaTeX with it: it loads when first opened.
const LazyHelpView = lazy(() => import("./help/HelpView").then((m) => ({ default: m.HelpView })));

/** The help view with the user-guide articles. */
export function HelpView() {
  return (
    <Suspense fallback={<div data-slot="help-view" className="h-full" />}>
      <LazyHelpView />
    </Suspense>
  );
}

export { StartupUpdateCheck } from "./StartupUpdateCheck";
