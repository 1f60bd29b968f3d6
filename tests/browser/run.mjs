// Runs every browser case against the built page in dist/ (build it first: `make page`).
import { existsSync } from "node:fs";
import { join } from "node:path";
import { distDir, runCases } from "./harness.mjs";
import { layoutCases } from "./layout.e2e.mjs";
import { reportsCases } from "./reports.e2e.mjs";
import { resultsCases } from "./results.e2e.mjs";
import { editingCases } from "./editing.e2e.mjs";
import { shellCases } from "./shell.e2e.mjs";

if (!existsSync(join(distDir, "index.html"))) {
  console.error("dist/index.html is missing: run `make page` first");
  process.exit(2);
}

const failed = await runCases([
  ...layoutCases,
  ...resultsCases,
  ...editingCases,
  ...reportsCases,
  ...shellCases,
]);
process.exit(failed === 0 ? 0 : 1);
