/**
 * Test driver for the end-to-end run of the page inside the desktop host (tests/e2e/run.sh).
 * It is compiled in only when the page is built with VITE_KESTRANE_E2E_DRIVER=1; a normal build
 * leaves it out entirely.
 *
 * The harness presses Alt+0 … Alt+9; each key runs one step against the application store and
 * reports through the window title, which the harness reads from outside:
 *
 *   Alt+1  report the state: "e2e-state name=… path=… dirty=… locale=… rows=… last=…"
 *   Alt+2  switch the interface to Chinese (the page's own title sync then sets the title)
 *   Alt+3  switch the interface to English
 *   Alt+4  name the project, give it a row and save it with `saveProject`
 *   Alt+5  rename the project and save it again (to the remembered path, no dialog)
 *   Alt+6  report where the export button is: "e2e-export-button x=… y=… busy=…" (the centre
 *          in window pixels, for the harness to click it with the pointer)
 *   Alt+7  report the shell: "e2e-shell dialogs=… focus=… value=…": the titles of the open
 *          dialogs joined by "," (or none), the id of the focused element and its value
 *   Alt+8  select Help > Check for Updates in the menubar, as a pointer would
 *   Alt+9  open the Project Settings dialog (its name field takes the focus)
 *   Alt+0  open the help on the statistics topic and report its formulas and KaTeX fonts:
 *          "e2e-help formulas=… errors=… katex-loaded=… font-requests=… foreign=… origin=…"
 *
 * Ctrl+Alt+B reports where a harness timing input from the pixels looks and points:
 * "e2e-boxes …" (see `windowBoxesLine`).
 *
 * Ctrl+Alt+<letter> runs the main-road steps of mainRoadDriver.ts and the typing steps of
 * typingDriver.ts.
 *
 * A save reports "e2e-saved <status> path=… stored=… was-dirty=… dirty=… layout=… file=…
 * roundtrip=…": `layout` is "same" when the text read back from the file has the project-file
 * layout, `file` is "same" when it equals the serialised store project (updatedAt blanked), and
 * `roundtrip` tells how it compares with itself read back and serialised again.
 */
import { setWindowTitle, readTextFile } from "../core/nativeServices";
import { parseProject, serializeProject } from "../core/projectFile";
import { appActions, appStore } from "../core/store";
import "./mainRoadDriver";
import "./typingDriver";
import { chooseMenuEntry, exportButtonPlace, listenForKeySteps, windowBoxesLine } from "./keySteps";

/** The project name the first save gives, and the one the second save gives. */
const savedName = "e2e-bracket";
const resavedName = "e2e-bracket-2";
/** A row description outside ASCII: the file must carry it as UTF-8 text. */
const rowDescription = "垫片 gasket ±0.1";

function report(text: string): Promise<void> {
  return setWindowTitle(text);
}

function stateLine(): string {
  const state = appStore.getState();
  const last = state.chainRows[state.chainRows.length - 1];
  return [
    "e2e-state",
    `name=${state.project.projectName}`,
    `path=${state.projectFilePath ?? "none"}`,
    `dirty=${state.isDirty}`,
    `locale=${state.locale}`,
    `rows=${state.chainRows.length}`,
    `last=${last ? `${last.nominalDim}/${last.dimTolerance}` : "none"}`,
  ].join(" ");
}

const blankUpdatedAt = (text: string) =>
  text.replace(/"updatedAt": "[^"]*"/g, '"updatedAt": "<blank>"');

/** What is wrong with the layout of a written project text, or "same". */
function layoutVerdict(text: string): string {
  const lines = text.split("\n");
  if (lines[0] !== "{") return "first-line";
  if (lines[1] !== '  "version": 6,') return "version-line";
  if (text.endsWith("\n")) return "final-line-feed";
  if (text.includes("\r")) return "carriage-return";
  if (!lines.every((line) => /^( {2})*\S/.test(line))) return "indentation";
  if (!text.includes(rowDescription)) return "utf8-text";
  return "same";
}

