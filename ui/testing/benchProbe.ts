/**
 * Measurements taken inside the real window, on WebKit's own JavaScript engine, for
 * bench/real_window.sh. Compiled in only when the page is built with VITE_KESTRANE_BENCH=1; a
 * normal build leaves it out entirely.
 *
 * At start it reports the first painted frame that shows the page ("bench-painted" as the
 * window title). The harness then presses keys; each answer goes to the window title:
 *
 *   Alt+1 / Alt+2 / Alt+3  load a project whose chain has 10 / 200 / 1,000 rows, focus the first
 *                          row's nominal field and answer "bench-ready rows=<n>" (or
 *                          "bench-na <reason>"); the harness then types into the field, and after
 *                          `keystrokeSamples` input events the page answers
 *                          "bench-keys rows=<n> …" with the keystroke-to-frame figures
 *   Alt+4                  time the chain reports of the seed chain and of a 50-row chain and
 *                          the 20-chain project report:
 *                          "bench-reports seed=… rows50=… project20=…", each figure one word
 *                          (blanks of a reason written as "_")
 *   Alt+5                  answer "bench-keys …" at once with the samples taken so far
 *   Alt+Q / Alt+W / Alt+R  for bench/key_pixels.sh: load the seed project / a chain of 300 /
 *   / Alt+U                3,000 / 10,000 rows, focus the first row's nominal field as Alt+1 does
 *                          (without sampling the keys) and answer
 *                          "bench-pixels rows=<n> nominal=X,Y,W,H description=… figure=…
 *                          lower=… upper=… target=… capability=… table=…": the window-pixel
 *                          boxes of that field, of the same row's description, of the results
 *                          summary's nominal result, of the specification's two limit fields
 *                          and target Cpk field, of the results summary's Cp, Cpk and target
 *                          Cpk lines, and of the chain table's part in view
 *   Alt+G                  for bench/key_pixels.sh: turn the chain's specification to gasket
 *                          mode (thickness 2, tolerance 0.1, compression 10 % to 30 %) and answer
 *                          "bench-gasket gap=X,Y,W,H capability=…": the boxes of the gasket
 *                          thickness field and of the Cp, Cpk and target Cpk lines
 *   Alt+F                  for bench/key_pixels.sh (a hint): answer "bench-focus selected=…
 *                          caret=…", the mean ms of a focus() moving between the first row's
 *                          nominal and the field after it, with each field's text selected (as
 *                          a Tab leaves it) and with a caret at its end; the nominal keeps the
 *                          focus, caret at its end
 *   Alt+S                  sample the keys into the focused nominal field from now, as Alt+1
 *                          does, until Alt+5
 *   Alt+M                  answer "bench-start …" with the stages of the start (see
 *                          `startMarks`)
 *   Alt+B                  answer "bench-boxes …" with where the harness looks and points
 *                          (see `windowBoxesLine`)
 *   Alt+E                  answer "bench-export-button x=… y=… busy=…": where the export
 *                          button's centre is in window pixels (bench/first_report.sh)
 *   Alt+T / Alt+Y          for bench/report_freeze.sh: load a chain of 200 / 3,000 rows and,
 *                          once it is drawn, answer "bench-report rows=<n> x=… y=… busy=… …":
 *                          where the export button is (as Alt+E) and the boxes of Alt+B
 *   Alt+K / Alt+L          for bench/scroll_pixels.sh: keep a project of one chain of 140 /
 *                          10,000 rows as the current one, so that the next start restores it,
 *                          and answer "bench-stored rows=<n> bytes=<stored entry's length>"
 *   Alt+V                  for bench/scroll_pixels.sh: answer "bench-table rows=<n>
 *                          table=X,Y,W,H point=X,Y top=<px>": the window-pixel box of the chain
 *                          table's part in view below its header, a point in it over the
 *                          description column, and how far the table's scroll area is scrolled
 *
 * A keystroke sample runs from the input event's time stamp to the first animation frame
 * requested after the store has taken the edit (`frame`), and on to the first task after that
 * frame's rendering update (`painted`).
 */
