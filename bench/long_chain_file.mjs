// Writes a project file of one chain of N rows, made with the page's own record code: the seed
// rows over and over, as the page's benchmark probe and typing driver make long chains, each row
// described by its number ("Long chain row 1" …) so that the opened chain looks unlike the seed
// chain the window shows before it.
//
//   node bench/long_chain_file.mjs ROWS FILE
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const [rowsText, file] = process.argv.slice(2);
const rows = Number(rowsText);
if (!Number.isInteger(rows) || rows < 1 || !file) {
  console.error("usage: node bench/long_chain_file.mjs ROWS FILE");
  process.exit(2);
}
const ui = fileURLToPath(new URL("../ui/", import.meta.url));
const { runnerImport } = createRequire(`${ui}package.json`)("vite");
const load = async (path) =>
  (
    await runnerImport(`${ui}${path}`, {
      root: ui,
      configFile: false,
      logLevel: "error",
    })
  ).module;
const records = await load("core/records.ts");
const { normalizeChain } = await load("core/normalize.ts");
const { serializeProject } = await load("core/projectFile.ts");

const seed = records.seedChainRows("en-US");
const chainRows = Array.from({ length: rows }, (_, i) => ({
  ...seed[i % seed.length],
  id: `long-${i}`,
  no: i + 1,
  partCode: `L${i + 1}`,
  description: `Long chain row ${i + 1}`,
}));
const chain = normalizeChain({ ...records.createChain("1"), chainRows });
const project = {
  ...records.createProject(`Long chain ${rows}`, false),
  chains: [chain],
};
writeFileSync(file, serializeProject(project));
