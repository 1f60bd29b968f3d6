// Page tests in a real browser: a static server for the built dist/ on loopback, Debian's
// Chromium driven by playwright-core, and a small runner that prints one line per case.
import { createReadStream } from "node:fs";
import { mkdtemp, rm, stat } from "node:fs/promises";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

const require = createRequire(new URL("../../ui/package.json", import.meta.url));
const { chromium } = require("playwright-core");

export const distDir = fileURLToPath(new URL("../../dist/", import.meta.url));

const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".woff2": "font/woff2",
  ".ttf": "font/ttf",
  ".json": "application/json",
};

async function fileFor(urlPath, root) {
  let decoded;
  try {
    decoded = decodeURIComponent(urlPath);
  } catch {
    return null;
  }
  const candidate = resolve(root, "." + normalize("/" + decoded));
  if (!candidate.startsWith(resolve(root) + sep)) return null;
  try {
    return (await stat(candidate)).isFile() ? candidate : null;
  } catch {
    return null;
  }
}

/**
 * Serves dist/ (or `root`) on 127.0.0.1 at an ephemeral port; a path naming no file gets
 * index.html.
 */
export async function startServer(root = distDir) {
  const server = createServer(async (request, response) => {
    const path = new URL(request.url ?? "/", "http://127.0.0.1").pathname;
    const file = (await fileFor(path, root)) ?? join(root, "index.html");
    response.writeHead(200, {
      "Content-Type": contentTypes[extname(file)] ?? "application/octet-stream",
      "Cache-Control": "no-store",
    });
    createReadStream(file).pipe(response);
  });
  await new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(0, "127.0.0.1", ok);
  });
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((ok) => server.close(() => ok())),
  };
}

const chromiumFlags = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
];

/** Fails with `message` when `promise` has not settled within `ms`. */
export function withTimeout(promise, ms, message) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, fail) => {
      timer = setTimeout(() => fail(new Error(message)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export function near(actual, expected, tolerance, what) {
  assert(
    Math.abs(actual - expected) <= tolerance,
    `${what}: expected ${expected} ± ${tolerance}, got ${actual}`,
  );
}

/**
 * Runs every case in a fresh browser profile of its own (empty local storage) at 1280 x 800,
 * prints "ok" or "FAIL" per case and a final count line, and resolves with the failure count.
 */
export async function runCases(cases, { caseTimeoutMs = 90000 } = {}) {
  const server = await startServer();
  let passed = 0;
  let failed = 0;
  try {
    for (const [name, body] of cases) {
      const profile = await mkdtemp(join(tmpdir(), "kestrane-e2e-"));
      let context;
      try {
        context = await withTimeout(
          chromium.launchPersistentContext(profile, {
            executablePath: "/usr/bin/chromium",
            headless: true,
            args: chromiumFlags,
            viewport: { width: 1280, height: 800 },
            timeout: 20000,
          }),
          25000,
          "browser did not start",
        );
        // Generous waits: a loaded or two-core machine is slow, not wrong.
        context.setDefaultTimeout(15000);
        context.setDefaultNavigationTimeout(30000);
        const page = context.pages()[0] ?? (await context.newPage());
        const errors = [];
        page.on("pageerror", (error) => errors.push(error.message));
        await withTimeout(
          body({ page, url: server.url, context }),
          caseTimeoutMs,
          "case timed out",
        );
        assert(errors.length === 0, `page errors: ${errors.join("; ")}`);
        passed += 1;
        console.log(`ok   ${name}`);
      } catch (error) {
        failed += 1;
        console.log(`FAIL ${name}\n     ${String(error?.message ?? error).split("\n")[0]}`);
      } finally {
        await context?.close().catch(() => {});
        await rm(profile, { recursive: true, force: true }).catch(() => {});
      }
    }
  } finally {
    await server.close();
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed;
}