import { computeAnalysis } from "../core/engine";
import { setWindowTitle } from "../core/nativeServices";
import { parseProject, serializeProject } from "../core/projectFile";
import {
  chainLabel,
  createChain,
  createProject,
  seedChainRows,
  type Chain,
  type ChainRow,
  type Project,
} from "../core/records";
import { normalizeChain, workingCopyOf } from "../core/normalize";
import { appActions, appStore } from "../core/store";
import { exportButtonPlace, listenForKeySteps, windowBoxesLine } from "./keySteps";
import { gasketEditPatch } from "../workspace/SpecificationForm";

/** Input events measured per chain length. */
export const keystrokeSamples = 60;
/** Where the views put a linear row's nominal input (its accessible label in English). */
const nominalFieldSelector = 'input[aria-label="Nominal dimension"]';
const reportChainCount = 20;
const reportRuns = 5;

const report = (text: string) => setWindowTitle(text).catch(() => undefined);
const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve));
const afterRendering = () =>
  new Promise<number>((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve(performance.now());
    channel.port2.postMessage(null);
  });

/** Resolves with the first element matching `selector`, or null after `timeoutMs`. */
function waitForElement(selector: string, timeoutMs: number): Promise<Element | null> {
  return new Promise((resolve) => {
    const found = document.querySelector(selector);
    if (found) return resolve(found);
    const observer = new MutationObserver(() => {
      const element = document.querySelector(selector);
      if (element) finish(element);
    });
    const timer = window.setTimeout(() => finish(null), timeoutMs);
    function finish(element: Element | null) {
      observer.disconnect();
      window.clearTimeout(timer);
      resolve(element);
    }
    observer.observe(document.documentElement, { childList: true, subtree: true });
  });
}

// --- first paint ---------------------------------------------------------------------------

/**
 * Stages of the start, in milliseconds from the page's time origin: `script` when this module runs
 * (the page's script has been fetched and evaluated, the store has restored its entry),
 * `mounted` when the root first has content (React's first render and commit), `frame` the
 * first animation frame after it, `painted` the second one (the first frame is on screen).
 */
const startMarks: Record<string, number> = { script: performance.now() };
void waitForElement("#root > *", 30_000)
  .then(() => (startMarks.mounted = performance.now()))
  .then(nextFrame)
  .then(() => (startMarks.frame = performance.now()))
  .then(nextFrame)
  .then(() => (startMarks.painted = performance.now()))
  .then(() => report("bench-painted"));

/** "bench-start script_ms=… mounted_ms=… …" of the start's stages (Alt+M). */
function reportStart(): Promise<void> {
  const stages = Object.entries(startMarks).map(([name, ms]) => `${name}_ms=${ms.toFixed(0)}`);
  return report(`bench-start ${stages.join(" ")}`);
}

// --- keystroke to frame --------------------------------------------------------------------

/** A chain of `count` rows cycling through the seed rows. */
function chainWithRows(count: number, interfaceId = "1"): Chain {
  const seed = seedChainRows();
  const rows: ChainRow[] = Array.from({ length: count }, (_, i) => ({
    ...seed[i % seed.length],
    id: `bench-${interfaceId}-${i}`,
    no: i + 1,
  }));
  return normalizeChain({ ...createChain(interfaceId), chainRows: rows });
}

function projectWith(chains: Chain[]): Project {
  return { ...createProject("Benchmark", false), chains };
}

export function percentile(sorted: readonly number[], p: number): number {
  if (sorted.length === 0) return Number.NaN;
  const rank = Math.min(sorted.length - 1, Math.max(0, Math.ceil((p / 100) * sorted.length) - 1));
  return sorted[rank];
}

/** "p50=… p95=… max=…" of the samples, in milliseconds with one decimal. */
export function summary(name: string, samples: readonly number[]): string {
  const sorted = [...samples].sort((a, b) => a - b);
  const ms = (value: number) => value.toFixed(1);
  return `${name}_p50=${ms(percentile(sorted, 50))} ${name}_p95=${ms(percentile(sorted, 95))} ${name}_max=${ms(sorted[sorted.length - 1] ?? Number.NaN)}`;
}

let stopKeystrokes: (() => void) | null = null;
let finishKeystrokes: (() => Promise<void>) | null = null;

/**
 * Time spent in local storage writes, by Storage.prototype.setItem, so that the write a keystroke
 * causes is told apart from the rest of its script.
 */
