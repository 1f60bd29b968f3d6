/// <reference types="vite/client" />

/** Version from package.json, injected at build time. */
declare const __APP_VERSION__: string;
/** Release date (yyyy-MM-dd), injected at build time. */
declare const __BUILD_DATE__: string;

/** The part of jsdom that the build's first-frame step uses (it ships no types of its own). */
declare module "jsdom" {
  export class JSDOM {
    constructor(html: string, options?: { url?: string });
    readonly window: Window & typeof globalThis;
  }
}
