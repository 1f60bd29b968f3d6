// The help view brings the markdown renderer and KaTeX with it: it loads when first opened.
import { lazy, Suspense } from "react";

const HelpView = lazy(() => import("./HelpView").then((m) => ({ default: m.HelpView })));

/** The help view with the user-guide articles, loaded on first use. */
export function LazyHelpView() {
  return (
    <Suspense fallback={<div data-slot="help-view" className="h-full" />}>
      <HelpView />
    </Suspense>
  );
}