let storageMs = 0;
let storageWrites = 0;
{
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function timedSetItem(this: Storage, key: string, value: string) {
    const start = performance.now();
    try {
      setItem.call(this, key, value);
    } finally {
      storageMs += performance.now() - start;
      storageWrites += 1;
    }
  };
}

/** Per-stage figures of one keystroke, in milliseconds. */
interface KeySample {
  /** From the event's time stamp to its first listener: waiting in WebKit's queue. */
  queue: number;
  /** From the first listener to the store's notification: event handling and the store's recompute. */
  store: number;
  /** Local storage writes between the store's notification and the end of the keystroke's script. */
  storage: number;
  /** The rest of the keystroke's script: React's render and commit. */
  react: number;
  /** Style and layout of the frame (forced at the start of its animation frame callbacks). */
  layout: number;
  /** From that layout to the first task after the frame: painting and the rest of the update. */
  paint: number;
  /** Keystroke to the first animation frame after the store took the edit. */
  frame: number;
  /** Keystroke to the first task after that frame's rendering. */
  painted: number;
}

const stageNames = ["queue", "store", "storage", "react", "layout", "paint"] as const;

/** How a keystroke measurement starts: the project, the answer, when it ends by itself. */
interface KeystrokeRun {
  readonly project: Project;
  readonly answer: (field: HTMLInputElement) => string;
  readonly samples: number;
}

const keystrokeRun = (rows: number): KeystrokeRun => ({
  project: projectWith([chainWithRows(rows)]),
  answer: () => `bench-ready rows=${rows}`,
  samples: keystrokeSamples,
});

/** Loads a chain of `rows` rows and says where the export button and the boxes of Alt+B are. */
async function prepareReport(rows: number): Promise<void> {
  stopKeystrokes?.();
  appActions.setLocale("en-US");
  appActions.loadProject(null, projectWith([chainWithRows(rows)]));
  // The chart and the diagram follow the rows' first frames.
  await nextFrame();
  await new Promise((resolve) => setTimeout(resolve, 500));
  await nextFrame();
  const count = appStore.getState().chainRows.length;
  await report(`bench-report rows=${count} ${exportButtonPlace()} ${windowBoxesLine()}`);
}

/** "X,Y,W,H" of an element's box in window pixels (null: "none"). */
function windowBox(element: Element | null | undefined): string {
  return element ? rectText(element.getBoundingClientRect()) : "none";
}

/** "X,Y,W,H" of a box of the page's in window pixels. */
function rectText(box: DOMRectReadOnly): string {
  const scale = window.devicePixelRatio || 1;
  return [box.left, box.top, box.width, box.height]
    .map((value) => Math.round(value * scale))
    .join(",");
}

/** "X,Y,W,H" in window pixels of the part of the chain table in its scroll area's view. */
function tableViewBox(): string {
  const table = document.querySelector("[data-slot=chain-table]");
  if (!table) return "none";
  const box = table.getBoundingClientRect();
  const view =
    table.closest("[data-slot=scroll-area-viewport]")?.getBoundingClientRect() ??
    new DOMRect(0, 0, window.innerWidth, window.innerHeight);
  const left = Math.max(box.left, view.left);
  const top = Math.max(box.top, view.top);
  const right = Math.min(box.right, view.right);
  const bottom = Math.min(box.bottom, view.bottom);
  if (right <= left || bottom <= top) return "none";
  return rectText(new DOMRect(left, top, right - left, bottom - top));
}

/** How thick the scroll area's bars are (the kit's ScrollBar, 10 px). */
const scrollBarPx = 10;

/**
 * Where bench/scroll_pixels.sh watches and points (Alt+V): the chain table's part in view below
 * its header (while the header is in view), less the strips along the scroll area's right and
 * bottom edges where its bars show while the pointer is over it, a point over the description
 * column halfway down that part (its inputs show no tooltip), and the scroll area's offset.
 */
