import { afterEach, beforeEach, expect, test, vi } from "vitest";
import { idleMoment, watchInput } from "./idleTime";

let stopWatching: () => void;

beforeEach(() => {
  vi.useFakeTimers();
  stopWatching = watchInput();
});
afterEach(() => {
  stopWatching();
  vi.useRealTimers();
});

test.each([
  ["a key", () => new KeyboardEvent("keydown", { key: "1" })],
  ["a click", () => new PointerEvent("pointerdown")],
  ["the wheel", () => new WheelEvent("wheel")],
])("idle time waits until %s has been still for half a second", async (_, input) => {
  let idle = false;
  window.dispatchEvent(input());
  void idleMoment().then(() => (idle = true));
  await vi.advanceTimersByTimeAsync(300);
  // Typing goes on: the wait starts again from the last input.
  document.body.dispatchEvent(input());
  await vi.advanceTimersByTimeAsync(400);
  expect(idle).toBe(false);
  await vi.advanceTimersByTimeAsync(150);
  expect(idle).toBe(true);
});
