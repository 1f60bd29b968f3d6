// Writes a project file of one chain of N rows, made with the page's own record code: the seed
// rows over and over, as the page's benchmark probe and typing driver make long chains, each row
// described by its number ("Long chain row 1" …) so that the opened chain looks unlike the seed
// chain the window shows before it. With MB instead of a row count, as many rows as make a file
// of at least that many megabytes (10^6 bytes): 200 MB are about 356,000 rows, a file far beyond
// what the page opens.
//
//   node bench/long_chain_file.mjs ROWS FILE
//   node bench/long_chain_file.mjs MBmb FILE        (e.g. 200mb)
import { writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const [sizeText, file] = process.argv.slice(2);
const megabytes = /^\d+(\.\d+)?mb$/i.test(sizeText ?? "") ? parseFloat(sizeText) : null;
const count = megabytes === null ? Number(sizeText) : null;
if (!file || (megabytes === null && !(Number.isInteger(count) && count >= 1))) {
  console.error("usage: node bench/long_chain_file.mjs ROWS|MBmb FILE");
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
const projectText = (rows) => {
  const chainRows = Array.from({ length: rows }, (_, i) => ({
    ...seed[i % seed.length],
    id: `long-${i}`,
    no: i + 1,
    partCode: `L${i + 1}`,
    description: `Long chain row ${i + 1}`,
  }));
  const chain = normalizeChain({ ...records.createChain("1"), chainRows });
  return serializeProject({
    ...records.createProject(`Long chain ${rows}`, false),
    chains: [chain],
  });
};

let rows = count ?? 1;
let text = projectText(rows);
if (megabytes !== null) {
  // Rows of a chain this long take about the same room each: work the count out from a sample.
  const sample = 3_000;
  const perRow = (Buffer.byteLength(projectText(sample)) - Buffer.byteLength(text)) / (sample - 1);
  rows = Math.max(Math.ceil((megabytes * 1e6 - Buffer.byteLength(text)) / perRow) + 1, 1);
  text = projectText(rows);
}
writeFileSync(file, text);
if (megabytes !== null) console.log(`${file}: ${rows} rows, ${Buffer.byteLength(text)} bytes`);
