/**
 * The keyboard's way through part of the page: the names of the controls that Tab reaches, in
 * order, from a first control while the focus stays inside a part of the page.
 */
import type { UserEvent } from "@testing-library/user-event";
import { act } from "@testing-library/react";

/** A control's name: its own label, else the text of the label element that names it. */
export function controlName(element: Element | null): string | null {
  if (element === null) return null;
  const own = element.getAttribute("aria-label");
  if (own !== null) return own;
  const labels = (element as HTMLInputElement).labels;
  return labels && labels.length > 0 ? (labels[0].textContent ?? "").trim() : null;
}

/**
 * The names of `first` and of each control Tab reaches after it inside `scope`; the focus is
 * left on the first control outside `scope` (or on the page itself).
 */
export async function tabNames(user: UserEvent, first: HTMLElement, scope: Element) {
  act(() => first.focus());
  const names = [controlName(first)];
  // More steps than any part of the page has controls: a loop would show as a long list.
  for (let step = 0; step < 40; step += 1) {
    await user.tab();
    const focused = document.activeElement;
    if (focused === null || !scope.contains(focused)) break;
    names.push(controlName(focused));
  }
  return names;
}
