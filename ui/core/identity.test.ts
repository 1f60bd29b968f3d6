import { describe, expect, it } from "vitest";
import { hostSetting, schemeFor } from "./config";
import { appConfig, appVersion, buildDate } from "./identity";
import manifest from "../package.json";

describe("identity constants", () => {
  it("take the version from the page's package manifest", () => {
    expect(appVersion).toBe(manifest.version);
    expect(buildDate).toMatch(/^\d{4}-\d{2}-\d{2}$/);
  });

  it("build the release addresses on https with their fixed paths", () => {
    expect(new URL(appConfig.downloadPageUrl)).toMatchObject({
      protocol: "https:",
      pathname: "/kestrane",
      hash: "#downloads",
    });
    expect(new URL(appConfig.releaseManifestUrl)).toMatchObject({
      protocol: "https:",
      pathname: "/kestrane/latest.json",
    });
    expect(new URL(appConfig.releaseApiUrl)).toMatchObject({
      protocol: "https:",
      pathname: "/api/kestrane/release",
    });
    expect(new URL(appConfig.releaseApiUrl).host).toBe(new URL(appConfig.downloadPageUrl).host);
  });
});

describe("hostSetting", () => {
  it.each<[unknown, string]>([
    [undefined, "fallback.example"],
    ["", "fallback.example"],
    ["   ", "fallback.example"],
    [" releases.example.org ", "releases.example.org"],
    ["localhost:8443", "localhost:8443"],
    ["evil.example/path", "fallback.example"],
    ["https://evil.example", "fallback.example"],
    ["user@evil.example", "fallback.example"],
    ["a b.example", "fallback.example"],
    [42, "fallback.example"],
  ])("%o gives %s", (value, expected) => {
    expect(hostSetting(value, "fallback.example")).toBe(expected);
  });
});

describe("schemeFor", () => {
  it.each([
    ["www.kestrane.app", "https"],
    ["127.0.0.1:8080", "http"],
    ["127.1.2.3", "http"],
    ["localhost:9000", "http"],
    ["127.0.0.1.example.org", "https"],
    ["localhost.example.org", "https"],
    ["10.0.0.1", "https"],
  ])("%s is reached over %s", (host, scheme) => {
    expect(schemeFor(host)).toBe(scheme);
  });
});