function reportTable(): Promise<void> {
  const table = document.querySelector("[data-slot=chain-table]");
  const viewport = table?.closest("[data-slot=scroll-area-viewport]");
  const head = table?.querySelector("thead")?.getBoundingClientRect();
  const view = viewport?.getBoundingClientRect();
  const description = table
    ?.querySelector('[data-slot=chain-row] input[aria-label="Description"]')
    ?.getBoundingClientRect();
  const box = table?.getBoundingClientRect();
  if (!table || !viewport || !head || !view || !description || !box) {
    return report("bench-na no chain table with a description field in a scroll area");
  }
  const top = Math.max(view.top, head.bottom);
  const bottom = Math.min(view.bottom - (box.right > view.right ? scrollBarPx : 0), box.bottom);
  const left = Math.max(view.left, box.left);
  const right = Math.min(view.right - scrollBarPx, box.right);
  const scale = window.devicePixelRatio || 1;
  const x = Math.round((description.left + description.width / 2) * scale);
  const y = Math.round(((top + bottom) / 2) * scale);
  const count = appStore.getState().chainRows.length;
  return report(
    `bench-table rows=${count} table=${rectText(new DOMRect(left, top, right - left, bottom - top))} point=${x},${y} top=${Math.round(viewport.scrollTop)}`,
  );
}

/** The specification form's field of `field` (a member of the specification). */
const specificationField = (field: string) => document.querySelector(`input[id$="-${field}"]`);

/** "X,Y,W,H" in window pixels of the box around the results summary's Cp, Cpk and target lines. */
function capabilityBox(): string {
  const labels = ["Cp", "Cpk", "Target Cpk"];
  const lines = [
    ...document.querySelectorAll("[data-slot=results-summary-panel] [data-slot=summary-value-row]"),
  ].filter((line) => labels.includes(line.firstElementChild?.firstChild?.textContent ?? ""));
  if (lines.length === 0) return "none";
  const boxes = lines.map((line) => line.getBoundingClientRect());
  const top = Math.min(...boxes.map((box) => box.top));
  const bottom = Math.max(...boxes.map((box) => box.bottom));
  const scale = window.devicePixelRatio || 1;
  return [boxes[0].left, top, boxes[0].width, bottom - top]
    .map((value) => Math.round(value * scale))
    .join(",");
}

/** The boxes bench/key_pixels.sh watches, with the first row's nominal field focused. */
const pixelRun = (rows: number | "seed"): KeystrokeRun => ({
  project: rows === "seed" ? createProject("Benchmark", true) : projectWith([chainWithRows(rows)]),
  answer: (field) => {
    const row = field.closest("[data-slot=chain-row]");
    const description = row?.querySelector('input[aria-label="Description"]');
    const figure = document.querySelector(
      "[data-slot=results-summary-panel] [data-slot=summary-value-row]",
    );
    const count = appStore.getState().chainRows.length;
    const limits = `lower=${windowBox(specificationField("lowerLimit"))} upper=${windowBox(specificationField("upperLimit"))}`;
    const target = windowBox(document.getElementById("workspace-target-cpk"));
    return `bench-pixels rows=${count} nominal=${windowBox(field)} description=${windowBox(description)} figure=${windowBox(figure)} ${limits} target=${target} capability=${capabilityBox()} table=${tableViewBox()}`;
  },
  samples: 0,
});

/** Gasket mode on the chain shown, its thickness field focused (caret at the end) (Alt+G). */
async function prepareGasket(): Promise<void> {
  stopKeystrokes?.();
  const gasket = {
    gasketNominalGap: 2,
    gasketTolerance: 0.1,
    gasketMinCompressionPct: 10,
    gasketMaxCompressionPct: 30,
  };
  appActions.setSpecification(
    gasketEditPatch(appStore.getState().specification, {
      ...gasket,
      objectiveType: "gasket-compression",
    }),
  );
  const field = await waitForElement('input[id$="-gasketNominalGap"]', 5_000);
  if (!(field instanceof HTMLInputElement)) return report("bench-na no gasket thickness field");
  await nextFrame();
  await new Promise((resolve) => setTimeout(resolve, 300));
  field.focus();
  field.setSelectionRange(field.value.length, field.value.length);
  await report(`bench-gasket gap=${windowBox(field)} capability=${capabilityBox()}`);
}

async function prepareKeystrokes({ project, answer, samples: wanted }: KeystrokeRun) {
  const rows = project.chains[0].chainRows.length;
  stopKeystrokes?.();
  appActions.setLocale("en-US");
  appActions.loadProject(null, project);
  await nextFrame();
  const field = await waitForElement(nominalFieldSelector, 5_000);
  if (!(field instanceof HTMLInputElement)) {
    await report(`bench-na rows=${rows} no nominal field (${nominalFieldSelector}) in the page`);
    return;
  }
  // Let the load settle (deferred views, the stored entry) before the first key.
  await nextFrame();
  await new Promise((resolve) => setTimeout(resolve, 300));
  if (wanted > 0) sampleKeys(field, rows, wanted);
  field.focus();
  field.setSelectionRange(field.value.length, field.value.length);
  await report(answer(field));
}

