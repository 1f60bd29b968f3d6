/**
 * The page's first frame as markup, made when the page is built (see ../prerender.ts): the
 * window as a first start shows it. The page document carries it inside `root`, so the window
 * paints it before the script has loaded; the script's first render then replaces it.
 */
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { PageRoot } from "./App";

/** Renders the page into `container` and returns its markup; the tree is unmounted again. */
export function renderFirstFrame(container: HTMLElement): string {
  const root = createRoot(container);
  flushSync(() => root.render(<PageRoot />));
  const markup = container.innerHTML;
  root.unmount();
  return markup;
}
