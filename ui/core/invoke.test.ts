import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke, isDesktopHost, noHostText } from "./invoke";

function installHost(bridge: (...args: unknown[]) => unknown = () => Promise.resolve(null)) {
  const fake = vi.fn(bridge);
  vi.stubGlobal("isDesktopHost", true);
  vi.stubGlobal("invoke", fake);
  return fake;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("isDesktopHost", () => {
  it.each([
    ["absent", undefined, false],
    ["false", false, false],
    ["a truthy non-boolean", "true", false],
    ["true", true, true],
  ])("is %s → %s", (_label, flag, expected) => {
    if (flag !== undefined) vi.stubGlobal("isDesktopHost", flag);
    expect(isDesktopHost()).toBe(expected);
  });
});

describe("invoke", () => {
  it("sends an argument object (default empty) and resolves with the parsed answer", async () => {
    const bridge = installHost(() => Promise.resolve({ ok: 1 }));
    await expect(invoke("http_get_json", { url: "https://x/" })).resolves.toEqual({ ok: 1 });
    await invoke("plugin:dialog|open");
    expect(bridge.mock.calls[0]).toEqual(["http_get_json", { url: "https://x/" }, {}]);
    expect(bridge.mock.calls[1]).toEqual(["plugin:dialog|open", {}, {}]);
  });

  it("brings nested values into the wire shape: no undefined members, bytes as numbers", async () => {
    const bridge = installHost();
    await invoke("cmd", {
      a: undefined,
      b: null,
      bytes: new Uint8Array([1, 2]),
      buf: new Uint8Array([3]).buffer,
      map: new Map([["k", 4]]),
      list: [{ x: undefined, y: 5 }],
    });
    expect(bridge.mock.calls[0][1]).toEqual({
      b: null,
      bytes: [1, 2],
      buf: [3],
      map: { k: 4 },
      list: [{ y: 5 }],
    });
  });

  it("sends a byte array or buffer as the raw body with the headers", async () => {
    const bridge = installHost();
    const bytes = new Uint8Array([0xe4, 0xb8, 0xad]);
    await invoke("plugin:fs|write_file", bytes, { headers: { path: "%2Ftmp%2Fa" } });
    await invoke("plugin:fs|write_file", bytes.buffer);
    const [, firstBody, firstOptions] = bridge.mock.calls[0];
    expect(firstBody).toBe(bytes);
    expect(firstOptions).toEqual({ headers: { path: "%2Ftmp%2Fa" } });
    const secondBody = bridge.mock.calls[1][1];
    expect(secondBody).toBeInstanceOf(Uint8Array);
    expect(Array.from(secondBody as Uint8Array)).toEqual([0xe4, 0xb8, 0xad]);
  });

  it("resolves with raw bytes as the bridge gives them", async () => {
    installHost(() => Promise.resolve(new Uint8Array([65])));
    const answer = await invoke<Uint8Array>("plugin:fs|read_text_file", { path: "/a" });
    expect(Array.from(answer)).toEqual([65]);
  });

  it("passes the host's rejection text through unchanged", async () => {
    installHost(() => Promise.reject("forbidden path: /etc/passwd"));
    await expect(invoke("plugin:fs|read_text_file", { path: "/etc/passwd" })).rejects.toBe(
      "forbidden path: /etc/passwd",
    );
  });

  it("turns a bridge that throws into a rejection", async () => {
    installHost(() => {
      throw "boom";
    });
    await expect(invoke("cmd")).rejects.toBe("boom");
  });

  it("rejects without calling anything when the host is absent", async () => {
    const stray = vi.fn();
    vi.stubGlobal("invoke", stray);
    await expect(invoke("plugin:dialog|save")).rejects.toBe(noHostText("plugin:dialog|save"));
    expect(stray).not.toHaveBeenCalled();
  });
});
