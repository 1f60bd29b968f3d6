/// <reference types="vitest/config" />
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import tailwindcss from "@tailwindcss/vite";
import react from "@vitejs/plugin-react";
import { defineConfig, type Plugin } from "vite";
import { prerenderFirstFrame } from "./prerender";

const pkg = JSON.parse(readFileSync(new URL("./package.json", import.meta.url), "utf8")) as {
  version: string;
};

const releaseDate = "2026-06-26";

/**
 * Makes the PDF reports' font (public/fonts/NotoSansSC-Regular.ttf) before a build or the dev
 * server starts; the script keeps its result and redoes nothing while its inputs stay the same.
 */
function reportFont(): Plugin {
  const script = fileURLToPath(new URL("../scripts/report-font", import.meta.url));
  return {
    name: "kestrane-report-font",
    buildStart() {
      if (process.env.VITEST) return;
      execFileSync(script, { stdio: "inherit" });
    },
  };
}

const define = {
  __APP_VERSION__: JSON.stringify(pkg.version),
  // The release date shown in the About dialog; a release build may set it explicitly.
  __BUILD_DATE__: JSON.stringify(process.env.KESTRANE_BUILD_DATE ?? releaseDate),
};

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  plugins: [react(), tailwindcss(), reportFont(), prerenderFirstFrame(define)],
  define,
  // The report thread's worker is a module, sharing the page's chunks (the PDF writer's, say).
  worker: { format: "es" },
  build: {
    outDir: fileURLToPath(new URL("../dist", import.meta.url)),
    emptyOutDir: true,
    chunkSizeWarningLimit: 4096,
  },
  test: {
    environment: "jsdom",
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**"],
    setupFiles: ["./testing/test-setup.ts"],
    // Component tests that type through user-event take seconds on a busy machine.
    testTimeout: 30000,
    // `npx vitest bench --run` runs the benchmarks of ../bench.
    benchmark: { include: ["../bench/**/*.bench.ts"] },
  },
  // Only under Vitest may modules be loaded from outside ui/ (the benchmarks).
  server: process.env.VITEST ? { fs: { allow: [".."] } } : undefined,
});
