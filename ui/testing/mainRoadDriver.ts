/**
 * The main-road steps of the end-to-end run (tests/e2e/main_road.sh), loaded with the test
 * driver. They act the way a user's pointer would (clicks on controls found by their accessible
 * names, menu entries) and leave typing and the native dialogs to real key events sent by the
 * harness. Each answers Ctrl+Alt+<letter> and reports through the window title:
 *
 *   Ctrl+Alt+R  report what the window shows (see `roadLine`)
 *   Ctrl+Alt+N  focus the first row's nominal field and select its text
 *   Ctrl+Alt+A  click "Add Dimension Row"
 *   Ctrl+Alt+F  make the last row a hole/shaft row with its type button
 *   Ctrl+Alt+L  choose "Left align" in the last row's alignment menu
 *   Ctrl+Alt+H  focus the last row's hole nominal field (Tab then reaches its tolerance)
 *   Ctrl+Alt+K  focus the last row's shaft nominal field
 *   Ctrl+Alt+G  click the gasket-mode check box
 *   Ctrl+Alt+T  focus the gasket nominal thickness field (Tab then walks the gasket fields)
 *   Ctrl+Alt+P  File > Project Settings (its name field takes the focus)
 *   Ctrl+Alt+W  File > New Project (its name field takes the focus)
 *   Ctrl+Alt+D  click "Don't Save" in the question about unsaved changes
 *   Ctrl+Alt+E  click the workspace's Export PDF button ("e2e-road-export skipped: no export
 *               button" when the page has none)
 *   Ctrl+Alt+J  File > Print Project Report
 *   Ctrl+Alt+C  View > Language > Chinese
 *
 * S and O are left out: Ctrl+S and Ctrl+O save and open whatever else is held.
 */
import { setWindowTitle } from "../core/nativeServices";
import { appStore } from "../core/store";
import { translate } from "../core/texts";
import { chooseMenuEntry, listenForKeySteps, waitFor } from "./keySteps";

const text = (key: string) => translate(appStore.getState().locale, key);

const nextFrame = () => new Promise((done) => requestAnimationFrame(done));

function all<T extends Element = HTMLElement>(selector: string, root: ParentNode = document): T[] {
  return [...root.querySelectorAll<T>(selector)];
}

function byLabel(label: string, root: ParentNode = document): HTMLElement | undefined {
  return all(`[aria-label]`, root).find((element) => element.getAttribute("aria-label") === label);
}

const chainRows = () => all("[data-slot=chain-row]");
const lastRow = () => chainRows().at(-1);

/** The value beside a results-summary label ("Cpk", …), or "none". */
function summaryValue(label: string): string {
  const row = all("[data-slot=results-summary-panel] [data-slot=summary-value-row]").find(
    (line) => line.firstElementChild?.firstChild?.textContent === label,
  );
  return row?.lastElementChild?.textContent ?? "none";
}

function gasketBox(): HTMLInputElement | undefined {
  return all<HTMLInputElement>("[data-slot=specification-form] input[type=checkbox]")[0];
}

/** What the window shows, as "e2e-road key=value …" (values with spaces come last). */
export function roadLine(): string {
  const state = appStore.getState();
  const first = chainRows()[0];
  const nominal = first && byLabel(text("chain.nominalDimension"), first);
  const lastFit = all("[data-slot=chain-row][data-row-type=shaft-hole]").at(-1);
  const lastAlign = state.chainRows.filter((row) => row.itemType === "shaft-hole").at(-1);
  const dialogs = all("[role=dialog] [data-slot=dialog-title]").map((title) => title.textContent);
  const focused = document.activeElement;
  const focusName =
    focused && focused.id !== "" ? focused.id : (focused?.getAttribute("aria-label") ?? "none");
  return [
    "e2e-road",
    `verdict=${document.querySelector("[data-slot=analysis-outcome]")?.textContent ?? "none"}`,
    `cpk=${summaryValue("Cpk")}`,
    `rows=${chainRows().length}`,
    `fits=${all("[data-slot=chain-row][data-row-type=shaft-hole]").length}`,
    `nominal=${nominal instanceof HTMLInputElement ? nominal.value : "none"}`,
    `align=${lastAlign?.shaftHoleAlign ?? "none"}`,
    `align-icon=${lastFit ? "yes" : "none"}`,
    `gasket=${gasketBox()?.checked ? "on" : "off"}`,
    `gasket-lines=${summaryValue(text("preview.gasketMin")) === "none" ? "no" : "yes"}`,
    `chart=${document.querySelector("[data-slot=distribution-chart] svg") ? "yes" : "no"}`,
    `diagram=${document.querySelector("[data-slot=chain-diagram] svg, svg[data-slot=chain-diagram]") ? "yes" : "no"}`,
    `export-button=${document.querySelector("[data-slot=export-pdf-button]") ? "yes" : "no"}`,
    `locale=${state.locale}`,
    `dirty=${state.isDirty}`,
    `path=${state.projectFilePath ?? "none"}`,
    `menus=${all("[data-slot=menubar-trigger]")
      .map((trigger) => trigger.textContent)
      .join(",")}`,
    `dialogs=${dialogs.length > 0 ? dialogs.join(",") : "none"}`,
    `focus=${focusName}`,
    `value=${focused instanceof HTMLInputElement ? focused.value : ""}`,
    `name=${state.project.projectName}`,
    `title=${document.title}`,
  ].join(" ");
}

