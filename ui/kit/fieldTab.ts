/**
 * Tab and Shift+Tab into a text field, with the focus moved at once and the text selected
 * right after.
 *
 * A Tab into a text field selects the field's text, and on WebKitGTK every new text selection
 * is also offered to the desktop as the primary selection: WebKit writes it out as HTML, and
 * for a selection inside a field that walk runs from the field to the end of the page. On a
 * long chain it takes 10 to 30 ms, on every Tab, before the move is drawn; a caret costs next to
 * nothing. So a Tab to a text field of the same part of the page moves the focus with a caret at
 * the end of the text and selects the text once the frame that shows the move has been drawn,
 * or at once when a key comes first: typing after a Tab still replaces the text, as everywhere.
 * A field left before then is never selected, so a run of Tabs pays for the field it ends in
 * only. Any other Tab (to a button, out of the part, with a modifier) is the browser's.
 */

/** A field whose text a Tab selects. */
function isTextField(
  element: EventTarget | null,
): element is HTMLInputElement | HTMLTextAreaElement {
  if (element instanceof HTMLTextAreaElement) return true;
  if (!(element instanceof HTMLInputElement)) return false;
  return ["text", "search", "url", "tel", "email", "password"].includes(element.type);
}

/**
 * A Tab key, with or without Shift: WebKitGTK gives Shift+Tab (the keysym ISO_Left_Tab) the key
 * "Unidentified" and the code "Tab".
 */
function isTabKey(event: KeyboardEvent): boolean {
  return event.key === "Tab" || (event.key === "Unidentified" && event.code === "Tab");
}

/** Keys that do nothing to a field's text of their own. */
const modifierKeys = new Set([
  "Shift",
  "Control",
  "Alt",
  "AltGraph",
  "Meta",
  "OS",
  "Super",
  "Hyper",
  "CapsLock",
  "NumLock",
  "ScrollLock",
  "Fn",
]);

function reachable(element: Element): boolean {
  if (element.matches(":disabled") || element.closest("[inert]")) return false;
  if (element instanceof HTMLInputElement && element.type === "hidden") return false;
  const check = (element as Element & { checkVisibility?: (options?: object) => boolean })
    .checkVisibility;
  return typeof check === "function"
    ? check.call(element, { visibilityProperty: true, checkVisibilityCSS: true })
    : true;
}

/**
 * The element a Tab (step 1) or Shift+Tab (step -1) would move to from `from`, looked for in
 * `container` only; null when the move leaves it or when the order cannot be told from here (an
 * element placed by a positive tabindex).
 */
function nextTabStop(from: Element, container: Element, step: 1 | -1): HTMLElement | null {
  const walker = document.createTreeWalker(container, NodeFilter.SHOW_ELEMENT);
  walker.currentNode = from;
  for (
    let node = step === 1 ? walker.nextNode() : walker.previousNode();
    node;
    node = step === 1 ? walker.nextNode() : walker.previousNode()
  ) {
    if (!(node instanceof HTMLElement)) continue;
    if (node.tabIndex > 0) return null;
    if (node.tabIndex === 0 && reachable(node)) return node;
  }
  return null;
}

/** The field that waits for its text to be selected, with what gives that up. */
let pending: { field: HTMLElement; settle: (select: boolean) => void } | null = null;

function selectSoon(field: HTMLInputElement | HTMLTextAreaElement): void {
  pending?.settle(false);
  const target: HTMLElement = field;
  const end = field.value.length;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const onKey = (event: KeyboardEvent) => {
    if (modifierKeys.has(event.key)) return;
    // A further Tab moves on and leaves this field as it is; any other key acts on the text
    // selected, as it would after the browser's own Tab.
    settle(!isTabKey(event));
  };
  // A click places the caret itself; a field left keeps what it has.
  const onLeave = () => settle(false);
  const settle = (select: boolean) => {
    if (pending?.field !== field) return;
    pending = null;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    target.removeEventListener("keydown", onKey, true);
    target.removeEventListener("mousedown", onLeave, true);
    target.removeEventListener("blur", onLeave);
    // Only the caret the Tab left: a click or a script that placed the caret elsewhere wins.
    if (
      select &&
      document.activeElement === field &&
      field.selectionStart === end &&
      field.selectionEnd === end &&
      field.value.length === end
    ) {
      field.select();
    }
  };
  pending = { field, settle };
  target.addEventListener("keydown", onKey, true);
  target.addEventListener("mousedown", onLeave, true);
  target.addEventListener("blur", onLeave);
  // After the frame that shows the move: its rendering is done once a task queued from the
  // frame's callback runs.
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(() => settle(true), 0);
  });
}

/**
 * Takes a Tab or Shift+Tab keydown that goes from a control of `container` to a text field
 * there: the focus moves with a caret at once, the text is selected after the frame. Anything
 * else is left to the browser.
 */
export function tabBetweenFields(event: KeyboardEvent, container: Element): void {
  if (!isTabKey(event) || event.defaultPrevented || event.isComposing) return;
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  const from = event.target;
  if (!(from instanceof Element) || !container.contains(from)) return;
  // A row carried by the keyboard drops on Tab, which the drag handles itself.
  if (from.closest("[data-dragging]")) return;
  const to = nextTabStop(from, container, event.shiftKey ? -1 : 1);
  if (!isTextField(to)) return;
  event.preventDefault();
  const end = to.value.length;
  // A field not focused keeps the selection given to it and gets it back with the focus.
  to.setSelectionRange(end, end);
  to.focus();
  if (document.activeElement === to) selectSoon(to);
}
