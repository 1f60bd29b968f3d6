import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appConfig } from "../core/identity";
import {
  checkForUpdates,
  detectPlatform,
  fetchReleaseManifest,
  isNewerVersion,
  isValidManifest,
  parseVersion,
  pickDownloadFile,
  readUpdateCache,
  updateCacheKey,
  type ReleasePlatform,
} from "./updateCheck";

const manifest = (version: string, platforms: unknown = linuxAndWindows) => ({
  version,
  releasedAt: "2026-07-01T08:00:00Z",
  platforms,
});
const linuxAndWindows: ReleasePlatform[] = [
  { name: "Windows", files: [{ url: "https://dl.example/k.msi", label: "Windows installer" }] },
  {
    name: "Linux",
    files: [
      { url: "https://dl.example/k.tar.gz", label: "Linux archive" },
      { url: "https://dl.example/k.deb", label: "Debian package", recommended: true },
    ],
  },
];

/** A fake desktop host: `http_get_json` answers per address (a value, or a rejection text). */
function fakeHttpHost(answers: Record<string, { value?: unknown; reject?: string }>) {
  const asked: string[] = [];
  vi.stubGlobal("isDesktopHost", true);
  vi.stubGlobal("invoke", async (command: string, args: { url: string }) => {
    expect(command).toBe("http_get_json");
    asked.push(args.url);
    const answer = answers[args.url];
    if (answer === undefined || answer.reject !== undefined)
      throw answer?.reject ?? "NETWORK_ERROR";
    return answer.value;
  });
  return asked;
}

/** The page's own fetch: answers per address with a status and a body text. */
function fakeFetch(answers: Record<string, { status: number; body?: string } | Error>) {
  const asked: { url: string; cache: RequestCache | undefined }[] = [];
  vi.stubGlobal("fetch", async (url: string, init?: RequestInit) => {
    asked.push({ url, cache: init?.cache });
    const answer = answers[url];
    if (answer === undefined) throw new TypeError("Failed to fetch");
    if (answer instanceof Error) throw answer;
    return new Response(answer.body ?? "", { status: answer.status });
  });
  return asked;
}

const manifestUrl = appConfig.releaseManifestUrl;
const apiUrl = appConfig.releaseApiUrl;

