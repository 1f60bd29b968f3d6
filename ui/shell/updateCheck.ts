/**
 * The update check: asks the maker's release server for the newest release, compares it with
 * the running version and picks the download for the running system. A successful answer is
 * cached in local storage for an hour, so restarts within the hour ask the server nothing.
 *
 * The manifest comes through the host's `http_get_json` (the manifest address, then the release
 * service), and the page's own fetch serves as the fallback, also outside the desktop host.
 */
import { appConfig, appVersion } from "../core/identity";
import { invoke, isDesktopHost } from "../core/invoke";
import { isRecord } from "../core/normalize";
import { failureMessage } from "./errors";

export type PlatformName = "Windows" | "macOS" | "Linux";

export interface ReleaseFile {
  readonly url: string;
  readonly label: string;
  readonly recommended?: boolean;
}

export interface ReleasePlatform {
  readonly name: string;
  readonly files: readonly ReleaseFile[];
}

/** The release manifest served at both release addresses. */
export interface ReleaseManifest {
  readonly version: string;
  readonly releasedAt?: string;
  readonly platforms: readonly ReleasePlatform[];
}

export type UpdateStatus = "update-available" | "up-to-date" | "error";

export interface UpdateCheckResult {
  readonly status: UpdateStatus;
  readonly currentVersion?: string;
  readonly remoteVersion?: string;
  readonly releasedAt?: string;
  readonly downloadUrl?: string;
  readonly downloadLabel?: string;
  readonly message?: string;
}

export const updateCacheKey = "kestrane-update-check-cache";
/** How long a successful answer is reused: one hour. */
export const updateCacheMaxAgeMs = 3_600_000;

export const unexpectedFailureText = "Update check failed unexpectedly.";
export const invalidApiManifestText = "Release API returned an invalid manifest.";
export const invalidManifestShapeText = "Release manifest has an invalid shape.";
export const manifestUnavailableText = (status: number) =>
  `Release manifest unavailable (${status}).`;

/** A JSON object with a text `version` and a non-empty `platforms` list; nothing else is tested. */
export function isValidManifest(value: unknown): value is ReleaseManifest {
  return (
    isRecord(value) &&
    typeof value.version === "string" &&
    Array.isArray(value.platforms) &&
    value.platforms.length > 0
  );
}

/**
 * The numbers of a version text: one leading "v" or "V" dropped, split at every ".", each part
 * read as a base-10 whole number from its start (blanks and a sign allowed); a part without
 * one counts as 0. "0.1.1-beta" gives [0, 1, 1].
 */
export function parseVersion(version: string): number[] {
  const bare = /^[vV]/.test(version) ? version.slice(1) : version;
  return bare.split(".").map((part) => {
    const value = Number.parseInt(part, 10);
    return Number.isNaN(value) ? 0 : value;
  });
}

/** Whether `remote` is newer than `current`, by their first three numbers. */
export function isNewerVersion(remote: string, current: string): boolean {
  const a = parseVersion(remote);
  const b = parseVersion(current);
  for (let index = 0; index < 3; index += 1) {
    const left = a[index] ?? 0;
    const right = b[index] ?? 0;
    if (left !== right) return left > right;
  }
  return false;
}

/** The running system, from the web view's platform and user-agent texts. */
export function detectPlatform(
  platform: string = globalThis.navigator?.platform ?? "",
  userAgent: string = globalThis.navigator?.userAgent ?? "",
): PlatformName {
  const p = platform.toLowerCase();
  const ua = userAgent.toLowerCase();
  if (p.includes("win") || ua.includes("windows")) return "Windows";
  if (p.includes("mac") || ua.includes("mac")) return "macOS";
  if (p.includes("linux") || ua.includes("linux")) return "Linux";
  return "Windows";
}

/**
 * The download to offer: in the entry of the running system (else the first entry), the first
 * recommended file, else the first file. None when there is no entry or its list is empty.
 */
export function pickDownloadFile(
  platforms: readonly ReleasePlatform[],
  system: PlatformName = detectPlatform(),
): ReleaseFile | undefined {
  const entry = platforms.find((each) => each.name === system) ?? platforms[0];
  if (entry === undefined || entry.files.length === 0) return undefined;
  return entry.files.find((file) => file.recommended === true) ?? entry.files[0];
}

/** The host command `http_get_json`: the parsed JSON answer, or the host's error text. */
export function httpGetJson(url: string): Promise<unknown> {
  return invoke("http_get_json", { url });
}

function storage(): Storage | undefined {
  return typeof window === "undefined" ? undefined : window.localStorage;
}

function isCachedResult(value: unknown): value is UpdateCheckResult {
  return isRecord(value) && (value.status === "update-available" || value.status === "up-to-date");
}

