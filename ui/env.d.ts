/// <reference types="vite/client" />

/** Version from package.json, injected at build time. */
declare const __APP_VERSION__: string;
/** Build day (yyyy-MM-dd, UTC), injected at build time. */
declare const __BUILD_DATE__: string;
