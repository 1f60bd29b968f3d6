import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { stubLayout } from "../testing/layoutStubs";

// What the run has loaded and started of the reports.
const loaded = { writer: 0, inputs: 0, workers: 0, requests: [] as unknown[] };

class CountingWorker {
  onmessage = null;
  onerror = null;
  constructor() {
    loaded.workers += 1;
  }
  postMessage(request: unknown) {
    loaded.requests.push(request);
  }
  terminate() {}
}

/** The page's roots, unmounted after each test. */
const roots: Root[] = [];

/** Starts the page afresh, as the web view does: its script runs and draws the page. */
async function startPage() {
  vi.resetModules();
  vi.doMock("react-dom/client", async (original) => {
    const client = await original<typeof import("react-dom/client")>();
    return {
      ...client,
      createRoot: (...args: Parameters<typeof client.createRoot>) => {
        const root = client.createRoot(...args);
        roots.push(root);
        return root;
      },
    };
  });
  Object.assign(loaded, { writer: 0, inputs: 0, workers: 0, requests: [] });
  vi.doMock("jspdf", () => {
    loaded.writer += 1;
    return { jsPDF: class {} };
  });
  vi.doMock("./reportInputs", async (original) => {
    loaded.inputs += 1;
    return original();
  });
  document.body.innerHTML = '<div id="root"></div>';
  await act(async () => {
    await import("../main");
  });
}

const exportButton = () => screen.getByRole("button", { name: "Export PDF" });
/** Opens the File menu as the pointer's press on its title does. */
async function openFileMenu() {
  const trigger = screen.getByRole("menuitem", { name: "File" });
  act(() => {
    trigger.dispatchEvent(
      new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerType: "mouse" }),
    );
  });
}

describe("the first report's preparation", () => {
  beforeEach(() => {
    vi.stubGlobal("Worker", CountingWorker);
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => new Response("", { status: 404 })),
    );
    // The page's panels, the tooltip and the menu measure themselves.
    stubLayout();
  });
  afterEach(() => {
    act(() => roots.splice(0).forEach((root) => root.unmount()));
    document.body.innerHTML = "";
    vi.useRealTimers();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  test("the page's start loads, starts and fetches nothing of the report in a session without the intent", async () => {
    vi.useFakeTimers({
      toFake: ["setTimeout", "setInterval", "requestAnimationFrame", "requestIdleCallback"],
    });
    await startPage();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(exportButton()).toBeInTheDocument();
    expect(loaded).toEqual({ writer: 0, inputs: 0, workers: 0, requests: [] });
    const fetched = vi.mocked(fetch).mock.calls.map(([address]) => String(address));
    expect(fetched.filter((address) => address.includes("fonts/"))).toEqual([]);
  });

  test.each([
    ["the pointer on the export button", () => fireEvent.pointerEnter(exportButton())],
    ["the keyboard focus on the export button", () => act(() => exportButton().focus())],
    ["the File menu opened", openFileMenu],
  ])("%s prepares it, once for every later intent", async (_, intent) => {
    await startPage();
    await intent();
    // The report code loads first: seconds on a cold, busy machine (the suite's wait allows it).
    const once = { inputs: 1, workers: 1, requests: [] };
    await waitFor(() => expect(loaded).toMatchObject(once));

    fireEvent.pointerEnter(exportButton());
    act(() => exportButton().focus());
    await openFileMenu();
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(loaded).toMatchObject(once);
    // The writer and the font are the report thread's to load, not the page's.
    expect(loaded.writer).toBe(0);
  });
});
