// Runs every browser case against the built page in dist/ (build it first: `make page`).
// Each `*.e2e.mjs` file beside this one exports its cases as arrays; they run file by file,
// in name order.
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { distDir, runCases } from "./harness.mjs";

if (!existsSync(join(distDir, "index.html"))) {
  console.error("dist/index.html is missing: run `make page` first");
  process.exit(2);
}

const here = fileURLToPath(new URL(".", import.meta.url));
const cases = [];
for (const file of readdirSync(here)
  .filter((name) => name.endsWith(".e2e.mjs"))
  .sort()) {
  const module = await import(new URL(file, import.meta.url).href);
  for (const value of Object.values(module))
    if (Array.isArray(value)) cases.push(...value);
}

const failed = await runCases(cases);
process.exit(failed === 0 ? 0 : 1);
