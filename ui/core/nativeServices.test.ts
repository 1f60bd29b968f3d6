import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  decodeUtf8,
  openFileDialog,
  openPath,
  openUrl,
  readTextFile,
  saveFileDialog,
  setWindowTitle,
  showMessage,
  writeFile,
  writeTextFile,
} from "./nativeServices";

let answer: unknown = null;
const bridge = vi.fn((..._args: unknown[]) => Promise.resolve(answer));

beforeEach(() => {
  answer = null;
  bridge.mockClear();
  vi.stubGlobal("isDesktopHost", true);
  vi.stubGlobal("invoke", bridge);
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const filters = [{ name: "Kestrane Project", extensions: ["kestrane.json", "json"] }];

describe("service commands", () => {
  it.each([
    ["message", () => showMessage("Hi"), ["plugin:dialog|message", { message: "Hi" }, {}]],
    [
      "open dialog",
      () => openFileDialog({ title: "Open Project", filters }),
      ["plugin:dialog|open", { options: { multiple: false, title: "Open Project", filters } }, {}],
    ],
    [
      "save dialog",
      () => saveFileDialog({ title: "Save", filters, defaultPath: "/home/u/a.kestrane.json" }),
      [
        "plugin:dialog|save",
        { options: { title: "Save", filters, defaultPath: "/home/u/a.kestrane.json" } },
        {},
      ],
    ],
    [
      "save dialog without a proposal",
      () => saveFileDialog({ title: "Save", filters }),
      ["plugin:dialog|save", { options: { title: "Save", filters } }, {}],
    ],
    [
      "open url",
      () => openUrl("https://e.x/"),
      ["plugin:opener|open_url", { url: "https://e.x/" }, {}],
    ],
    [
      "open path",
      () => openPath("/tmp/r.pdf"),
      ["plugin:opener|open_path", { path: "/tmp/r.pdf" }, {}],
    ],
    [
      "window title",
      () => setWindowTitle("Kestrane Calculator"),
      ["plugin:window|set_title", { label: "main", value: "Kestrane Calculator" }, {}],
    ],
  ])("%s sends its command and argument object", async (_label, call, expected) => {
    await call();
    expect(bridge.mock.calls).toEqual([expected]);
  });

  it("dialogs answer the chosen path, or null for a cancel or an unexpected answer", async () => {
    answer = "/home/u/p.kestrane.json";
    await expect(openFileDialog({ title: "t", filters })).resolves.toBe(answer);
    await expect(saveFileDialog({ title: "t", filters })).resolves.toBe(answer);
    for (const other of [null, ["/a", "/b"]]) {
      answer = other;
      await expect(openFileDialog({ title: "t", filters })).resolves.toBeNull();
      await expect(saveFileDialog({ title: "t", filters })).resolves.toBeNull();
    }
  });

  it("writes send the bytes as the body, the encoded path and no options as headers", async () => {
    await writeTextFile("/home/u/项目 #1.kestrane.json", "± μ 中");
    await writeFile("/tmp/a b.pdf", new Uint8Array([37, 80]));
    const [command, body, options] = bridge.mock.calls[0];
    expect(command).toBe("plugin:fs|write_text_file");
    expect(decodeUtf8(body as Uint8Array)).toBe("± μ 中");
    expect(options).toEqual({
      headers: {
        path: encodeURIComponent("/home/u/项目 #1.kestrane.json"),
        options: "undefined",
      },
    });
    expect(decodeURIComponent((options as { headers: { path: string } }).headers.path)).toBe(
      "/home/u/项目 #1.kestrane.json",
    );
    expect(bridge.mock.calls[1][0]).toBe("plugin:fs|write_file");
    expect(Array.from(bridge.mock.calls[1][1] as Uint8Array)).toEqual([37, 80]);
  });

  it("rejections carry the host's text", async () => {
    bridge.mockImplementationOnce(() => Promise.reject("forbidden path: /root/x"));
    await expect(writeTextFile("/root/x", "")).rejects.toBe("forbidden path: /root/x");
  });
});

describe("readTextFile", () => {
  const bytes = (...b: number[]) => new Uint8Array(b);

  it.each([
    ["plain UTF-8", bytes(0x7b, 0xc2, 0xb1, 0x7d), "{±}"],
    ["a leading byte-order mark", bytes(0xef, 0xbb, 0xbf, 0x7b, 0x7d), "{}"],
    ["invalid sequences", bytes(0x61, 0xff, 0x62, 0xe4, 0xb8), "a\uFFFDb\uFFFD"],
    ["a list of numbers", [0xe4, 0xb8, 0xad], "中"],
    ["an already decoded text", "\uFEFF{}", "{}"],
  ])("decodes %s", async (_label, given, expected) => {
    answer = given;
    await expect(readTextFile("/home/u/p.json")).resolves.toBe(expected);
    expect(bridge).toHaveBeenCalledWith("plugin:fs|read_text_file", { path: "/home/u/p.json" }, {});
  });

  it("fails on an answer that is not bytes", async () => {
    answer = { not: "bytes" };
    await expect(readTextFile("/a")).rejects.toThrow(/unexpected answer/);
  });
});
