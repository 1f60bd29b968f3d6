import { afterEach, describe, expect, it, vi } from "vitest";
import { syncWindowTitle } from "./windowTitle";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("syncWindowTitle", () => {
  it.each([
    ["en-US", "Kestrane Calculator"],
    ["zh-CN", "Kestrane 计算"],
    ["fr-FR", "Kestrane Calculator"],
  ])("%s sets the document title to %j, without a host nothing else", async (locale, title) => {
    const bridge = vi.fn();
    vi.stubGlobal("invoke", bridge);
    await syncWindowTitle(locale);
    expect(document.title).toBe(title);
    expect(bridge).not.toHaveBeenCalled();
  });

  it("asks the host to retitle the window main", async () => {
    const bridge = vi.fn().mockResolvedValue(null);
    vi.stubGlobal("isDesktopHost", true);
    vi.stubGlobal("invoke", bridge);
    await syncWindowTitle("zh-CN");
    expect(bridge).toHaveBeenCalledTimes(1);
    expect(bridge.mock.calls[0][0]).toBe("plugin:window|set_title");
    expect(bridge.mock.calls[0][1]).toEqual({ label: "main", value: "Kestrane 计算" });
  });

  it("logs a failed host call as a warning and keeps the document title", async () => {
    vi.stubGlobal("isDesktopHost", true);
    vi.stubGlobal("invoke", vi.fn().mockRejectedValue("Command not allowed by ACL"));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(syncWindowTitle("en-US")).resolves.toBeUndefined();
    expect(document.title).toBe("Kestrane Calculator");
    expect(warn).toHaveBeenCalledWith(
      "Failed to sync desktop window title:",
      "Command not allowed by ACL",
    );
  });
});
