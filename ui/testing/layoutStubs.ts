/**
 * What jsdom lacks for components that measure themselves (split panels, pop-overs, select
 * lists): a resize observer that never reports, and the pointer-capture and scrolling calls.
 * Call `stubLayout()` in a `beforeEach`; `vi.unstubAllGlobals()` removes the observer again.
 */
import { vi } from "vitest";

class SilentResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}

export function stubLayout(): void {
  vi.stubGlobal("ResizeObserver", SilentResizeObserver);
  const proto = Element.prototype as unknown as Record<string, unknown>;
  proto.hasPointerCapture ??= () => false;
  proto.setPointerCapture ??= () => {};
  proto.releasePointerCapture ??= () => {};
  proto.scrollIntoView ??= () => {};
}