/** A JSON value as text with the members of every object in sorted order. */
function canonical(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map(canonical).join(",")}]`;
  if (typeof value === "object" && value !== null) {
    const members = Object.entries(value)
      .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
      .map(([key, member]) => `${JSON.stringify(key)}:${canonical(member)}`);
    return `{${members.join(",")}}`;
  }
  return JSON.stringify(value);
}

/**
 * The written text read back with `parseProject` and serialised again: "same" when the texts
 * agree byte for byte (updatedAt blanked), "reordered" when they differ only in the order of
 * members (reading normalises a chain's records into their own key order), else "differs".
 */
function roundTripVerdict(text: string): string {
  const again = blankUpdatedAt(serializeProject(parseProject(text)));
  const written = blankUpdatedAt(text);
  if (again === written) return "same";
  return canonical(JSON.parse(again)) === canonical(JSON.parse(written)) ? "reordered" : "differs";
}

async function save(name: string, withRow: boolean): Promise<void> {
  appActions.setProjectName(name);
  if (withRow) {
    appActions.addChainRow();
    const rows = appStore.getState().chainRows;
    const row = rows[rows.length - 1];
    appActions.updateChainRow(row.id, {
      description: rowDescription,
      nominalDim: 12.5,
      dimTolerance: 0.1,
    });
  }
  const wasDirty = appStore.getState().isDirty;
  const outcome = await appActions.saveProject();
  if (outcome.status !== "saved") {
    const why = outcome.status === "failed" ? ` ${String(outcome.error)}` : "";
    await report(`e2e-saved ${outcome.status}${why}`);
    return;
  }
  const state = appStore.getState();
  const text = await readTextFile(outcome.path);
  const expected = serializeProject(state.project);
  const file = blankUpdatedAt(text) === blankUpdatedAt(expected) ? "same" : "differs";
  await report(
    [
      "e2e-saved saved",
      `path=${outcome.path}`,
      `stored=${state.projectFilePath ?? "none"}`,
      `was-dirty=${wasDirty}`,
      `dirty=${state.isDirty}`,
      `layout=${layoutVerdict(text)}`,
      `file=${file}`,
      `roundtrip=${roundTripVerdict(text)}`,
    ].join(" "),
  );
}

function shellLine(): string {
  const titles = [...document.querySelectorAll("[role=dialog] [data-slot=dialog-title]")].map(
    (title) => title.textContent ?? "",
  );
  const focused = document.activeElement;
  const value = focused instanceof HTMLInputElement ? focused.value : "";
  return [
    "e2e-shell",
    `dialogs=${titles.length > 0 ? titles.join(",") : "none"}`,
    `focus=${focused && focused.id !== "" ? focused.id : "none"}`,
    `value=${value}`,
  ].join(" ");
}

const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

/**
 * Opens the help (loaded on first use) on an article full of formulas, waits until KaTeX has
 * typeset them and their fonts have loaded, and reports where the page's requests went.
 */
async function helpReport(): Promise<void> {
  appActions.setActiveHelpTopic("statistics");
  const deadline = Date.now() + 15000;
  while (document.querySelector("[data-slot=markdown-article] .katex") === null) {
    if (Date.now() > deadline) return report("e2e-help no-formulas");
    await pause(100);
  }
  await document.fonts.ready;
  let loaded = 0;
  document.fonts.forEach((face) => {
    if (face.family.replace(/["']/g, "").startsWith("KaTeX_") && face.status === "loaded") {
      loaded += 1;
    }
  });
  const here = `${location.protocol}//${location.host}`;
  const resources = performance.getEntriesByType("resource").map((entry) => entry.name);
  const foreign = resources.filter((name) => {
    const url = new URL(name, location.href);
    return url.protocol !== "data:" && `${url.protocol}//${url.host}` !== here;
  });
  await report(
    [
      "e2e-help",
      `formulas=${document.querySelectorAll("[data-slot=markdown-article] .katex").length}`,
      `errors=${document.querySelectorAll(".katex-error").length}`,
      `katex-loaded=${loaded}`,
      `font-requests=${resources.filter((name) => name.includes("KaTeX_")).length}`,
      `foreign=${foreign.length}${foreign.length > 0 ? `(${foreign[0]})` : ""}`,
      `origin=${here}`,
    ].join(" "),
  );
}

const steps: Readonly<Record<string, () => Promise<void> | void>> = {
  Digit1: () => report(stateLine()),
  Digit2: () => appActions.setLocale("zh-CN"),
  Digit3: () => appActions.setLocale("en-US"),
  Digit4: () => save(savedName, true),
  Digit5: () => save(resavedName, false),
  Digit6: () => report(`e2e-export-button ${exportButtonPlace()}`),
  Digit7: () => report(shellLine()),
  Digit8: () => chooseMenuEntry("menu.help", "menu.checkForUpdates"),
  Digit9: () => appActions.setProjectSettingsOpen(true),
  Digit0: helpReport,
};

listenForKeySteps({ ctrl: false, alt: true }, steps, (error) =>
  report(`e2e-error ${String(error)}`),
);

listenForKeySteps(
  { ctrl: true, alt: true },
  { KeyB: () => report(`e2e-boxes ${windowBoxesLine()}`) },
  (error) => report(`e2e-error ${String(error)}`),
);
