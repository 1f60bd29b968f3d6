// The report test page (ui/testing/reportHarness.html) built apart from the application into a
// temporary folder and served on loopback: the browser cases and the report benchmark build
// real PDF documents there, with the real writer, font and canvas.
import { copyFile, mkdtemp, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { startServer } from "./harness.mjs";

const uiDir = fileURLToPath(new URL("../../ui/", import.meta.url));

let served;

/** Builds and serves the page once per process; resolves with its address. */
export function reportsPage() {
  served ??= buildAndServe();
  return served;
}

async function buildAndServe() {
  const require = createRequire(join(uiDir, "package.json"));
  const { build } = await import(pathToFileURL(require.resolve("vite")).href);
  const outDir = await mkdtemp(join(tmpdir(), "kestrane-report-page-"));
  await build({
    configFile: join(uiDir, "vite.config.ts"),
    root: uiDir,
    logLevel: "warn",
    build: {
      outDir,
      emptyOutDir: true,
      // REPORT_PAGE_MINIFY=0 keeps the names readable for a profile.
      minify: process.env.REPORT_PAGE_MINIFY !== "0",
      rollupOptions: { input: join(uiDir, "testing", "reportHarness.html") },
    },
  });
  // The server answers every path it does not hold with index.html: let that be this page.
  await copyFile(join(outDir, "testing", "reportHarness.html"), join(outDir, "index.html"));
  const server = await startServer(outDir);
  process.once("exit", () => {
    void rm(outDir, { recursive: true, force: true });
  });
  server.unref?.();
  return { url: server.url, close: server.close, outDir };
}

/** Opens the report page in `page` and waits until its functions are there. */
export async function openReportsPage(page) {
  const { url } = await reportsPage();
  await page.goto(url);
  await page.waitForFunction(() => window.reportHarness !== undefined);
}
