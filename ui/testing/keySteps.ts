/**
 * What the test drivers share: the key listener (a key whose modifiers match and whose code names
 * a step runs that step; a failing step is reported through `onError`) and the steps that act on
 * the page as a pointer would.
 */
import { appStore } from "../core/store";
import { translate } from "../core/texts";

export type KeyStep = () => Promise<void> | void;

export interface KeyModifiers {
  readonly ctrl: boolean;
  readonly alt: boolean;
}

export function listenForKeySteps(
  modifiers: KeyModifiers,
  steps: Readonly<Record<string, KeyStep>>,
  onError: (error: unknown) => Promise<void> | void,
): void {
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.ctrlKey !== modifiers.ctrl || event.altKey !== modifiers.alt) return;
      if (event.metaKey || event.shiftKey) return;
      const step = Object.prototype.hasOwnProperty.call(steps, event.code)
        ? steps[event.code]
        : undefined;
      if (step === undefined) return;
      // A handled key must not travel on: WebKit hands unhandled keys back to the window, where
      // a dialog that has just opened would receive it.
      event.preventDefault();
      event.stopPropagation();
      Promise.resolve()
        .then(step)
        .catch(onError)
        .catch(() => undefined);
    },
    { capture: true },
  );
}

/** Resolves with the first element matching `find` within ten seconds (a loaded machine is slow). */
export async function waitFor<T>(find: () => T | null | undefined): Promise<T> {
  const deadline = Date.now() + 10000;
  while (Date.now() < deadline) {
    const found = find();
    if (found) return found;
    await new Promise((done) => requestAnimationFrame(done));
  }
  throw new Error("element not found");
}

/** Opens a menu of the menubar and selects one of its entries, as a pointer would. */
export async function chooseMenuEntry(menuKey: string, entryKey: string): Promise<void> {
  const locale = appStore.getState().locale;
  const byText = (selector: string, key: string) =>
    [...document.querySelectorAll<HTMLElement>(selector)].find(
      (element) => element.textContent === translate(locale, key),
    );
  const trigger = await waitFor(() => byText("[data-slot=menubar-trigger]", menuKey));
  trigger.dispatchEvent(
    new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerType: "mouse" }),
  );
  const entry = await waitFor(() => byText("[data-slot=menubar-item]", entryKey));
  entry.click();
}

/** An element's box in window pixels, "x,y,w,h", clipped to the boxes it scrolls in; "none". */
export function windowBox(element: Element | null | undefined): string {
  if (!element) return "none";
  let { left, top, right, bottom } = element.getBoundingClientRect();
  for (let box = element.parentElement; box; box = box.parentElement) {
    if (getComputedStyle(box).overflow === "visible") continue;
    const clip = box.getBoundingClientRect();
    left = Math.max(left, clip.left);
    top = Math.max(top, clip.top);
    right = Math.min(right, clip.right);
    bottom = Math.min(bottom, clip.bottom);
  }
  const scale = window.devicePixelRatio || 1;
  if (right <= left || bottom <= top) return "none";
  const [x, y] = [Math.ceil(left * scale), Math.ceil(top * scale)];
  return `${x},${y},${Math.floor(right * scale) - x},${Math.floor(bottom * scale) - y}`;
}

/**
 * Where a harness timing input from the window's pixels looks and points, in window pixels
 * ("x,y,w,h" boxes, "none" for what is not there):
 *
 *   row      the first row of the chain table, as far as it is in view
 *   hover    the activity bar's Help button (its hover repaints it)
 *   off      a box of the activity bar below its buttons, where the pointer rests off the button
 *   diagram  the inside of the chain diagram's box
 *   file     the File menu's trigger in the menubar
 *   open     the File menu's Open entry (while that menu is open)
 *   report   the File menu's project report entry (while that menu is open)
 */
export function windowBoxesLine(): string {
  const locale = appStore.getState().locale;
  const help = document.querySelector(
    `[data-slot=activity-bar] button[aria-label="${translate(locale, "activity.help")}"]`,
  );
  const bar = document.querySelector("[data-slot=activity-bar]");
  const barBox = bar?.getBoundingClientRect();
  const helpBox = help?.getBoundingClientRect();
  const scale = window.devicePixelRatio || 1;
  const off =
    barBox && helpBox
      ? `${Math.round(barBox.left * scale)},${Math.round((helpBox.bottom + helpBox.height) * scale)},${Math.round(barBox.width * scale)},${Math.round(helpBox.height * scale)}`
      : "none";
  const byText = (selector: string, key: string) =>
    [...document.querySelectorAll(selector)].find((element) =>
      (element.textContent ?? "").startsWith(translate(locale, key)),
    );
  return [
    `row=${windowBox(document.querySelector("[data-slot=chain-row]"))}`,
    `hover=${windowBox(help)}`,
    `off=${off}`,
    `diagram=${windowBox(document.querySelector("[data-chain-diagram]") ?? document.querySelector("[data-slot=chain-diagram-viewer]"))}`,
    `file=${windowBox(byText("[data-slot=menubar-trigger]", "menu.file"))}`,
    `open=${windowBox(byText("[data-slot=menubar-item]", "menu.open"))}`,
    `report=${windowBox(byText("[data-slot=menubar-item]", "menu.printProject"))}`,
  ].join(" ");
}

/**
 * Where the export button is: "x=… y=… busy=…", its centre in window pixels (for a harness to
 * click it with the pointer), or "none".
 */
export function exportButtonPlace(): string {
  const button = document.querySelector<HTMLButtonElement>("[data-slot=export-pdf-button]");
  if (button === null) return "none";
  const box = button.getBoundingClientRect();
  const scale = window.devicePixelRatio || 1;
  const x = Math.round((box.left + box.width / 2) * scale);
  const y = Math.round((box.top + box.height / 2) * scale);
  return `x=${x} y=${y} busy=${button.disabled}`;
}
