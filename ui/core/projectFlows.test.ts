import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBrowserFiles, type FakeBrowserFiles } from "../testing/fakeBrowserFiles";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { installBrowserFiles } from "./browserFileSeam";
import {
  directSaveFailedPrefix,
  lastPathComponent,
  openFailedPrefix,
  maxChainRows,
  maxProjectFileBytes,
  megabytes,
  openProjectFile,
  saveFailedPrefix,
  saveProjectFile,
  saveProjectFileAs,
} from "./projectFlows";
import { normalizeChain } from "./normalize";
import { serializeProject } from "./projectFile";
import { createProject, type Project } from "./records";

const filters = [{ name: "Kestrane Project", extensions: ["kestrane.json", "json"] }];
const utf8 = (text: string) => new TextEncoder().encode(text);

let host: FakeHost;
let project: Project;

beforeEach(() => {
  host = installFakeHost();
  project = createProject("Bracket", true, "en-US");
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function saveDialogOptions() {
  return host
    .callsOf("plugin:dialog|save")
    .map((call) => (call.args as { options: unknown }).options);
}

describe("openProjectFile", () => {
  it("asks for one file and returns its path with the parsed project", async () => {
    host.openAnswer = "/home/u/a.kestrane.json";
    host.files.set(
      "/home/u/a.kestrane.json",
      utf8(`\uFEFF{"projectName":"Gehäuse","chains":[{}]}`),
    );
    const opened = await openProjectFile("en-US");
    expect(host.callsOf("plugin:dialog|open")[0].args).toEqual({
      options: { multiple: false, title: "Open Project", filters },
    });
    if (opened.status !== "opened") throw new Error(opened.status);
    expect(opened.path).toBe("/home/u/a.kestrane.json");
    expect(opened.project.projectName).toBe("Gehäuse");
    expect(opened.project.chains).toHaveLength(1);
  });

  it.each([
    ["one byte over the limit", maxProjectFileBytes + 1],
    ["of 200 MB", 200_000_000],
  ])("refuses a file %s for its size before reading it", async (_label, size) => {
    host.openAnswer = "/home/u/big.kestrane.json";
    host.sizes.set("/home/u/big.kestrane.json", size);
    await expect(openProjectFile("en-US")).resolves.toEqual({
      status: "failed",
      reason: "file-too-large",
      bytes: size,
    });
    expect(host.callsOf("plugin:fs|stat")).toHaveLength(1);
    expect(host.callsOf("plugin:fs|read_text_file")).toHaveLength(0);
    expect(console.error).toHaveBeenCalledWith(
      openFailedPrefix,
      expect.stringContaining(`${size}`),
    );
  });

  it("reads and opens a file of exactly the limit", async () => {
    host.openAnswer = "/home/u/full.kestrane.json";
    host.files.set("/home/u/full.kestrane.json", utf8(`{"projectName":"Full","chains":[{}]}`));
    host.sizes.set("/home/u/full.kestrane.json", maxProjectFileBytes);
    const opened = await openProjectFile("en-US");
    expect(opened).toMatchObject({ status: "opened", path: "/home/u/full.kestrane.json" });
  });

  // The size asked first can be outgrown by the time the file is read, and a browser's file is
  // read whole: the bytes read are counted again, characters of three bytes included.
  it.each([
    ["of ASCII", "x", maxProjectFileBytes],
    ["of Chinese, fewer characters than the limit's bytes", "中", maxProjectFileBytes / 3],
  ])("refuses a text %s beyond the limit once read, unparsed", async (_label, unit, count) => {
    const bytes = utf8(`{"chains":[{}],"pad":"${unit.repeat(count)}"}`);
    host.openAnswer = "/home/u/grown.kestrane.json";
    host.files.set("/home/u/grown.kestrane.json", bytes);
    host.sizes.set("/home/u/grown.kestrane.json", 100);
    await expect(openProjectFile("en-US")).resolves.toEqual({
      status: "failed",
      reason: "file-too-large",
      bytes: bytes.length,
    });
  });

  it.each([
    [maxProjectFileBytes, "30.0"],
    [maxProjectFileBytes + 1, "30.1"],
    [maxProjectFileBytes + 60_000, "30.1"],
    [200_000_261, "200.0"],
    [209_715_200, "209.7"],
    [209_750_000, "209.8"],
  ])("gives %d bytes as %s MB, a size beyond the limit never as the limit", (bytes, text) => {
    expect(megabytes(bytes)).toBe(text);
  });

  it("uses the Chinese dialog title in Chinese", async () => {
    await openProjectFile("zh-CN");
    const options = (host.callsOf("plugin:dialog|open")[0].args as { options: { title: string } })
      .options;
    expect(options.title).toBe("打开项目");
  });

  it("ends as cancelled and reads nothing when the dialog is cancelled", async () => {
    host.openAnswer = null;
    await expect(openProjectFile("en-US")).resolves.toEqual({ status: "cancelled" });
    expect(host.callsOf("plugin:fs|stat")).toHaveLength(0);
    expect(host.callsOf("plugin:fs|read_text_file")).toHaveLength(0);
    expect(console.error).not.toHaveBeenCalled();
  });

  it.each([
    ["a list at the top level", utf8("[1,2]"), "无效的项目文件格式"],
    ["an object without chains", utf8(`{"chains":{}}`), "无效的项目文件格式"],
    ["text that is not JSON", utf8("{nope"), "JSON"],
    ["a truncated file", utf8(`{"version":6,"chains":[{"id":"c1","chainRows":[{"no`), "JSON"],
    ["an empty file", utf8(""), "JSON"],
    ["a binary file", new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0]), "JSON"],
    ["a project without a chain", utf8(`{"projectName":"p","chains":[]}`), "no tolerance chain"],
  ])("logs and ends as not a project for %s", async (_label, bytes, fragment) => {
    host.openAnswer = "/home/u/bad.json";
    host.files.set("/home/u/bad.json", bytes);
    await expect(openProjectFile("en-US")).resolves.toEqual({
      status: "failed",
      reason: "not-a-project",
    });
    expect(console.error).toHaveBeenCalledWith(openFailedPrefix, expect.anything());
    const logged = vi.mocked(console.error).mock.calls[0][1] as Error | string;
    expect(typeof logged === "string" ? logged : String(logged.message)).toContain(fragment);
  });

  it("logs a refused read and ends as unreadable with the host's text", async () => {
    host.openAnswer = "/etc/shadow";
    host.forbidden.add("/etc/shadow");
    await expect(openProjectFile("en-US")).resolves.toEqual({
      status: "failed",
      reason: "unreadable",
      detail: "forbidden path: /etc/shadow",
    });
    expect(console.error).toHaveBeenCalledWith(openFailedPrefix, "forbidden path: /etc/shadow");
  });
});

