/**
 * Build step: writes the page's first frame into the built index.html (inside `root`), so that
 * the window paints it before the script has loaded and run. The frame is rendered by the page's
 * own components (shell/firstFrame.tsx) under jsdom, the way a first start shows it: empty local
 * storage, so the seed chain in English, the explorer view, all panels open at the 800 × 600
 * window size of the configuration. The diagram and the chart draw only after the first frame,
 * so they are not part of it. index.html's own start script hides the frame when local storage
 * holds a project (the script's first render, which replaces the frame, would show another).
 */
import { readFile, writeFile } from "node:fs/promises";
import { join } from "node:path";
import type { Plugin, UserConfig } from "vite";
import { mainWindowLabel } from "./core/nativeServices";

/** The size of the window `main` when it is created (manifest). */
const windowSize = { width: 800, height: 600 };
/**
 * The room of the two split-panel groups in that window: the main group beside the 48-px
 * activity bar less its two 1-px separators, and the workspace's split below its header, as
 * the window lays it out (its 1-px separator taken off). The panels' defaults and limits decide
 * the sizes from these, as they do in the window.
 */
const groupRoom = { horizontal: windowSize.width - 48 - 2, vertical: 305 };
const rootElement = '<div id="root"></div>';

/** Puts a jsdom window's globals on Node's global object, as far as Node has none of its own. */
async function installDom(): Promise<() => void> {
  const { JSDOM } = await import("jsdom");
  const dom = new JSDOM(
    `<!doctype html><html lang="en"><head></head><body>${rootElement}</body></html>`,
    {
      url: "http://localhost/",
    },
  );
  const window = dom.window as unknown as Record<string, unknown>;
  const global = globalThis as unknown as Record<string, unknown>;
  const added: string[] = [];
  const define = (name: string, value: unknown) => {
    Object.defineProperty(global, name, { value, configurable: true, writable: true });
    added.push(name);
  };
  // No system preference, no animation frames (what waits for the first frame stays out of
  // it), no network (the start-up update check waits forever), the window's size.
  window.matchMedia = (query: string) => ({
    matches: false,
    media: query,
    addEventListener() {},
    removeEventListener() {},
    addListener() {},
    removeListener() {},
  });
  window.requestAnimationFrame = () => 0;
  window.cancelAnimationFrame = () => {};
  window.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
  const never = () => new Promise<never>(() => {});
  window.fetch = never;
  Object.defineProperty(window, "innerWidth", { value: windowSize.width });
  Object.defineProperty(window, "innerHeight", { value: windowSize.height });
  // jsdom lays nothing out: a panel measures its share of its group's room.
  const panelSize = (element: Element, axis: "horizontal" | "vertical") => {
    const group = element.parentElement;
    if (!element.hasAttribute("data-panel") || group === null) return 0;
    const vertical = group.style.flexDirection === "column";
    if (vertical !== (axis === "vertical")) return 0;
    const panels = group.querySelectorAll(":scope > [data-panel]").length;
    return groupRoom[axis] / panels;
  };
  const { HTMLElement, Element } = dom.window;
  Object.defineProperty(HTMLElement.prototype, "offsetWidth", {
    get(this: Element) {
      return panelSize(this, "horizontal");
    },
  });
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    get(this: Element) {
      return panelSize(this, "vertical");
    },
  });
  Element.prototype.getBoundingClientRect = function (this: Element) {
    const width = panelSize(this, "horizontal");
    const height = panelSize(this, "vertical");
    return {
      x: 0,
      y: 0,
      left: 0,
      top: 0,
      width,
      height,
      right: width,
      bottom: height,
      toJSON() {},
    };
  };
  for (const name of Object.getOwnPropertyNames(window)) {
    if (name in global) continue;
    define(name, window[name]);
  }
  define("window", window);
  define("self", window);
  define("fetch", never);
  return () => {
    for (const name of added) delete global[name];
    dom.window.close();
  };
}

/**
 * In the benchmark build (bench/host_start.sh): reports the first painted frame through the
 * window title, as the page's probe does for the script's own frame, unless the frame is hidden.
 */
const benchReport = `<script>
      if (!document.documentElement.hasAttribute("data-stored-state"))
        requestAnimationFrame(() => requestAnimationFrame(() =>
          window.invoke("plugin:window|set_title", { label: ${JSON.stringify(mainWindowLabel)}, value: "bench-painted" })));
    </script>`;

/** The entry script's tag as Vite writes it into index.html. */
const entryScript = /<script type="module" crossorigin src="([^"]+)"><\/script>/;

/**
 * Starts the entry script once the first frame has been painted (two animation frames, then a
 * task), or at once when the frame stays hidden. Run as the page is parsed, the script's
 * loading, parsing and first render came before the frame's first paint.
 */
const entryLoader = (src: string) => `<script>
      (function () {
        function start() {
          var script = document.createElement("script");
          script.type = "module";
          script.crossOrigin = "";
          script.src = ${JSON.stringify(src)};
          document.head.appendChild(script);
        }
        if (document.documentElement.hasAttribute("data-stored-state")) start();
        else requestAnimationFrame(function () {
          requestAnimationFrame(function () { setTimeout(start, 0); });
        });
      })();
    </script>`;

export function prerenderFirstFrame(define: UserConfig["define"]): Plugin {
  let outDir = "";
  let root = "";
  return {
    name: "kestrane-prerender-first-frame",
    apply: "build",
    configResolved(resolved) {
      outDir = resolved.build.outDir;
      root = resolved.root;
    },
    async writeBundle(_options, bundle) {
      // Builds of other pages (the report harness of the browser tests) have nothing to do here.
      if (!("index.html" in bundle)) return;
      const file = join(outDir, "index.html");
      const page = await readFile(file, "utf8");
      if (!page.includes(rootElement)) throw new Error("index.html has no empty root element");
      const entry = entryScript.exec(page);
      if (entry === null) throw new Error("index.html has no entry script where Vite writes it");
      const { createServer } = await import("vite");
      const uninstall = await installDom();
      const server = await createServer({
        configFile: false,
        root,
        logLevel: "error",
        define,
        plugins: [],
        server: { middlewareMode: true, hmr: false, ws: false },
        appType: "custom",
        optimizeDeps: { noDiscovery: true, include: [] },
      });
      try {
        const module = (await server.ssrLoadModule("/shell/firstFrame.tsx")) as {
          renderFirstFrame(container: HTMLElement): string;
        };
        const markup = module.renderFirstFrame(document.getElementById("root")!);
        // Marked so that the start script can hide it, and inert: nothing in it takes focus or
        // input before the script's own frame replaces it.
        const frame = markup.replace(/^<div /, '<div data-first-frame="" inert="" ');
        const bench = process.env.VITE_KESTRANE_BENCH === "1" ? benchReport : "";
        await writeFile(
          file,
          page
            .replace(entry[0], "")
            .replace(rootElement, `<div id="root">${frame}</div>${bench}${entryLoader(entry[1])}`),
        );
      } finally {
        await server.close();
        uninstall();
      }
    },
  };
}
