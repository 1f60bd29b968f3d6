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
