import { contentHost, schemeFor, webSiteHost } from "./config";

const webSite = `${schemeFor(webSiteHost)}://${webSiteHost}`;
const contentServer = `${schemeFor(contentHost)}://${contentHost}`;

/** The release of this build, taken from the page's package manifest when it is built. */
export const appVersion: string = __APP_VERSION__;

/** The release date of this build, "yyyy-MM-dd". */
export const buildDate: string = __BUILD_DATE__;

export const appAuthors: readonly string[] = Object.freeze([
  "Lin Wenhao",
  "Clara Hoffmann",
  "Tomás Ribeiro",
]);

/** Bilingual product title printed in the footer of every report page. */
export const productTitle = "Kestrane 链 · Kestrane Chain";

export interface AppConfig {
  readonly productName: string;
  readonly downloadPageUrl: string;
  readonly releaseManifestUrl: string;
  readonly releaseApiUrl: string;
}

export const appConfig: AppConfig = Object.freeze({
  productName: "Kestrane Calculator",
  downloadPageUrl: `${webSite}/kestrane#downloads`,
  releaseManifestUrl: `${contentServer}/kestrane/latest.json`,
  releaseApiUrl: `${webSite}/api/kestrane/release`,
});
