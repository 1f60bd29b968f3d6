// Cost of one edit as the store pays it on every keystroke, against a bare
// serialisation of the same stored entry.
//
// Run by hand from ui/:
//
//   cd ui && npx vitest bench --run ../bench/edit-cost.bench.ts
//
// (`npx vitest bench --run` alone runs every benchmark of bench/.)
//
// For chains of 10, 100, 1,000 and 10,000 rows it prints, per size, the median
// time of
//   edit: commitWorkingCopy + computeAnalysis + JSON.stringify of the stored entry
//   bare: JSON.stringify of the same stored entry
// and their ratio (edit / bare). Vitest's own table of the same two operations
// follows. Figures only: nothing here passes or fails. (Target: the edit costs at
// most 1.5 × the bare serialisation at 1,000 rows.)

import { bench, describe } from "vitest";
import { computeAnalysis } from "../ui/core/engine";
import {
  commitWorkingCopy,
  createProject,
  normalizeChain,
  seedChainRows,
  workingCopyOf,
  type ChainRow,
  type Project,
  type WorkingCopy,
} from "../ui/core/records";

const sizes = [10, 100, 1_000, 10_000];

/**
 * A project whose one chain holds `count` rows, cycling through the seed rows, read
 * back through the normaliser as the store's restore does.
 */
function projectWithRows(count: number): Project {
  const base = createProject("Benchmark");
  const rows: ChainRow[] = [];
  while (rows.length < count) {
    for (const row of seedChainRows()) {
      if (rows.length === count) break;
      rows.push({ ...row, no: rows.length + 1 });
    }
  }
  return {
    ...base,
    chains: [normalizeChain({ ...base.chains[0], chainRows: rows })],
  };
}

/** The local storage entry the store writes after every change. */
function storedEntry(project: Project, activeChainId: string): string {
  return JSON.stringify({
    state: {
      project,
      activeChainId,
      locale: "en-US",
      projectFilePath: null,
      previewOpen: true,
      sidebarVisible: true,
      bottomPanelOpen: true,
      activeView: "explorer",
      activeHelpTopic: "user-guide",
    },
    version: 0,
  });
}

/** Two working copies that differ in one row's tolerance, as a keystroke would. */
function edits(project: Project): [WorkingCopy, WorkingCopy] {
  const copy = workingCopyOf(project.chains[0]);
  const patched = (tolerance: number): WorkingCopy => ({
    ...copy,
    chainRows: copy.chainRows.map((row, index) =>
      index === 0 ? { ...row, dimTolerance: tolerance } : row,
    ),
  });
  return [patched(0.21), patched(0.22)];
}

interface Case {
  readonly rows: number;
  readonly edit: () => void;
  readonly bare: () => void;
}

function makeCase(rows: number): Case {
  const project = projectWithRows(rows);
  const chainId = project.chains[0].id;
  const copies = edits(project);
  let turn = 0;
  let sink = 0;
  return {
    rows,
    edit: () => {
      turn ^= 1;
      const committed = commitWorkingCopy(project, chainId, copies[turn]);
      const analysis = computeAnalysis(copies[turn]);
      sink +=
        storedEntry(committed, chainId).length + analysis.worstCaseTolerance;
    },
    bare: () => {
      sink += storedEntry(project, chainId).length;
      if (sink < 0) console.log(sink);
    },
  };
}

/** Median milliseconds per call over repeated batches of at least ~5 ms each. */
function medianMs(fn: () => void, samples = 31): number {
  for (let i = 0; i < 3; i += 1) fn();
  let batch = 1;
  for (;;) {
    const start = performance.now();
    for (let i = 0; i < batch; i += 1) fn();
    if (performance.now() - start >= 5) break;
    batch *= 2;
  }
  const times: number[] = [];
  for (let s = 0; s < samples; s += 1) {
    const start = performance.now();
    for (let i = 0; i < batch; i += 1) fn();
    times.push((performance.now() - start) / batch);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)];
}

const cases = sizes.map(makeCase);

const lines = ["rows       edit (ms)    bare (ms)    edit / bare"];
for (const { rows, edit, bare } of cases) {
  const editMs = medianMs(edit);
  const bareMs = medianMs(bare);
  lines.push(
    `${String(rows).padStart(6)}  ${editMs.toFixed(4).padStart(12)} ${bareMs.toFixed(4).padStart(12)} ${(editMs / bareMs).toFixed(2).padStart(14)}`,
  );
}
console.log(`Edit cost (median of repeated runs)\n${lines.join("\n")}`);

for (const { rows, edit, bare } of cases) {
  describe(`${rows} rows`, () => {
    bench("edit: commit + analysis + stored entry", edit, { time: 300 });
    bench("bare: stored entry", bare, { time: 300 });
  });
}
