import { act, configure, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appConfig } from "../core/identity";
import { serializeProject } from "../core/projectFile";
import { saveProjectFile, saveProjectFileAs } from "../core/projectFlows";
import { createProject } from "../core/records";
import { appActions, appStore } from "../core/store";
import { TooltipProvider } from "../kit";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { stubLayout } from "../testing/layoutStubs";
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
  // The dialogs' scroll areas measure themselves.
  stubLayout();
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
    host.saveAnswer = "/home/u/bracket.kestrane.json";
    fireEvent.keyDown(window, { key: "S", metaKey: true, shiftKey: true });
    await waitFor(() => expect(appStore.getState().isDirty).toBe(false));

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

describe("the unsaved-changes question", () => {
  const commands = {
    "New Project by its menu entry": {
      run: () => choose("File", "New Project"),
      wentOn: () => screen.findByRole("dialog", { name: "New Project" }),
      wentNowhere: () => expect(screen.queryByRole("dialog", { name: "New Project" })).toBeNull(),
    },
    "Open by its menu entry": {
      run: () => choose("File", "Open…"),
      wentOn: () => waitFor(() => expect(host.callsOf("plugin:dialog|open")).toHaveLength(1)),
      wentNowhere: () => expect(host.callsOf("plugin:dialog|open")).toHaveLength(0),
    },
    "Open by Ctrl+O": {
      run: async () => {
        fireEvent.keyDown(window, { key: "o", ctrlKey: true });
      },
      wentOn: () => waitFor(() => expect(host.callsOf("plugin:dialog|open")).toHaveLength(1)),
      wentNowhere: () => expect(host.callsOf("plugin:dialog|open")).toHaveLength(0),
    },
  };
  type Answer = {
    /** What answers the question (null: there is none); what the save dialog then does. */
    button: string | null;
    saveDialog?: string | null | (() => never);
    goesOn: boolean;
    alert?: string;
  };
  const answers: Record<string, Answer> = {
    "a project without unsaved changes is not asked about": { button: null, goesOn: true },
    "Don't Save goes on": { button: "Don't Save", goesOn: true },
    "Cancel keeps the project": { button: "Cancel", goesOn: false },
    "Escape keeps the project": { button: "{Escape}", goesOn: false },
    "Save writes the file, then goes on": {
      button: "Save",
      saveDialog: "/home/u/kept.kestrane.json",
      goesOn: true,
    },
    "Save with its dialog closed keeps the project": {
      button: "Save",
      saveDialog: null,
      goesOn: false,
    },
    "a failed Save keeps the project and says so": {
      button: "Save",
      saveDialog: () => {
        throw "dialog service unavailable";
      },
      goesOn: false,
      alert:
        "Save failed. Please choose a location with Save As, or verify the app can write to that file.",
    },
  };
  const cases = Object.keys(commands).flatMap((command) =>
    Object.keys(answers).map((answer) => [command, answer] as const),
  );

  it.each(cases)("%s: %s", async (commandName, answerName) => {
    const command = commands[commandName as keyof typeof commands];
    const answer = answers[answerName];
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    if (answer.button === null) {
      appStore.setState({ isDirty: false });
    } else {
      appActions.setProjectName("Bracket 2");
    }
    const before = appStore.getState().project;
    host.saveAnswer = answer.saveDialog ?? null;
    renderBar();
    const user = userEvent.setup();
    await command.run();

    if (answer.button !== null) {
      const question = await screen.findByRole("dialog", { name: "Unsaved Changes" });
      expect(question).toHaveTextContent(
        "Do you want to save the changes to “Bracket 2”? If you don't save them, they will be lost.",
      );
      expect(within(question).getByRole("button", { name: "Save" })).toHaveFocus();
      if (answer.button.startsWith("{")) await user.keyboard(answer.button);
      else await user.click(within(question).getByRole("button", { name: answer.button }));
      await waitFor(() =>
        expect(screen.queryByRole("dialog", { name: "Unsaved Changes" })).toBeNull(),
      );
    }
    if (answer.goesOn) {
      await command.wentOn();
    } else {
      if (answer.saveDialog !== undefined) {
        await waitFor(() => expect(host.callsOf("plugin:dialog|save")).toHaveLength(1));
      }
      await act(() => new Promise((done) => setTimeout(done, 50)));
      command.wentNowhere();
      expect(appStore.getState()).toMatchObject({ project: before, isDirty: true });
    }
    expect(alerts).toEqual(answer.alert ? [answer.alert] : []);
    if (typeof answer.saveDialog === "string") {
      expect(host.text(answer.saveDialog)).toContain('"projectName": "Bracket 2"');
    }
  });

  it("asks once in Chinese, and a second Ctrl+O meanwhile changes nothing", async () => {
    act(() => appActions.setLocale("zh-CN"));
    renderBar();
    const user = userEvent.setup();
    fireEvent.keyDown(window, { key: "o", ctrlKey: true });
    const question = await screen.findByRole("dialog", { name: "未保存的更改" });
    fireEvent.keyDown(window, { key: "o", ctrlKey: true });
    expect(screen.getAllByRole("dialog")).toHaveLength(1);
    expect(question).toHaveTextContent(
      "是否保存对「Bracket」的更改？如果不保存，这些更改将会丢失。",
    );
    expect(
      within(question)
        .getAllByRole("button")
        .map((button) => button.textContent),
    ).toEqual(["不保存", "取消", "保存", "关闭"]);
    await user.click(within(question).getByRole("button", { name: "不保存" }));
    await waitFor(() => expect(host.callsOf("plugin:dialog|open")).toHaveLength(1));
  });
});