/**
 * Samples the keystrokes into `field` (see the top of this file) until `wanted` of them, or until
 * Alt+5 asks for them. The sampling itself asks for an animation frame and a layout on every key:
 * a run timed from outside is made without it.
 */
function sampleKeys(field: HTMLInputElement, rows: number, wanted: number): void {
  stopKeystrokes?.();
  const samples: KeySample[] = [];
  let storeUpdates = 0;
  let pending: { start: number; listener: number } | null = null;
  const unsubscribe = appStore.subscribe(() => {
    if (pending === null) return;
    const { start, listener } = pending;
    pending = null;
    storeUpdates += 1;
    const notified = performance.now();
    const storageBefore = storageMs;
    let scriptEnd = notified;
    let storageDuring = 0;
    // Queued behind React's own microtask (scheduled by its store listener, which runs before
    // this one): this runs once React has rendered and committed.
    queueMicrotask(() =>
      queueMicrotask(() => {
        scriptEnd = performance.now();
        storageDuring = storageMs - storageBefore;
      }),
    );
    requestAnimationFrame(() => {
      const frameStart = performance.now();
      // Reading a box forces the frame's style and layout now instead of after the callbacks.
      field.getBoundingClientRect();
      const laidOut = performance.now();
      void afterRendering().then((end) => {
        samples.push({
          queue: listener - start,
          store: notified - listener,
          storage: storageDuring,
          react: Math.max(0, scriptEnd - notified - storageDuring),
          layout: laidOut - frameStart,
          paint: end - laidOut,
          frame: frameStart - start,
          painted: end - start,
        });
        if (samples.length === wanted) void finish();
      });
    });
  });
  const onInput = (event: Event) => {
    if (event.target !== field) return;
    // WebKit stamps events on the performance clock; an epoch stamp falls back to now.
    const now = performance.now();
    pending = {
      start: event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now,
      listener: now,
    };
  };
  window.addEventListener("input", onInput, { capture: true });
  const writesAtStart = storageWrites;
  const storageAtStart = storageMs;
  stopKeystrokes = () => {
    unsubscribe();
    window.removeEventListener("input", onInput, { capture: true });
    stopKeystrokes = null;
  };
  async function finish() {
    finishKeystrokes = null;
    stopKeystrokes?.();
    // Writes that the keystrokes caused anywhere (on the keystroke or later), per keystroke.
    const writes = storageWrites - writesAtStart;
    const allStorage = samples.length ? (storageMs - storageAtStart) / samples.length : 0;
    const stages = stageNames
      .map((name) =>
        summary(
          name,
          samples.map((sample) => sample[name]),
        ),
      )
      .join(" ");
    await report(
      `bench-keys rows=${rows} n=${samples.length} store=${storeUpdates} ${summary(
        "frame",
        samples.map((each) => each.frame),
      )} ${summary(
        "painted",
        samples.map((each) => each.painted),
      )} ${stages} writes=${writes} write_ms_per_key=${allStorage.toFixed(1)}`,
    );
  }
  finishKeystrokes = finish;
}

// --- reports -------------------------------------------------------------------------------

type Exports = Record<string, unknown>;
// The report and picture modules, found by the names they export, so that the harness needs no
// change when they move between files.
const candidates = import.meta.glob<Exports>([
  "../reports/**/*.{ts,tsx}",
  "../drawing/**/*.{ts,tsx}",
  "../workspace/**/*.{ts,tsx}",
  "!../**/*.test.{ts,tsx}",
]);

async function findExports(names: readonly string[]): Promise<Map<string, unknown>> {
  const found = new Map<string, unknown>();
  for (const load of Object.values(candidates)) {
    const module = await load();
    for (const name of names) if (!found.has(name) && name in module) found.set(name, module[name]);
  }
  return found;
}

type Fn = (...args: unknown[]) => unknown;
type Doc = { output: (type: "arraybuffer") => ArrayBuffer };

