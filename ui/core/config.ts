/**
 * Build-time settings of the page. Each value can be overridden when the page is built through
 * the matching `VITE_…` environment variable; the defaults below are the release values.
 */

/** Host name of the maker's web site (download page, release service). */
const defaultWebSiteHost = "www.kestrane.app";
/** Host name of the maker's content server (static release manifest). */
const defaultContentHost = "cdn.kestrane.app";

// A bare host name with an optional port: no scheme, path, credentials or white space.
const hostPattern =
  /^[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?)*(?::[0-9]{1,5})?$/;

/** The configured host, or the default when the setting is absent, empty or not a host name. */
export function hostSetting(value: unknown, fallback: string): string {
  if (typeof value !== "string") return fallback;
  const host = value.trim();
  return hostPattern.test(host) ? host : fallback;
}

const env = import.meta.env as Record<string, unknown>;

export const webSiteHost = hostSetting(env.VITE_KESTRANE_WEB_HOST, defaultWebSiteHost);
export const contentHost = hostSetting(env.VITE_KESTRANE_CONTENT_HOST, defaultContentHost);

/**
 * The scheme of the maker's addresses on `host`: https, except for a loopback host (a release
 * server that a test starts on this machine), which cannot hold a publicly trusted certificate
 * and is reached over plain http. Only the hosts of a test build are loopback hosts.
 */
export function schemeFor(host: string): "http" | "https" {
  const name = host.replace(/:[0-9]+$/, "").toLowerCase();
  const loopback = name === "localhost" || /^127(?:\.[0-9]{1,3}){3}$/.test(name);
  return loopback ? "http" : "https";
}
