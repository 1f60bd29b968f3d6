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

/**
 * A resize observer that reports each element once it is observed, as a laid-out page does, with
 * a box of 800 × 400: for the parts that wait for their first size (the diagram, a scroll area's
 * bars). Stubbed with `vi.stubGlobal("ResizeObserver", ReportingResizeObserver)` after
 * `stubLayout()`.
 */
export class ReportingResizeObserver {
  constructor(private readonly report: ResizeObserverCallback) {}
  observe(target: Element) {
    const box = [{ inlineSize: 800, blockSize: 400 }];
    const entry = {
      target,
      contentRect: new DOMRect(0, 0, 800, 400),
      borderBoxSize: box,
      contentBoxSize: box,
      devicePixelContentBoxSize: box,
    };
    queueMicrotask(() => this.report([entry], this as never));
  }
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