function chainReportInput(chain: Chain, exports: Map<string, unknown>, exportedAt: string) {
  const copy = workingCopyOf(chain);
  const analysis = computeAnalysis(copy);
  const diagram = exports.get("renderChainDiagramSvg") as Fn | undefined;
  const chart = exports.get("renderDistributionChartSvg") as Fn | undefined;
  return {
    projectName: "Benchmark",
    chainLabel: chainLabel(chain),
    header: copy.header,
    specification: copy.specification,
    chainRows: copy.chainRows,
    analysis,
    diagramSvg: diagram?.(copy.chainRows, copy.specification, analysis, "en-US") ?? undefined,
    distributionChartSvg:
      chart?.(analysis, copy.specification.lowerLimit, copy.specification.upperLimit, "en-US") ??
      undefined,
    exportedAt,
    locale: "en-US",
  };
}

/** "first=…,median=…" milliseconds of building the document and taking its bytes. */
async function timeBuild(build: () => Promise<unknown>): Promise<string> {
  const times: number[] = [];
  let bytes = 0;
  for (let run = 0; run < reportRuns; run += 1) {
    const start = performance.now();
    const doc = (await build()) as Doc;
    bytes = doc.output("arraybuffer").byteLength;
    times.push(performance.now() - start);
    await nextFrame();
  }
  const rest = times.slice(1).sort((a, b) => a - b);
  return `first=${times[0].toFixed(0)}ms,median=${percentile(rest, 50).toFixed(0)}ms,bytes=${bytes}`;
}

async function measureReports(): Promise<void> {
  const exports = await findExports([
    "buildChainReport",
    "buildProjectReport",
    "projectSummaryRows",
    "renderChainDiagramSvg",
    "renderDistributionChartSvg",
  ]);
  const exportedAt = new Date().toLocaleString("en-US");
  const missing = (name: string) => `n/a(no_${name}_in_the_page)`;
  const failed = (error: unknown) =>
    `n/a(failed: ${String(error instanceof Error ? error.message : error).replace(/\s+/g, "_")})`;
  const buildChain = exports.get("buildChainReport") as Fn | undefined;
  const chainFigure = async (rows: number) =>
    buildChain
      ? await timeBuild(async () =>
          buildChain(chainReportInput(chainWithRows(rows), exports, exportedAt)),
        ).catch(failed)
      : missing("buildChainReport");
  const seedFigure = await chainFigure(seedChainRows().length);
  const rows50Figure = await chainFigure(50);

  const buildProject = exports.get("buildProjectReport") as Fn | undefined;
  const summaryRows = exports.get("projectSummaryRows") as Fn | undefined;
  let projectFigure = missing("buildProjectReport");
  if (buildProject && !summaryRows) projectFigure = missing("projectSummaryRows");
  if (buildProject && summaryRows) {
    const chains = Array.from({ length: reportChainCount }, (_, i) =>
      chainWithRows(5 + (i % 6), String(i + 1)),
    );
    const project = projectWith(chains);
    const input = {
      projectName: project.projectName,
      exportedAt,
      summaryRows: summaryRows(project, "en-US"),
      chains: chains.map((each) => chainReportInput(each, exports, exportedAt)),
      locale: "en-US",
    };
    projectFigure = await timeBuild(async () => buildProject(input)).catch(failed);
  }
  await report(
    `bench-reports seed=${seedFigure} rows50=${rows50Figure} project${reportChainCount}=${projectFigure}`,
  );
}

// --- opening a large project ---------------------------------------------------------------

/**
 * Opens a project file of one chain of `rows` rows as the open flow does (its text parsed, the
 * project handed to the store), and answers with the time to the first painted frame after it.
 */
async function measureOpen(rows: number): Promise<void> {
  stopKeystrokes?.();
  const text = serializeProject(projectWith([chainWithRows(rows)]));
  await nextFrame();
  const start = performance.now();
  let refused = "";
  try {
    const project = parseProject(text);
    appActions.loadProject(null, project);
  } catch (error) {
    refused = ` refused=${String(error instanceof Error ? error.message : error).replace(/\s+/g, "_")}`;
  }
  const parsed = performance.now();
  await nextFrame();
  const painted = await afterRendering();
  // The deferred views (diagram, chart) follow in the frames after.
  await nextFrame();
  await nextFrame();
  const settled = await afterRendering();
  await report(
    `bench-open rows=${rows} bytes=${text.length} parse_load_ms=${(parsed - start).toFixed(0)} painted_ms=${(painted - start).toFixed(0)} settled_ms=${(settled - start).toFixed(0)}${refused}`,
  );
}