/** The cached result while it is at most an hour old; none when absent, outdated or unreadable. */
export function readUpdateCache(now: number = Date.now()): UpdateCheckResult | undefined {
  try {
    const text = storage()?.getItem(updateCacheKey);
    if (text === null || text === undefined) return undefined;
    const entry: unknown = JSON.parse(text);
    if (!isRecord(entry) || typeof entry.checkedAt !== "number") return undefined;
    if (!Number.isFinite(entry.checkedAt) || now - entry.checkedAt > updateCacheMaxAgeMs) {
      return undefined;
    }
    return isCachedResult(entry.result) ? entry.result : undefined;
  } catch {
    return undefined;
  }
}

/** Stores `result` with the current time. Throws what the storage throws (full, unavailable). */
export function writeUpdateCache(result: UpdateCheckResult, now: number = Date.now()): void {
  const target = storage();
  if (target === undefined) throw new Error("local storage is not available");
  target.setItem(updateCacheKey, JSON.stringify({ checkedAt: now, result }));
}

/** One direct request from the page, bypassing the web view's HTTP cache. */
function fetchDirect(url: string): Promise<Response> {
  return fetch(url, { cache: "no-store" });
}

/** The body of a successful direct answer as a manifest, or `invalidText` as the failure. */
async function manifestOf(response: Response, invalidText: string): Promise<ReleaseManifest> {
  const value: unknown = await response.json();
  if (!isValidManifest(value)) throw new Error(invalidText);
  return value;
}

/**
 * The release manifest. Inside the desktop host through `http_get_json`: the manifest address,
 * and when that call fails the release service address (whose failure ends the fetch). An
 * answer of the manifest address that is no manifest, and every fetch outside the host, goes to
 * the page's own fetch: the manifest address, then the release service when the first answers
 * with a failure status.
 */
export async function fetchReleaseManifest(): Promise<ReleaseManifest> {
  if (isDesktopHost()) {
    let answer: unknown;
    let hostFailed = false;
    try {
      answer = await httpGetJson(appConfig.releaseManifestUrl);
    } catch {
      hostFailed = true;
    }
    if (hostFailed) {
      const second = await httpGetJson(appConfig.releaseApiUrl);
      if (isValidManifest(second)) return second;
      throw new Error(invalidApiManifestText);
    }
    if (isValidManifest(answer)) return answer;
  }
  const first = await fetchDirect(appConfig.releaseManifestUrl);
  if (!first.ok) {
    const second = await fetchDirect(appConfig.releaseApiUrl);
    if (!second.ok) throw new Error(manifestUnavailableText(first.status));
    return manifestOf(second, invalidApiManifestText);
  }
  return manifestOf(first, invalidManifestShapeText);
}

/**
 * A download address from the manifest, only when it is a web address: the address is later
 * handed to the system browser, and nothing else (scripts, files, other schemes) may come in
 * from outside.
 */
function webAddress(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  try {
    const { protocol } = new URL(value);
    return protocol === "https:" || protocol === "http:" ? value : undefined;
  } catch {
    return undefined;
  }
}

function resultOf(manifest: ReleaseManifest): UpdateCheckResult {
  const file = pickDownloadFile(manifest.platforms);
  if (!isNewerVersion(manifest.version, appVersion)) {
    return { status: "up-to-date", currentVersion: appVersion, remoteVersion: manifest.version };
  }
  const url = webAddress(file?.url);
  const label = typeof file?.label === "string" && file.label !== "" ? file.label : undefined;
  return {
    status: "update-available",
    currentVersion: appVersion,
    remoteVersion: manifest.version,
    releasedAt: typeof manifest.releasedAt === "string" ? manifest.releasedAt : undefined,
    downloadUrl: url ?? appConfig.downloadPageUrl,
    downloadLabel: label ?? appConfig.downloadPageUrl,
  };
}

export interface CheckOptions {
  /** Ignore the cached result (a successful answer still refreshes it). */
  readonly force?: boolean;
}

/**
 * Checks for a newer release; never fails. Without `force` a cached result younger than an hour
 * is returned at once. A successful result is cached; a storage that refuses the write costs
 * only the cache (logged), never the answer. Failures become an "error" result, not cached.
 */
export async function checkForUpdates(options: CheckOptions = {}): Promise<UpdateCheckResult> {
  if (!options.force) {
    const cached = readUpdateCache();
    if (cached !== undefined) return cached;
  }
  let result: UpdateCheckResult;
  try {
    result = resultOf(await fetchReleaseManifest());
  } catch (error) {
    return { status: "error", message: failureMessage(error, unexpectedFailureText) };
  }
  try {
    writeUpdateCache(result);
  } catch (error) {
    console.error(`[${updateCacheKey}] the update check result could not be cached:`, error);
  }
  return result;
}
