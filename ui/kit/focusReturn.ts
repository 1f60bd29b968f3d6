/**
 * Where the keyboard focus goes when a dialog or a pop-over closes: back to the element that had
 * it when the layer opened. The primitives return it to their trigger only, and only once the
 * closing animation has ended; a layer opened from a shortcut or a menu has no trigger, and in
 * the meantime the focus sits in the closing layer or on the page's body, where the next keys
 * are lost (or reach the page's own shortcuts).
 */
import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useRef } from "react";

/**
 * The open state of the dialog or pop-over root around a layer's content; undefined for a root
 * that keeps its state itself, whose layer keeps the primitive's own return.
 */
export const LayerOpenContext = createContext<boolean | undefined>(undefined);

/** The menubar and its menus, which hand the focus to their own triggers when they close. */
const menuBar = "[data-slot=menubar]";
const openMenu = "[data-slot=menubar-content], [data-slot=menubar-sub-content]";

/** The element that had the focus when a menu of the menubar last opened. */
let focusAtMenuOpening: HTMLElement | null = null;

function focusedElement(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : null;
}

/**
 * Notes where the focus is as a menu of the menubar opens: a pointer that opens it leaves the
 * focus where it was (in a text field, say), and an entry that opens a layer gives it back there.
 */
export function noteMenuOpening(): void {
  const active = focusedElement();
  // Moving from one open menu to the next keeps what the first one found.
  if (active?.closest(openMenu)) return;
  focusAtMenuOpening = active;
}

/** The element that a layer opening now gives the focus back to when it closes. */
function focusOrigin(): HTMLElement | null {
  const active = focusedElement();
  return active?.closest(`${menuBar}, ${openMenu}`) ? focusAtMenuOpening : active;
}

/**
 * Gives the focus back, as soon as the layer closes, to the element that had it at the opening,
 * where the focus is still in the layer or nowhere; the handler returned goes to the content's
 * `onCloseAutoFocus` and keeps the primitive from moving the focus again after the animation.
 * Without an origin (the body had the focus) or outside a controlled root, the primitive's own
 * return to the trigger stays.
 */
export function useFocusReturn(
  onCloseAutoFocus: ((event: Event) => void) | undefined,
): (event: Event) => void {
  const open = useContext(LayerOpenContext);
  const origin = useRef<HTMLElement | null>(null);
  const wasOpen = useRef(false);
  const handled = useRef(false);
  // Before the layer's own effects move the focus into it.
  useLayoutEffect(() => {
    if (open === true && !wasOpen.current) origin.current = focusOrigin();
  }, [open]);
  // After the layer's focus trap has let go of the focus.
  useEffect(() => {
    if (open === false && wasOpen.current) {
      const target = origin.current;
      origin.current = null;
      handled.current = target !== null;
      // The focus is still in the closing layer, or nowhere: a click outside a modal pop-over
      // has put it on the body. Anywhere else the user has put it.
      const active = focusedElement();
      const lost = active === null || active.closest("[role=dialog][data-state=closed]") !== null;
      if (target?.isConnected && lost) target.focus({ preventScroll: true });
    }
    wasOpen.current = open === true;
  }, [open]);
  return useCallback(
    (event: Event) => {
      onCloseAutoFocus?.(event);
      if (handled.current) event.preventDefault();
      handled.current = false;
    },
    [onCloseAutoFocus],
  );
}
