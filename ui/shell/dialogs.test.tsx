import { act, configure, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appConfig } from "../core/identity";
import { appActions, appStore } from "../core/store";
import { installFakeHost } from "../testing/fakeHost";
import { AboutDialog, authorList } from "./AboutDialog";
import { NewProjectDialog } from "./NewProjectDialog";
import { ProjectSettingsDialog } from "./ProjectSettingsDialog";
import type { DialogOpenProps } from "./shellDialog";

// Menus and dialogs driven through user events take a while on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5_000 });

const state = () => appStore.getState();

/** A dialog with its own open flag and a button that opens it. */
function Opener({ dialog: Dialog }: { dialog: (props: DialogOpenProps) => React.ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        open it
      </button>
      <Dialog open={open} onOpenChange={setOpen} />
    </>
  );
}

beforeEach(() => {
  localStorage.clear();
  appActions.setLocale("en-US");
  appActions.newProject("Bracket");
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("NewProjectDialog", () => {
  it.each([
    ["en-US", "Untitled Project"],
    ["zh-CN", "未命名项目"],
  ] as const)(
    "an empty name in %s creates %j, and the field is empty at every opening",
    async (locale, name) => {
      const user = userEvent.setup();
      act(() => appActions.setLocale(locale));
      render(<Opener dialog={NewProjectDialog} />);
      await user.click(screen.getByRole("button", { name: "open it" }));
      const field = screen.getByRole("textbox");
      expect(field).toHaveFocus();
      await user.type(field, "Left over");
      await user.keyboard("{Escape}");
      expect(state().project.projectName).toBe("Bracket");

      await user.click(screen.getByRole("button", { name: "open it" }));
      expect(screen.getByRole("textbox")).toHaveValue("");
      await user.keyboard("{Enter}");
      expect(screen.queryByRole("dialog")).toBeNull();
      expect(state().project.projectName).toBe(name);
      expect(state().projectFilePath).toBeNull();
      expect(state().isDirty).toBe(true);
    },
  );
});

describe("ProjectSettingsDialog", () => {
  it("is filled with the stored name at opening and when it changes, and stores blanks as typed", async () => {
    const user = userEvent.setup();
    render(<Opener dialog={ProjectSettingsDialog} />);
    await user.click(screen.getByRole("button", { name: "open it" }));
    const field = screen.getByRole("textbox");
    expect(field).toHaveValue("Bracket");
    expect(field).toHaveAttribute("id", "project-settings-name");

    act(() => appActions.setProjectName("Housing"));
    expect(screen.getByRole("textbox")).toHaveValue("Housing");

    await user.clear(screen.getByRole("textbox"));
    await user.type(screen.getByRole("textbox"), "   ");
    await user.click(screen.getByRole("button", { name: "OK" }));
    expect(state().project.projectName).toBe("   ");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("Cancel changes nothing", async () => {
    const user = userEvent.setup();
    render(<Opener dialog={ProjectSettingsDialog} />);
    await user.click(screen.getByRole("button", { name: "open it" }));
    await user.type(screen.getByRole("textbox"), " 2");
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(state().project.projectName).toBe("Bracket");
  });
});

describe("AboutDialog", () => {
  it.each([
    ["en-US", "Lin Wenhao, Clara Hoffmann, and Tomás Ribeiro"],
    ["zh-CN", "Lin Wenhao、Clara Hoffmann和Tomás Ribeiro"],
  ])("joins the authors in %s as %j", (locale, text) => {
    expect(authorList(locale)).toBe(text);
  });

  it("shows version and date, and opens the download page through the host, staying open", async () => {
    const user = userEvent.setup();
    const host = installFakeHost();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    render(<Opener dialog={AboutDialog} />);
    await user.click(screen.getByRole("button", { name: "open it" }));
    const dialog = screen.getByRole("dialog", { name: "About" });
    expect(dialog).toHaveTextContent("Kestrane Calculator");
    expect(dialog).toHaveTextContent("0.1.0");
    expect(dialog).toHaveTextContent("2026-06-26");
    await user.click(screen.getByRole("button", { name: "Download page" }));
    await waitFor(() =>
      expect(host.callsOf("plugin:opener|open_url")).toEqual([
        expect.objectContaining({ args: { url: appConfig.downloadPageUrl } }),
      ]),
    );
    // The fake host refuses the opener: the failure reaches only the console.
    await waitFor(() => expect(console.error).toHaveBeenCalled());
    expect(screen.getByRole("dialog", { name: "About" })).toBeInTheDocument();
  });
});