describe("the focus after a dialog", () => {
  /** Focuses the row field with its caret after "Bra" and returns it. */
  function focusField() {
    const field = screen.getByRole("textbox", { name: "row field" }) as HTMLInputElement;
    field.value = "Bracket";
    field.focus();
    field.setSelectionRange(3, 3);
    return field;
  }
  const overlay = () => document.querySelector("[data-slot=dialog-overlay]") as HTMLElement;
  const fieldKept = async (field: HTMLInputElement) => {
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(field).toHaveFocus();
    expect([field.selectionStart, field.selectionEnd]).toEqual([3, 3]);
  };

  const openers: Record<string, () => Promise<void>> = {
    "Ctrl+O": async () => {
      fireEvent.keyDown(document.activeElement ?? window, { key: "o", ctrlKey: true });
    },
    "File > Open": () => choose("File", "Open…"),
  };
  const answers: Record<string, (question: HTMLElement) => Promise<unknown>> = {
    Cancel: (question) => userEvent.click(within(question).getByRole("button", { name: "Cancel" })),
    Escape: () => userEvent.keyboard("{Escape}"),
    "a click outside": () => userEvent.click(overlay()),
    "Save with its dialog closed": (question) =>
      userEvent.click(within(question).getByRole("button", { name: "Save" })),
  };
  const cases = Object.keys(openers).flatMap((opener) =>
    Object.keys(answers).map((answer) => [opener, answer] as const),
  );

  it.each(cases)(
    "the unsaved-changes question by %s answered with %s gives the field its focus and caret back",
    async (opener, answer) => {
      appActions.setProjectName("Bracket 2");
      host.saveAnswer = null;
      renderBar();
      const field = focusField();
      await openers[opener]();
      const question = await screen.findByRole("dialog", { name: "Unsaved Changes" });
      await waitFor(() => expect(field).not.toHaveFocus());
      await answers[answer](question);
      await fieldKept(field);
      expect(appStore.getState().isDirty).toBe(true);
    },
  );

  it.each([
    ["File", "Project Settings…", "Project Settings"],
    ["File", "Project Summary…", "Project Summary"],
    ["Help", "About", "About"],
  ])("%s > %s gives the field its focus back when closed", async (menu, entry, title) => {
    renderBar();
    const field = focusField();
    await choose(menu, entry);
    const dialog = await screen.findByRole("dialog", { name: title });
    await waitFor(() => expect(dialog).toContainElement(document.activeElement as HTMLElement));
    await userEvent.keyboard("{Escape}");
    await fieldKept(field);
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
