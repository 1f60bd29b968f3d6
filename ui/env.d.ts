/// <reference types="vite/client" />

/** Version from package.json, injected at build time. */
declare const __APP_VERSION__: string;
/** Release date (yyyy-MM-dd), injected at build time. */
declare const __BUILD_DATE__: string;
