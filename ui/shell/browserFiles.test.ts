import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { browserFiles, downloadAddressLifetimeMs, readFileText } from "./browserFiles";

const utf8 = (text: string) => new TextEncoder().encode(text);

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("downloads", () => {
  let clicks: { name: string; blob: Blob | undefined; attached: boolean }[];
  let revoked: string[];

  beforeEach(() => {
    clicks = [];
    revoked = [];
    const blobs = new Map<string, Blob>();
    vi.stubGlobal("URL", {
      ...URL,
      createObjectURL: (blob: Blob) => {
        const address = `blob:${blobs.size}`;
        blobs.set(address, blob);
        return address;
      },
      revokeObjectURL: (address: string) => revoked.push(address),
    });
    vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      const blob = blobs.get(this.getAttribute("href") ?? "");
      clicks.push({ name: this.download, blob, attached: this.isConnected });
    });
  });

  it("offers text and bytes through a link, removed again, of the given type and name", async () => {
    expect(browserFiles.download('{"a":1}', "application/json", "P.kestrane.json")).toBe("blob:0");
    expect(browserFiles.download(new Uint8Array([37, 80]), "application/pdf", "r.pdf")).toBe(
      "blob:1",
    );
    expect(clicks.map(({ name, attached }) => [name, attached])).toEqual([
      ["P.kestrane.json", true],
      ["r.pdf", true],
    ]);
    expect(clicks.map(({ blob }) => blob?.type)).toEqual(["application/json", "application/pdf"]);
    expect(await readFileText(clicks[0].blob!)).toBe('{"a":1}');
    expect(await readFileText(clicks[1].blob!)).toBe("%P");
    expect(document.querySelectorAll("a")).toHaveLength(0);
  });

  it("keeps the address valid for a minute, long enough for a tab to show it", () => {
    vi.useFakeTimers();
    browserFiles.download("x", "text/plain", "x.txt");
    vi.advanceTimersByTime(downloadAddressLifetimeMs - 1);
    expect(revoked).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(revoked).toEqual(["blob:0"]);
  });
});

describe("the file picker", () => {
  function answerPicker(answer: (input: HTMLInputElement) => void) {
    const shown: string[] = [];
    vi.spyOn(HTMLInputElement.prototype, "click").mockImplementation(function (
      this: HTMLInputElement,
    ) {
      shown.push(this.accept);
      answer(this);
    });
    return shown;
  }

  it("reads the picked file as UTF-8, without its byte-order mark", async () => {
    const shown = answerPicker((input) => {
      const bytes = utf8(`\uFEFF{"projectName":"项目"}`);
      Object.defineProperty(input, "files", { value: [new File([bytes], "p.json")] });
      input.dispatchEvent(new Event("change"));
    });
    await expect(browserFiles.pickTextFile(".json,application/json")).resolves.toBe(
      '{"projectName":"项目"}',
    );
    expect(shown).toEqual([".json,application/json"]);
    expect(document.querySelectorAll("input")).toHaveLength(0);
  });

  it("answers null when the picker is closed or nothing was chosen", async () => {
    answerPicker((input) => input.dispatchEvent(new Event("cancel")));
    await expect(browserFiles.pickTextFile(".json")).resolves.toBeNull();
    vi.restoreAllMocks();
    answerPicker((input) => {
      Object.defineProperty(input, "files", { value: [] });
      input.dispatchEvent(new Event("change"));
    });
    await expect(browserFiles.pickTextFile(".json")).resolves.toBeNull();
    expect(document.querySelectorAll("input")).toHaveLength(0);
  });
});
