import { act, configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appConfig } from "../core/identity";
import { serializeProject } from "../core/projectFile";
import { saveProjectFile, saveProjectFileAs } from "../core/projectFlows";
import { createProject } from "../core/records";
import { appActions, appStore } from "../core/store";
import { TooltipProvider } from "../kit";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { TopMenuBar } from "./TopMenuBar";

// Menus and dialogs driven through user events take a while on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5_000 });

let host: FakeHost;
let alerts: string[];

function renderBar() {
  render(
    <TooltipProvider>
      <TopMenuBar />
      <input aria-label="row field" />
    </TooltipProvider>,
  );
}

/** Opens a top-level menu and selects one of its entries. */
async function choose(menu: string, entry: string) {
  const user = userEvent.setup();
  await user.click(screen.getByRole("menuitem", { name: menu }));
  // An entry's name ends with its shortcut label, if it has one.
  const name = (text: string) => text.replace(/Ctrl\+[A-Z]$/, "") === entry;
  await user.click(await screen.findByRole("menuitem", { name }));
}

beforeEach(() => {
  appStore.setProjectSaving({ save: saveProjectFile, saveAs: saveProjectFileAs });
  host = installFakeHost();
  alerts = [];
  vi.stubGlobal("alert", (message: string) => alerts.push(message));
  localStorage.clear();
  appActions.setLocale("en-US");
  appActions.newProject("Bracket");
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("file shortcuts", () => {
  it("Ctrl+S in a text field saves, and the key types nothing", async () => {
    renderBar();
    host.saveAnswer = "/home/u/bracket.kestrane.json";
    const field = screen.getByRole("textbox", { name: "row field" });
    field.focus();
    const typed = fireEvent.keyDown(field, { key: "s", ctrlKey: true });
    expect(typed).toBe(false); // default prevented
    await waitFor(() => expect(appStore.getState().projectFilePath).toBe(host.saveAnswer));
    expect(host.text("/home/u/bracket.kestrane.json")).toContain('"projectName": "Bracket"');
    expect(alerts).toEqual([]);
  });

  it("Meta+Shift+S saves too; Ctrl+O opens and loads the chosen file", async () => {
    renderBar();
    host.saveAnswer = null;
    fireEvent.keyDown(window, { key: "S", metaKey: true, shiftKey: true });
    await waitFor(() => expect(host.callsOf("plugin:dialog|save")).toHaveLength(1));

    const path = "/home/u/other.kestrane.json";
    host.files.set(path, new TextEncoder().encode(serializeProject(createProject("Other"))));
    host.openAnswer = path;
    expect(fireEvent.keyDown(window, { key: "o", ctrlKey: true })).toBe(false);
    await waitFor(() => expect(appStore.getState().project.projectName).toBe("Other"));
    expect(appStore.getState().projectFilePath).toBe(path);
    expect(alerts).toEqual([]);
  });

  it("plain S and Alt+S are no shortcuts", () => {
    renderBar();
    expect(fireEvent.keyDown(window, { key: "s" })).toBe(true);
    expect(fireEvent.keyDown(window, { key: "s", altKey: true })).toBe(true);
    expect(host.calls).toEqual([]);
  });
});

describe("save outcomes", () => {
  it("tells only a failed save, in the interface language", async () => {
    renderBar();
    host.saveAnswer = null;
    await choose("File", "Save As…");
    await waitFor(() => expect(host.callsOf("plugin:dialog|save")).toHaveLength(1));
    expect(alerts).toEqual([]);
    expect(appStore.getState().isDirty).toBe(true);

    host.saveAnswer = () => {
      throw "dialog service unavailable";
    };
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    act(() => appActions.setLocale("zh-CN"));
    await choose("文件", "保存");
    await waitFor(() => expect(alerts).toHaveLength(1));
    expect(alerts[0]).toBe(
      "保存失败。请通过「另存为」选择保存位置，或确认应用具有写入该文件的权限。",
    );
    expect(appStore.getState().projectFilePath).toBeNull();
  });
});

describe("Help menu update check", () => {
  function answerRelease(answer: { value?: unknown; reject?: string }) {
    vi.stubGlobal("invoke", async (command: string) => {
      if (command !== "http_get_json") return null;
      if (answer.reject !== undefined) throw answer.reject;
      return answer.value;
    });
  }

  it("tells an up-to-date release with the server's version, ignoring the cache", async () => {
    localStorage.setItem(
      "kestrane-update-check-cache",
      JSON.stringify({ checkedAt: Date.now(), result: { status: "update-available" } }),
    );
    answerRelease({ value: { version: "0.0.9", platforms: [{ name: "Linux", files: [] }] } });
    renderBar();
    await choose("Help", "Check for Updates");
    await waitFor(() => expect(alerts).toEqual(["You are up to date (0.0.9)."]));
  });

  it("tells a failed check with its message", async () => {
    answerRelease({ reject: "NETWORK_ERROR" });
    vi.stubGlobal("fetch", async () => {
      throw new TypeError("Load failed");
    });
    renderBar();
    await choose("Help", "Check for Updates");
    await waitFor(() => expect(alerts).toEqual(["Update check failed unexpectedly."]));
  });

  it("opens the update dialog for a newer release", async () => {
    answerRelease({
      value: {
        version: "0.2.0",
        releasedAt: "2026-07-01T08:00:00Z",
        platforms: [{ name: "Linux", files: [] }],
      },
    });
    renderBar();
    await choose("Help", "Check for Updates");
    const dialog = await screen.findByRole("dialog", { name: "Update available" });
    expect(dialog).toHaveTextContent("You are on 0.1.0. The latest version is 0.2.0.");
    expect(dialog).toHaveTextContent(appConfig.downloadPageUrl);
    expect(alerts).toEqual([]);
  });
});

describe("menus", () => {
  it("switches every menu text with the language; the shortcut labels stay", async () => {
    renderBar();
    const user = userEvent.setup();
    await user.click(screen.getByRole("menuitem", { name: "View" }));
    (await screen.findByRole("menuitem", { name: "Language" })).focus();
    await user.keyboard("{ArrowRight}");
    (await screen.findByRole("menuitem", { name: "Chinese" })).focus();
    await user.keyboard("{Enter}");
    expect(appStore.getState().locale).toBe("zh-CN");
    await user.click(screen.getByRole("menuitem", { name: "文件" }));
    expect(await screen.findByRole("menuitem", { name: "打开…Ctrl+O" })).toBeInTheDocument();
    expect(screen.getByRole("menuitem", { name: "保存Ctrl+S" })).toBeInTheDocument();
  });
});
