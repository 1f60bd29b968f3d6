/**
 * The key listener of the test drivers: a key whose modifiers match and whose code names a step
 * runs that step; a failing step is reported through `onError`.
 */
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