describe("saveProjectFile", () => {
  it("writes the remembered path without asking", async () => {
    const outcome = await saveProjectFile("/home/u/p.kestrane.json", project, "en-US");
    expect(outcome).toEqual({ status: "saved", path: "/home/u/p.kestrane.json" });
    expect(host.callsOf("plugin:dialog|save")).toHaveLength(0);
    const text = host.text("/home/u/p.kestrane.json") ?? "";
    expect(text.split("\n").slice(0, 2)).toEqual(["{", '  "version": 6,']);
    expect(JSON.parse(text).projectName).toBe("Bracket");
  });

  it("falls back to the dialog proposing the remembered path when that write fails", async () => {
    host.forbidden.add("/mnt/x/p.kestrane.json");
    host.saveAnswer = "/home/u/q.kestrane.json";
    const outcome = await saveProjectFile("/mnt/x/p.kestrane.json", project, "en-US");
    expect(console.warn).toHaveBeenCalledWith(
      directSaveFailedPrefix,
      "forbidden path: /mnt/x/p.kestrane.json",
    );
    expect(saveDialogOptions()).toEqual([
      { title: "Save Project", filters, defaultPath: "/mnt/x/p.kestrane.json" },
    ]);
    expect(outcome).toEqual({ status: "saved", path: "/home/u/q.kestrane.json" });
    expect(host.text("/home/u/q.kestrane.json")).toContain('"Bracket"');
  });

  it("ends as cancelled, silently, when that dialog is closed", async () => {
    host.forbidden.add("/mnt/x/p.kestrane.json");
    host.saveAnswer = null;
    const outcome = await saveProjectFile("/mnt/x/p.kestrane.json", project, "en-US");
    expect(outcome).toEqual({ status: "cancelled" });
    expect(console.error).not.toHaveBeenCalled();
  });

  it("without a remembered path proposes the project name unchanged, slash included", async () => {
    host.saveAnswer = null;
    await saveProjectFile(null, { ...project, projectName: "A/B " }, "en-US");
    await saveProjectFile(null, { ...project, projectName: "" }, "zh-CN");
    expect(saveDialogOptions()).toEqual([
      { title: "Save Project", filters, defaultPath: "A/B .kestrane.json" },
      {
        title: "保存项目",
        filters: [{ name: "Kestrane 项目", extensions: ["kestrane.json", "json"] }],
        defaultPath: "未命名项目.kestrane.json",
      },
    ]);
  });

  it.each([
    [
      "the dialog fails",
      (h: FakeHost) => {
        h.saveAnswer = () => {
          throw "dialog broke";
        };
      },
      "dialog broke",
    ],
    [
      "the chosen path cannot be written",
      (h: FakeHost) => {
        h.saveAnswer = "/root/p.kestrane.json";
        h.forbidden.add("/root/p.kestrane.json");
      },
      "forbidden path: /root/p.kestrane.json",
    ],
  ])("ends as failed and logs when %s", async (_label, arrange, text) => {
    arrange(host);
    const outcome = await saveProjectFile(null, project, "en-US");
    expect(outcome).toEqual({ status: "failed", error: text });
    expect(console.error).toHaveBeenCalledWith(saveFailedPrefix, text);
  });

  it("fixes the text before the dialog opens", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    try {
      vi.setSystemTime(new Date("2030-01-02T03:04:05.006Z"));
      let release: (path: string) => void = () => {};
      host.saveAnswer = new Promise<string>((resolve) => (release = resolve));
      const pending = saveProjectFile(null, project, "en-US");
      vi.setSystemTime(new Date("2031-01-01T00:00:00.000Z"));
      release("/home/u/late.kestrane.json");
      await pending;
      const written = JSON.parse(host.text("/home/u/late.kestrane.json") ?? "");
      expect(written.updatedAt).toBe("2030-01-02T03:04:05.006Z");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("saveProjectFileAs", () => {
  it("always proposes the file name only, with the save-as title", async () => {
    host.saveAnswer = "/home/u/copy.kestrane.json";
    const outcome = await saveProjectFileAs(project, "en-US");
    expect(saveDialogOptions()).toEqual([
      { title: "Save As", filters, defaultPath: "Bracket.kestrane.json" },
    ]);
    expect(outcome).toEqual({ status: "saved", path: "/home/u/copy.kestrane.json" });
  });

  it("ends as cancelled when the dialog is closed and writes nothing", async () => {
    await expect(saveProjectFileAs(project, "en-US")).resolves.toEqual({ status: "cancelled" });
    expect(host.callsOf("plugin:fs|write_text_file")).toHaveLength(0);
  });
});

describe("without the desktop host", () => {
  let files: FakeBrowserFiles;

  beforeEach(() => {
    vi.unstubAllGlobals();
    files = installFakeBrowserFiles();
  });
  afterEach(() => installBrowserFiles(null));

  it.each([
    ["the remembered path's last component", "/home/u/Gear.kestrane.json", "Gear.kestrane.json"],
    ["a Windows path's last component", "C:\\Users\\u\\Gear.kestrane.json", "Gear.kestrane.json"],
    ["the default name without a path", null, "Bracket.kestrane.json"],
  ])("save offers a download named after %s", async (_label, remembered, name) => {
    const outcome = await saveProjectFile(remembered, project, "en-US");
    expect(outcome).toEqual({ status: "saved", path: name });
    expect(files.downloads.map((d) => d.fileName)).toEqual([name]);
    expect(files.downloads[0].mediaType).toBe("application/json");
    expect(JSON.parse(files.downloads[0].content as string)).toMatchObject({ version: 6 });
  });

  it("save-as always names the download after the project", async () => {
    const outcome = await saveProjectFileAs(project, "en-US");
    expect(outcome).toEqual({ status: "saved", path: "Bracket.kestrane.json" });
  });

  it("open reads the file picked in the browser and returns it without a path", async () => {
    files.pickAnswer = `{"projectName":"项目","chains":[{}]}`;
    const opened = await openProjectFile("en-US");
    expect(files.picks).toEqual([".json,application/json"]);
    if (opened.status !== "opened") throw new Error(opened.status);
    expect(opened.path).toBeNull();
    expect(opened.project.projectName).toBe("项目");
  });

  it("open refuses a picked file beyond the limit for its size, unparsed", async () => {
    files.pickAnswer = `{"chains":[{}],"pad":"${"x".repeat(maxProjectFileBytes)}"}`;
    await expect(openProjectFile("en-US")).resolves.toEqual({
      status: "failed",
      reason: "file-too-large",
      bytes: maxProjectFileBytes + 24,
    });
  });

  it("open ends as cancelled when the picker is closed", async () => {
    files.pickAnswer = null;
    await expect(openProjectFile("en-US")).resolves.toEqual({ status: "cancelled" });
  });
});

/** A project of chains with these row counts, the chains' interface ids 1, 2, … */
function projectOfChains(...rowCounts: number[]): Project {
  const base = createProject("Long", false);
  const chains = rowCounts.map((count, index) =>
    normalizeChain({
      header: { interfaceId: String(index + 1) },
      chainRows: Array.from({ length: count }, (_, row) => ({
        nominalDim: row,
        dimTolerance: 0.1,
      })),
    }),
  );
  return { ...base, chains };
}

/** A project whose file text is exactly `bytes` long: one row's description fills it up. */
function projectOfFileSize(bytes: number): Project {
  const base = projectOfChains(1);
  const rest = bytes - new TextEncoder().encode(serializeProject(base)).length;
  const row = {
    ...base.chains[0].chainRows[0],
    description: "中".repeat(rest / 3) + "x".repeat(rest % 3),
  };
  return { ...base, chains: [{ ...base.chains[0], chainRows: [row] }] };
}

describe("the limits every save and open keep", () => {
  it.each([
    ["twelve chains of 1,000 rows", projectOfChains(...Array<number>(12).fill(1000))],
    ["a chain of the most rows beside a short one", projectOfChains(3, maxChainRows)],
    ["a file of exactly the largest size", projectOfFileSize(maxProjectFileBytes)],
  ])("saves %s and opens it again", async (_label, saved) => {
    const path = "/home/u/long.kestrane.json";
    await expect(saveProjectFile(path, saved, "en-US")).resolves.toEqual({ status: "saved", path });
    host.openAnswer = path;
    const opened = await openProjectFile("en-US");
    if (opened.status !== "opened") throw new Error(JSON.stringify(opened));
    expect(opened.project.chains.map((chain) => chain.chainRows.length)).toEqual(
      saved.chains.map((chain) => chain.chainRows.length),
    );
    expect(opened.project.chains.at(-1)?.chainRows.at(-1)).toEqual(
      saved.chains.at(-1)?.chainRows.at(-1),
    );
  });

  it("refuses to open a file with a chain of more rows, naming the first such chain", async () => {
    host.openAnswer = "/home/u/huge.kestrane.json";
    const file = projectOfChains(5, maxChainRows + 1, maxChainRows + 2);
    host.files.set("/home/u/huge.kestrane.json", utf8(JSON.stringify(file)));
    await expect(openProjectFile("en-US")).resolves.toEqual({
      status: "failed",
      reason: "too-large",
      chain: { header: file.chains[1].header },
      rows: maxChainRows + 1,
    });
  });

  const tooLong = projectOfChains(2, maxChainRows + 1);
  const tooLarge = () => projectOfFileSize(maxProjectFileBytes + 1);
  const flows: [string, (project: Project) => Promise<unknown>][] = [
    ["save to the remembered path", (p) => saveProjectFile("/home/u/p.kestrane.json", p, "en-US")],
    ["save without a path", (p) => saveProjectFile(null, p, "en-US")],
    ["save as", (p) => saveProjectFileAs(p, "en-US")],
  ];
  it.each(flows)(
    "%s refuses a chain of too many rows and a text too large before any dialog or write",
    async (_label, flow) => {
      host.saveAnswer = "/home/u/chosen.kestrane.json";
      await expect(flow(tooLong)).resolves.toEqual({
        status: "refused",
        reason: "too-large",
        chain: { header: tooLong.chains[1].header },
        rows: maxChainRows + 1,
      });
      await expect(flow(tooLarge())).resolves.toEqual({
        status: "refused",
        reason: "file-too-large",
        bytes: maxProjectFileBytes + 1,
      });
      expect(host.calls).toEqual([]);
    },
  );

  it("refuses the browser's download of a project beyond a limit too", async () => {
    vi.unstubAllGlobals();
    const files = installFakeBrowserFiles();
    try {
      await expect(saveProjectFile(null, tooLarge(), "en-US")).resolves.toMatchObject({
        status: "refused",
        reason: "file-too-large",
      });
      await expect(saveProjectFileAs(tooLong, "en-US")).resolves.toMatchObject({
        status: "refused",
        reason: "too-large",
      });
      expect(files.downloads).toEqual([]);
    } finally {
      installBrowserFiles(null);
    }
  });
});

describe("lastPathComponent", () => {
  it.each([
    ["/a/b/c.json", "c.json"],
    ["C:\\x\\y.json", "y.json"],
    ["plain.json", "plain.json"],
    ["/a/dir/", ""],
  ])("%s → %s", (path, expected) => {
    expect(lastPathComponent(path)).toBe(expected);
  });
});
