// Writes a project file of one chain laid out as the page writes it (two-space indentation),
// with linear rows until the file holds at least the given number of megabytes (10^6 bytes).
//
//   node bench/make-project.mjs <path> <megabytes>
//
// 200 MB come to about 350,000 rows: a file far beyond what the page opens.
import { createWriteStream } from "node:fs";

const [path, megabytes] = process.argv.slice(2);
const target = Number(megabytes) * 1e6;
if (!path || !(target > 0)) {
  console.error("usage: node bench/make-project.mjs <path> <megabytes>");
  process.exit(2);
}

const indent = (text, by) => text.replace(/\n/g, `\n${" ".repeat(by)}`);
const chain = {
  id: "c1",
  header: {
    projectName: "Large",
    responsibleDesigners: "",
    date: "2025-01-01",
    calculatedInterface: "",
    axis: "",
    interfaceId: "1",
    documentCode: "",
    version: "",
    notes: "",
  },
  specification: {
    lowerLimit: -1,
    upperLimit: 1,
    gasketNominalGap: null,
    gasketTolerance: null,
    stackUpVariation: null,
    gasketMinCompressionPct: null,
    gasketMaxCompressionPct: null,
    objectiveType: "specification-limits",
    targetCpk: 1.5,
  },
};
const row = (no) => ({
  id: `00000000-0000-4000-8000-${String(no).padStart(12, "0")}`,
  itemType: "linear",
  no,
  partCode: `P-${no}`,
  description: `Part ${no} to the next part's edge`,
  shaftPartCode: "",
  shaftDescription: "",
  nominalDim: 8 + (no % 7) * 0.1,
  dimTolerance: 0.05,
  direction: no % 2 === 0 ? -1 : 1,
  cp: 1,
  holeNominal: null,
  holeTolerance: null,
  holeCp: 1,
  shaftNominal: null,
  shaftTolerance: null,
  shaftCp: 1,
});

const out = createWriteStream(path);
const head = JSON.stringify(
  {
    version: 6,
    projectName: "Large",
    createdAt: "2025-01-01T00:00:00.000Z",
    updatedAt: "2025-01-01T00:00:00.000Z",
  },
  null,
  2,
).slice(0, -2);
const chainHead = JSON.stringify(chain, null, 2).slice(0, -2);
let written = 0;
const write = (text) => {
  written += Buffer.byteLength(text);
  return out.write(text);
};
write(
  `${head},\n  "chains": [\n    ${indent(chainHead, 4)},\n      "chainRows": [\n`,
);
let rows = 0;
const tail = "\n      ]\n    }\n  ]\n}";
function more() {
  while (written + tail.length < target) {
    rows += 1;
    const text = `${rows > 1 ? ",\n" : ""}        ${indent(JSON.stringify(row(rows), null, 2), 8)}`;
    if (!write(text)) return out.once("drain", more);
  }
  write(tail);
  out.end(() => console.log(`${path}: ${rows} rows, ${written} bytes`));
}
more();
