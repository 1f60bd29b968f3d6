import { configure, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appConfig } from "../core/identity";
import { appActions } from "../core/store";
import { installFakeHost } from "../testing/fakeHost";
import { StartupUpdateCheck } from "./StartupUpdateCheck";
import { updateCacheKey } from "./updateCheck";
import { releaseDateText } from "./UpdateDialog";

// Menus and dialogs driven through user events take a while on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5_000 });

const update = {
  status: "update-available",
  currentVersion: "0.1.0",
  remoteVersion: "0.3.0",
  releasedAt: "2026-07-01T08:00:00Z",
  downloadUrl: "https://dl.example/k.deb",
  downloadLabel: "Debian package",
};

function cache(result: unknown) {
  localStorage.setItem(updateCacheKey, JSON.stringify({ checkedAt: Date.now(), result }));
}

beforeEach(() => {
  localStorage.clear();
  appActions.setLocale("en-US");
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("StartupUpdateCheck", () => {
  it("opens the dialog for a cached update without asking the server; the buttons open the addresses", async () => {
    const host = installFakeHost();
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    cache(update);
    const user = userEvent.setup();
    render(
      <StartupUpdateCheck>
        <p>layout</p>
      </StartupUpdateCheck>,
    );
    expect(screen.getByText("layout")).toBeInTheDocument();
    const dialog = await screen.findByRole("dialog", { name: "Update available" });
    expect(dialog).toHaveTextContent("You are on 0.1.0. The latest version is 0.3.0.");
    expect(dialog).toHaveTextContent("Debian package");
    expect(dialog).toHaveTextContent(`Released ${releaseDateText(update.releasedAt, "en-US")}`);
    expect(host.callsOf("http_get_json")).toEqual([]);

    await user.click(screen.getByRole("button", { name: "Download update" }));
    await user.click(screen.getByRole("button", { name: "Open download page" }));
    await waitFor(() =>
      expect(host.callsOf("plugin:opener|open_url").map((call) => call.args)).toEqual([
        { url: update.downloadUrl },
        { url: appConfig.downloadPageUrl },
      ]),
    );
    expect(screen.getByRole("dialog")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows nothing and logs nothing for a failed check", async () => {
    // The fake host refuses http_get_json at both addresses: the check fails.
    const host = installFakeHost();
    const logged = vi.spyOn(console, "error");
    render(<StartupUpdateCheck />);
    await waitFor(() => expect(host.callsOf("http_get_json")).toHaveLength(2));
    await new Promise((done) => setTimeout(done, 10));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(logged).not.toHaveBeenCalled();
  });

  it.each([
    [undefined, ""],
    ["soon", "soon"],
  ])("shows a release date %j that reads as no date as %j", (text, shown) => {
    expect(releaseDateText(text, "en-US")).toBe(shown);
  });
});