beforeEach(() => {
  localStorage.clear();
  vi.stubGlobal("navigator", { platform: "Linux x86_64", userAgent: "Mozilla/5.0 (X11; Linux)" });
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("versions", () => {
  it.each([
    ["0.1.0", [0, 1, 0]],
    ["v0.2.0", [0, 2, 0]],
    ["V1.2", [1, 2]],
    ["vv1", [0]],
    ["0.1.1-beta", [0, 1, 1]],
    [" 2. +3.-1", [2, 3, -1]],
    ["1..x", [1, 0, 0]],
    ["", [0]],
  ])("parseVersion(%j) is %j", (text, numbers) => {
    expect(parseVersion(text)).toEqual(numbers);
  });

  it.each([
    ["0.2.0", true],
    ["v0.1.0", false],
    ["0.1", false],
    ["0.1.0.9", false],
    ["0.1.1-beta", true],
    ["0.0.9", false],
    ["1", true],
  ])("against 0.1.0, %j is newer: %s", (remote, newer) => {
    expect(isNewerVersion(remote, "0.1.0")).toBe(newer);
  });

  it("compares numbers, not texts", () => {
    expect(isNewerVersion("0.10.0", "0.9.0")).toBe(true);
    expect(isNewerVersion("0.9.0", "0.10.0")).toBe(false);
  });
});

describe("platform and download", () => {
  it.each([
    ["Win32", "", "Windows"],
    ["", "Mozilla/5.0 (Windows NT 10.0)", "Windows"],
    ["MacIntel", "", "macOS"],
    ["", "Mozilla/5.0 (Macintosh; Intel Mac OS X)", "macOS"],
    ["Linux x86_64", "", "Linux"],
    ["", "Mozilla/5.0 (X11; Linux x86_64)", "Linux"],
    ["", "", "Windows"],
    // The platform text is tested for "win" first: "darwin" counts as Windows.
    ["darwin", "Macintosh", "Windows"],
  ])("platform %j, user agent %j: %s", (platform, userAgent, expected) => {
    expect(detectPlatform(platform, userAgent)).toBe(expected);
  });

  it.each<[string, ReleasePlatform[], string | undefined]>([
    ["the recommended file of the own system", linuxAndWindows, "Debian package"],
    [
      "the first platform when the own is missing",
      linuxAndWindows.slice(0, 1),
      "Windows installer",
    ],
    [
      "the first file without a recommended one",
      [
        {
          name: "Linux",
          files: [
            { url: "a", label: "first" },
            { url: "b", label: "second" },
          ],
        },
      ],
      "first",
    ],
    ["none for an empty file list", [{ name: "Linux", files: [] }], undefined],
    ["none without platforms", [], undefined],
  ])("%s", (_, platforms, label) => {
    expect(pickDownloadFile(platforms, "Linux")?.label).toBe(label);
  });

  it("reads the running system from the web view by default", () => {
    expect(detectPlatform()).toBe("Linux");
  });
});

describe("manifest shape", () => {
  it.each([
    [manifest("1.0.0"), true],
    [{ version: "1", platforms: [{}] }, true],
    [{ version: 1, platforms: [{}] }, false],
    [{ version: "1", platforms: [] }, false],
    [{ version: "1", platforms: {} }, false],
    [[manifest("1.0.0")], false],
    [null, false],
    ["1.0.0", false],
  ])("%j is valid: %s", (value, valid) => {
    expect(isValidManifest(value)).toBe(valid);
  });
});

describe("fetchReleaseManifest", () => {
  it("takes a valid host answer for the manifest address and asks nothing else", async () => {
    const asked = fakeHttpHost({ [manifestUrl]: { value: manifest("0.2.0") } });
    const fetched = fakeFetch({});
    await expect(fetchReleaseManifest()).resolves.toMatchObject({ version: "0.2.0" });
    expect(asked).toEqual([manifestUrl]);
    expect(fetched).toEqual([]);
  });

  it("asks the release service through the host when the first host call fails", async () => {
    const asked = fakeHttpHost({
      [manifestUrl]: { reject: "HTTP_404" },
      [apiUrl]: { value: manifest("0.3.0") },
    });
    await expect(fetchReleaseManifest()).resolves.toMatchObject({ version: "0.3.0" });
    expect(asked).toEqual([manifestUrl, apiUrl]);
  });

  it("ends with the failure of the second host call, or its invalid answer", async () => {
    fakeHttpHost({ [manifestUrl]: { reject: "NETWORK_ERROR" }, [apiUrl]: { reject: "HTTP_500" } });
    await expect(fetchReleaseManifest()).rejects.toBe("HTTP_500");
    fakeHttpHost({ [manifestUrl]: { reject: "NETWORK_ERROR" }, [apiUrl]: { value: [1, 2] } });
    await expect(fetchReleaseManifest()).rejects.toThrow(
      "Release API returned an invalid manifest.",
    );
  });

  it("fetches the manifest address itself when the host answer is no manifest", async () => {
    const asked = fakeHttpHost({ [manifestUrl]: { value: { version: "0.2.0" } } });
    const fetched = fakeFetch({
      [manifestUrl]: { status: 200, body: JSON.stringify(manifest("0.2.0")) },
    });
    await expect(fetchReleaseManifest()).resolves.toMatchObject({ version: "0.2.0" });
    expect(asked).toEqual([manifestUrl]);
    expect(fetched).toEqual([{ url: manifestUrl, cache: "no-store" }]);
  });

  it.each<[string, Record<string, { status: number; body?: string } | Error>, string]>([
    [
      "a manifest of the wrong shape",
      { [manifestUrl]: { status: 200, body: "{}" } },
      "Release manifest has an invalid shape.",
    ],
    [
      "two failure statuses (the first one's code)",
      { [manifestUrl]: { status: 404 }, [apiUrl]: { status: 503 } },
      "Release manifest unavailable (404).",
    ],
    [
      "a release service answer of the wrong shape",
      { [manifestUrl]: { status: 500 }, [apiUrl]: { status: 200, body: '{"version":"1"}' } },
      "Release API returned an invalid manifest.",
    ],
    [
      "an unreachable server",
      { [manifestUrl]: new TypeError("Failed to fetch") },
      "Failed to fetch",
    ],
  ])("outside the host fails on %s", async (_, answers, message) => {
    fakeFetch(answers);
    await expect(fetchReleaseManifest()).rejects.toThrow(message);
  });

  it("outside the host takes the release service after a failure status", async () => {
    const fetched = fakeFetch({
      [manifestUrl]: { status: 404 },
      [apiUrl]: { status: 200, body: JSON.stringify(manifest("0.4.0")) },
    });
    await expect(fetchReleaseManifest()).resolves.toMatchObject({ version: "0.4.0" });
    expect(fetched.map((each) => each.cache)).toEqual(["no-store", "no-store"]);
  });
});

describe("checkForUpdates", () => {
  const cached = () => JSON.parse(localStorage.getItem(updateCacheKey) ?? "null");

  it("reports an update with the recommended download and caches it", async () => {
    fakeHttpHost({ [manifestUrl]: { value: manifest("0.2.0") } });
    const result = await checkForUpdates();
    expect(result).toEqual({
      status: "update-available",
      currentVersion: "0.1.0",
      remoteVersion: "0.2.0",
      releasedAt: "2026-07-01T08:00:00Z",
      downloadUrl: "https://dl.example/k.deb",
      downloadLabel: "Debian package",
    });
    expect(cached()).toMatchObject({ checkedAt: expect.any(Number), result });
  });

  it("reports an older release as up to date with its version", async () => {
    fakeHttpHost({ [manifestUrl]: { value: manifest("0.0.5") } });
    await expect(checkForUpdates()).resolves.toEqual({
      status: "up-to-date",
      currentVersion: "0.1.0",
      remoteVersion: "0.0.5",
    });
  });

  it.each([
    ["an empty file list", [{ name: "Linux", files: [] }]],
    [
      "a download that is no web address",
      [{ name: "Linux", files: [{ url: "javascript:alert(1)" }] }],
    ],
  ])("offers the download page for %s", async (_, platforms) => {
    fakeHttpHost({ [manifestUrl]: { value: manifest("0.2.0", platforms) } });
    const result = await checkForUpdates();
    expect(result.downloadUrl).toBe(appConfig.downloadPageUrl);
    expect(result.downloadLabel).toBe(appConfig.downloadPageUrl);
  });

  it("turns failures into error results and never caches them", async () => {
    fakeHttpHost({
      [manifestUrl]: { reject: "NETWORK_ERROR" },
      [apiUrl]: { reject: "NETWORK_ERROR" },
    });
    await expect(checkForUpdates()).resolves.toEqual({
      status: "error",
      message: "Update check failed unexpectedly.",
    });
    fakeHttpHost({ [manifestUrl]: { value: manifest("1.0.0", [{ name: "Linux" }]) } });
    const noFiles = await checkForUpdates();
    expect(noFiles.status).toBe("error");
    expect(noFiles.message).not.toBe("");
    expect(localStorage.getItem(updateCacheKey)).toBeNull();
  });

  it("answers from a fresh cache without asking, up to one hour", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1_000_000_000);
    const asked = fakeHttpHost({ [manifestUrl]: { value: manifest("0.2.0") } });
    const first = await checkForUpdates();
    vi.setSystemTime(1_000_000_000 + 3_600_000);
    await expect(checkForUpdates()).resolves.toEqual(first);
    expect(asked).toHaveLength(1);
    vi.setSystemTime(1_000_000_000 + 3_600_001);
    expect(readUpdateCache()).toBeUndefined();
    await checkForUpdates();
    expect(asked).toHaveLength(2);
  });

  it("with force asks the server and replaces a fresh entry", async () => {
    localStorage.setItem(
      updateCacheKey,
      JSON.stringify({
        checkedAt: Date.now(),
        result: { status: "up-to-date", remoteVersion: "0.1.0" },
      }),
    );
    const asked = fakeHttpHost({ [manifestUrl]: { value: manifest("0.2.0") } });
    await expect(checkForUpdates({ force: true })).resolves.toMatchObject({
      remoteVersion: "0.2.0",
    });
    expect(asked).toHaveLength(1);
    expect(cached().result.remoteVersion).toBe("0.2.0");
  });

  it.each([
    ["text that is no JSON", "{"],
    ["an entry without a time", JSON.stringify({ result: { status: "up-to-date" } })],
    ["a cached error", JSON.stringify({ checkedAt: Date.now(), result: { status: "error" } })],
  ])("treats %s as no entry", async (_, text) => {
    localStorage.setItem(updateCacheKey, text);
    expect(readUpdateCache()).toBeUndefined();
    const asked = fakeHttpHost({ [manifestUrl]: { value: manifest("0.1.0") } });
    await expect(checkForUpdates()).resolves.toMatchObject({ status: "up-to-date" });
    expect(asked).toHaveLength(1);
  });

  it("keeps the answer when the storage refuses the write, and logs the refusal", async () => {
    fakeHttpHost({ [manifestUrl]: { value: manifest("0.2.0") } });
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota exceeded", "QuotaExceededError");
    });
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(checkForUpdates()).resolves.toMatchObject({ status: "update-available" });
    expect(logged).toHaveBeenCalledOnce();
  });
});
