import { createElement, type KeyboardEvent as ReactKeyboardEvent } from "react";
import { createPortal } from "react-dom";
import { render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { tabBetweenFields } from "./fieldTab";

/** A container of the given markup in the page, with the handler listening on it. */
function mount(markup: string) {
  const container = document.createElement("div");
  container.innerHTML = markup;
  document.body.append(container);
  container.addEventListener("keydown", (event) => tabBetweenFields(event, container));
  const field = (id: string) => container.querySelector<HTMLInputElement>(`#${id}`)!;
  return { container, field };
}

/** A keydown sent to the focused element, as a key would; true when nothing prevented it. */
function press(key: string, init: KeyboardEventInit = {}): boolean {
  const target = document.activeElement ?? document.body;
  return target.dispatchEvent(
    new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init }),
  );
}

/** After the frame that shows a move (and the task behind it). */
const afterFrame = () =>
  new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 5)));

const selection = (field: HTMLInputElement) => [field.selectionStart, field.selectionEnd];

afterEach(() => {
  document.body.replaceChildren();
});

describe("a Tab between two text fields", () => {
  it("moves the focus with a caret at the end, and selects the text after the frame", async () => {
    const { field } = mount('<input id="a" value="12.5"><input id="b" value="0.25">');
    field("a").focus();
    expect(press("Tab")).toBe(false);
    expect(document.activeElement).toBe(field("b"));
    expect(selection(field("b"))).toEqual([4, 4]);
    await afterFrame();
    expect(selection(field("b"))).toEqual([0, 4]);
  });

  it("selects at once when a key comes before the frame, so that typing replaces the text", () => {
    const { field } = mount('<input id="a" value="12.5"><input id="b" value="0.25">');
    field("a").focus();
    press("Tab");
    press("7");
    expect(selection(field("b"))).toEqual([0, 4]);
  });

  it("goes back on Shift+Tab, also as WebKitGTK reports it (key Unidentified, code Tab)", () => {
    const { field } = mount('<input id="a" value="1"><input id="b" value="2"><input id="c">');
    field("c").focus();
    expect(press("Unidentified", { code: "Tab", shiftKey: true })).toBe(false);
    expect(document.activeElement).toBe(field("b"));
    expect(press("Tab", { shiftKey: true })).toBe(false);
    expect(document.activeElement).toBe(field("a"));
  });

  it("in a run of Tabs selects only the field the run ends in", async () => {
    const { field } = mount(
      '<input id="a" value="1"><input id="b" value="22"><input id="c" value="333">',
    );
    field("a").focus();
    press("Shift");
    press("Tab");
    press("Tab");
    await afterFrame();
    expect(document.activeElement).toBe(field("c"));
    expect(selection(field("b"))).toEqual([2, 2]);
    expect(selection(field("c"))).toEqual([0, 3]);
  });

  it("leaves the caret where a click put it before the frame", async () => {
    const { field } = mount('<input id="a" value="1"><input id="b" value="0.25">');
    field("a").focus();
    press("Tab");
    field("b").dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    field("b").setSelectionRange(1, 1);
    await afterFrame();
    expect(selection(field("b"))).toEqual([1, 1]);
  });

  it("also from a button, but not from a row carried by the keyboard", () => {
    const { field } = mount(
      '<button id="x">x</button><input id="a" value="1"><div data-dragging><button id="y">y</button></div><input id="b">',
    );
    field("x").focus();
    expect(press("Tab")).toBe(false);
    expect(document.activeElement).toBe(field("a"));
    field("y").focus();
    expect(press("Tab")).toBe(true);
    expect(document.activeElement).toBe(field("y"));
  });

  it("passes over what a Tab cannot reach", () => {
    const { field } = mount(
      '<input id="a"><input id="x" disabled><span tabindex="-1">s</span><div><input id="b"></div>',
    );
    field("a").focus();
    expect(press("Tab")).toBe(false);
    expect(document.activeElement).toBe(field("b"));
  });
});

describe("a Tab left to the browser", () => {
  it.each([
    ["the next stop is a button", '<input id="a"><button>x</button><input id="b">', {}],
    [
      "the next stop is a select",
      '<input id="a"><textarea tabindex="-1"></textarea><select><option>1</option></select><input id="b">',
      {},
    ],
    ["the last field of the container", '<input id="b"><input id="a">', {}],
    ["a modifier goes with it", '<input id="a"><input id="b">', { ctrlKey: true }],
    ["a positive tabindex is on the way", '<input id="a"><input tabindex="2"><input id="b">', {}],
    ["the next field is a number field", '<input id="a"><input id="b" type="number">', {}],
  ])("when %s", (_case, markup, init: KeyboardEventInit) => {
    const { field } = mount(markup);
    field("a").focus();
    expect(press("Tab", init)).toBe(true);
    expect(document.activeElement).toBe(field("a"));
  });

  it("when the field is outside the container, where a portal puts it in its tree", () => {
    // React hands a key in a portal's field (a dialog's, say) to the handlers of the tree the
    // portal sits in: the container's handler sees a target that the page holds elsewhere,
    // here before the container, so that a walk from it would enter the container.
    const host = document.createElement("div");
    const container = document.createElement("div");
    document.body.append(host, container);
    const portalled = createElement("input", { id: "a" });
    const tree = createElement(
      "div",
      {
        onKeyDown: (event: ReactKeyboardEvent) =>
          tabBetweenFields(event.nativeEvent, event.currentTarget),
      },
      createElement("input", { id: "b" }),
      createPortal(portalled, host),
    );
    render(tree, { container });
    const outside = host.querySelector<HTMLInputElement>("#a")!;
    outside.focus();
    expect(press("Tab")).toBe(true);
    expect(document.activeElement).toBe(outside);
  });
});