/** Waits a frame (the click's render) and reports. */
async function reportAfter(action: () => Promise<void> | void): Promise<void> {
  await action();
  await nextFrame();
  await setWindowTitle(roadLine());
}

function click(find: () => HTMLElement | null | undefined): () => Promise<void> {
  return async () => (await waitFor(find)).click();
}

/** Opens the last row's alignment menu as a pointer would and picks "Left align". */
async function alignLastRowLeft(): Promise<void> {
  const row = await waitFor(lastRow);
  const trigger = await waitFor(() =>
    all("button[aria-label]", row).find((button) =>
      button.getAttribute("aria-label")?.startsWith(text("chain.alignMenuAria").split("{")[0]),
    ),
  );
  trigger.dispatchEvent(
    new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerType: "mouse" }),
  );
  const entry = await waitFor(() =>
    all("[role=menuitemradio]").find((item) => item.textContent === text("chain.alignLeft")),
  );
  entry.click();
}

/** View > Language > Chinese: the submenu opens on a click of its entry. */
async function chooseChinese(): Promise<void> {
  const view = await waitFor(() =>
    all("[data-slot=menubar-trigger]").find((el) => el.textContent === text("menu.view")),
  );
  view.dispatchEvent(
    new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerType: "mouse" }),
  );
  const language = await waitFor(() =>
    all("[data-slot=menubar-sub-trigger]").find((el) => el.textContent === text("menu.language")),
  );
  language.click();
  const chinese = await waitFor(() =>
    all("[data-slot=menubar-item]").find((el) => el.textContent === text("locale.zhCN")),
  );
  chinese.click();
}

async function exportChainPdf(): Promise<void> {
  const button = document.querySelector<HTMLElement>("[data-slot=export-pdf-button]");
  if (button === null) {
    await setWindowTitle("e2e-road-export skipped: no export button");
    return;
  }
  button.click();
  await nextFrame();
  await setWindowTitle(`e2e-road-export clicked busy=${button.getAttribute("aria-busy")}`);
}

/** Focuses and selects the input that `find` gives, then reports. */
function focusField(find: () => Element | null | undefined): () => Promise<void> {
  return () =>
    reportAfter(async () => {
      const field = await waitFor(() => {
        const found = find();
        return found instanceof HTMLInputElement ? found : undefined;
      });
      field.focus();
      field.select();
    });
}

const inLastRow = (labelKey: string) => () => {
  const row = lastRow();
  return row && byLabel(text(labelKey), row);
};

const steps: Readonly<Record<string, () => Promise<void>>> = {
  KeyR: () => setWindowTitle(roadLine()),
  KeyN: focusField(() => {
    const first = chainRows()[0];
    return first && byLabel(text("chain.nominalDimension"), first);
  }),
  KeyH: focusField(inLastRow("chain.holeNominal")),
  KeyK: focusField(inLastRow("chain.shaftNominal")),
  KeyT: focusField(() =>
    document.querySelector("[data-slot=specification-form] input[id$='-gasketNominalGap']"),
  ),
  KeyA: () =>
    reportAfter(
      click(() =>
        all("button").find((button) => button.textContent?.trim() === text("workspace.addRow")),
      ),
    ),
  KeyF: () =>
    reportAfter(
      click(() => {
        const row = lastRow();
        return row && byLabel(text("chain.typeShaftHole"), row);
      }),
    ),
  KeyL: () => reportAfter(alignLastRowLeft),
  KeyG: () => reportAfter(click(gasketBox)),
  KeyP: () => reportAfter(() => chooseMenuEntry("menu.file", "menu.projectSettings")),
  KeyW: () => reportAfter(() => chooseMenuEntry("menu.file", "menu.newProject")),
  KeyD: click(() =>
    all("[role=dialog] button").find(
      (button) => button.textContent === text("unsavedChanges.dontSave"),
    ),
  ),
  KeyE: exportChainPdf,
  KeyJ: () => reportAfter(() => chooseMenuEntry("menu.file", "menu.printProject")),
  KeyC: chooseChinese,
};

listenForKeySteps({ ctrl: true, alt: true }, steps, (error) =>
  setWindowTitle(`e2e-road-error ${String(error)}`),
);
