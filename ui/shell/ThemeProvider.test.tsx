import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ThemeProvider } from "./ThemeProvider";

/** A media query list for "(prefers-color-scheme: dark)" whose answer the test sets. */
function stubSystemScheme(dark: boolean) {
  const listeners = new Set<() => void>();
  const state = { dark };
  vi.stubGlobal("matchMedia", (query: string) => ({
    get matches() {
      return query === "(prefers-color-scheme: dark)" && state.dark;
    },
    media: query,
    addEventListener: (_: string, listener: () => void) => listeners.add(listener),
    removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
  }));
  return {
    set(next: boolean) {
      state.dark = next;
      act(() => listeners.forEach((listener) => listener()));
    },
  };
}

function rootTheme() {
  const classes = document.documentElement.classList;
  return ["light", "dark"].filter((name) => classes.contains(name)).join(" ");
}

function pressD(init: KeyboardEventInit = {}, target: Element = document.body) {
  act(() => {
    fireEvent.keyDown(target, { key: "d", ...init });
  });
}

function renderProvider(children?: React.ReactNode) {
  return render(<ThemeProvider>{children}</ThemeProvider>);
}

beforeEach(() => {
  localStorage.clear();
  document.documentElement.className = "";
  document.head.querySelectorAll("style").forEach((style) => style.remove());
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("ThemeProvider", () => {
  it.each([
    [null, false, "light"],
    [null, true, "dark"],
    ["dark", false, "dark"],
    ["light", true, "light"],
    ["sepia", true, "dark"],
  ])("stored %j with a dark system %s starts %s", (stored, systemDark, expected) => {
    if (stored !== null) localStorage.setItem("theme", stored);
    stubSystemScheme(systemDark);
    renderProvider();
    expect(rootTheme()).toBe(expected);
  });

  it("follows the system scheme only while the theme is system", () => {
    const system = stubSystemScheme(false);
    renderProvider();
    system.set(true);
    expect(rootTheme()).toBe("dark");
    pressD(); // now "light", no longer following the system
    system.set(false);
    system.set(true);
    expect(rootTheme()).toBe("light");
  });

  it("d from system stores the opposite of what system resolves to, then alternates", () => {
    stubSystemScheme(true);
    renderProvider();
    pressD();
    expect(localStorage.getItem("theme")).toBe("light");
    expect(rootTheme()).toBe("light");
    pressD({ key: "D", shiftKey: true });
    expect(localStorage.getItem("theme")).toBe("dark");
    expect(rootTheme()).toBe("dark");
  });

  it.each([
    ["Ctrl", { ctrlKey: true }],
    ["Alt", { altKey: true }],
    ["Meta", { metaKey: true }],
    ["auto-repeat", { repeat: true }],
    ["another key", { key: "f" }],
  ])("ignores d with %s", (_, init) => {
    stubSystemScheme(false);
    renderProvider();
    pressD(init);
    expect(rootTheme()).toBe("light");
    expect(localStorage.getItem("theme")).toBeNull();
  });

  it("ignores d typed in inputs, text areas, selects and editable elements", () => {
    stubSystemScheme(false);
    const { container } = renderProvider(
      <>
        <input />
        <textarea />
        <select>
          <option>a</option>
        </select>
        <div contentEditable="true" suppressContentEditableWarning>
          <span data-testid="inside">text</span>
        </div>
      </>,
    );
    for (const selector of ["input", "textarea", "select", "[data-testid=inside]"]) {
      pressD({}, container.querySelector(selector)!);
    }
    expect(rootTheme()).toBe("light");
    expect(localStorage.getItem("theme")).toBeNull();
  });

  it("takes a theme changed by another document, the default when removed or unknown", () => {
    stubSystemScheme(false);
    renderProvider();
    const storage = (key: string | null, newValue: string | null) =>
      act(() => {
        window.dispatchEvent(new StorageEvent("storage", { key, newValue }));
      });
    storage("theme", "dark");
    expect(rootTheme()).toBe("dark");
    storage("other", "light");
    expect(rootTheme()).toBe("dark");
    storage("theme", "neon");
    expect(rootTheme()).toBe("light");
    storage("theme", "dark");
    storage("theme", null);
    expect(rootTheme()).toBe("light");
    // Nothing is written back.
    expect(localStorage.getItem("theme")).toBeNull();
  });

  it("suppresses transitions while the theme changes", () => {
    stubSystemScheme(false);
    const frames: FrameRequestCallback[] = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
      frames.push(callback);
      return frames.length;
    });
    renderProvider();
    while (frames.length > 0) frames.shift()!(0);
    const suppressors = () =>
      [...document.head.querySelectorAll("style")].filter((s) =>
        s.textContent?.includes("transition:none!important"),
      );
    expect(suppressors()).toHaveLength(0);
    pressD();
    expect(suppressors()).toHaveLength(1);
    expect(rootTheme()).toBe("dark");
    // Removed after two further frames.
    while (frames.length > 0) frames.shift()!(0);
    expect(suppressors()).toHaveLength(0);
  });
});