/** Keeps a project of `rows` rows as the current one, so that the next start restores it. */
async function storeProject(rows: number): Promise<void> {
  stopKeystrokes?.();
  appActions.loadProject(null, projectWith([chainWithRows(rows)]));
  await nextFrame();
  await new Promise((resolve) => setTimeout(resolve, 500));
  const entry = localStorage.getItem("kestrane-app") ?? "";
  await report(`bench-stored rows=${rows} bytes=${entry.length}`);
}

/**
 * The mean ms of `focus()` moving back and forth between the first row's nominal and the field
 * after it, each move in a frame of its own, with each field's text selected and with a caret at
 * the end of its text (a field focused by script gets back the selection it had). What the
 * browser's own Tab costs in the page: WebKitGTK offers a field's selected text to the desktop
 * as the primary selection, written out as HTML from the field to the end of the page, so a move
 * into a field whose text is selected takes time in proportion to what follows the field, where
 * a caret costs next to nothing.
 */
async function measureFocusMoves(): Promise<void> {
  const nominal = document.querySelector<HTMLInputElement>(nominalFieldSelector);
  const fields = [...(nominal?.closest("[data-slot=chain-row]")?.querySelectorAll("input") ?? [])];
  const next = nominal ? fields[fields.indexOf(nominal) + 1] : undefined;
  if (!nominal || !next) return report("bench-na no nominal field or none after it");
  const moves = 20;
  const timeMoves = async (select: (field: HTMLInputElement) => void) => {
    for (const field of [nominal, next]) {
      field.focus();
      select(field);
    }
    let total = 0;
    for (let move = 0; move < moves; move += 1) {
      await nextFrame();
      const start = performance.now();
      (move % 2 === 0 ? nominal : next).focus();
      total += performance.now() - start;
    }
    return (total / moves).toFixed(1);
  };
  const selected = await timeMoves((field) => field.select());
  const caret = await timeMoves((field) =>
    field.setSelectionRange(field.value.length, field.value.length),
  );
  nominal.focus();
  await report(`bench-focus selected=${selected} caret=${caret}`);
}

const steps: Readonly<Record<string, () => Promise<void>>> = {
  Digit1: () => prepareKeystrokes(keystrokeRun(10)),
  Digit2: () => prepareKeystrokes(keystrokeRun(200)),
  Digit3: () => prepareKeystrokes(keystrokeRun(1_000)),
  Digit6: () => prepareKeystrokes(keystrokeRun(3_000)),
  KeyQ: () => prepareKeystrokes(pixelRun("seed")),
  KeyW: () => prepareKeystrokes(pixelRun(300)),
  KeyR: () => prepareKeystrokes(pixelRun(3_000)),
  KeyU: () => prepareKeystrokes(pixelRun(10_000)),
  KeyG: prepareGasket,
  KeyF: measureFocusMoves,
  KeyS: async () => {
    const field = document.querySelector(nominalFieldSelector);
    if (!(field instanceof HTMLInputElement)) return report("bench-na no nominal field");
    sampleKeys(field, appStore.getState().chainRows.length, Number.POSITIVE_INFINITY);
    await report("bench-sampling");
  },
  Digit7: () => measureOpen(3_000),
  Digit8: () => measureOpen(20_000),
  Digit9: () => storeProject(3_000),
  Digit0: () => storeProject(20_000),
  KeyK: () => storeProject(140),
  KeyL: () => storeProject(10_000),
  KeyV: reportTable,
  Digit4: measureReports,
  KeyM: reportStart,
  KeyB: () => report(`bench-boxes ${windowBoxesLine()}`),
  KeyE: () => report(`bench-export-button ${exportButtonPlace()}`),
  KeyT: () => prepareReport(200),
  KeyY: () => prepareReport(3_000),
  Digit5: async () => {
    await (finishKeystrokes?.() ?? report("bench-keys none"));
  },
};

listenForKeySteps({ ctrl: false, alt: true }, steps, (error) =>
  report(`bench-error ${String(error)}`),
);
