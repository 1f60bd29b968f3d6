// Cost of one keystroke through the store: `updateChainRow` (commit of the working copy,
// analysis, the state update and the rewrite of the local storage entry), against a bare
// JSON.stringify of the project.
//
// Run by hand from ui/:
//
//   cd ui && npx vitest bench --run ../bench/store-edit.bench.ts
//
// For chains of 10, 100, 1,000 and 10,000 rows it prints, per size, the median time of
//   edit: one updateChainRow on a store persisting to an in-memory local storage
//   bare: JSON.stringify of the project alone
// and their ratio (edit / bare). Vitest's own table of the same two operations follows.
// Figures only: nothing here passes or fails. (Target: at most 1.5 × at 1,000 rows.)

import { bench, describe } from "vitest";
import {
  createProject,
  seedChainRows,
  type ChainRow,
  type Project,
} from "../ui/core/records";
import { createAppStore } from "../ui/core/store";

const sizes = [10, 100, 1_000, 10_000];

/** A local storage that keeps its entries in memory. */
class MemoryStorage implements Storage {
  private readonly entries = new Map<string, string>();
  get length(): number {
    return this.entries.size;
  }
  clear(): void {
    this.entries.clear();
  }
  getItem(key: string): string | null {
    return this.entries.get(key) ?? null;
  }
  key(index: number): string | null {
    return [...this.entries.keys()][index] ?? null;
  }
  removeItem(key: string): void {
    this.entries.delete(key);
  }
  setItem(key: string, value: string): void {
    this.entries.set(key, value);
  }
}

/** A project whose one chain holds `count` rows, cycling through the seed rows. */
function projectWithRows(count: number): Project {
  const base = createProject("Benchmark");
  const rows: ChainRow[] = [];
  while (rows.length < count) {
    for (const row of seedChainRows()) {
      if (rows.length === count) break;
      rows.push({
        ...row,
        id: `${row.id}-${rows.length}`,
        no: rows.length + 1,
      });
    }
  }
  return { ...base, chains: [{ ...base.chains[0], chainRows: rows }] };
}

interface Case {
  readonly rows: number;
  readonly edit: () => void;
  readonly bare: () => void;
}

function makeCase(rows: number): Case {
  const project = projectWithRows(rows);
  const store = createAppStore({ storage: () => new MemoryStorage() });
  store.getState().loadProject(null, project);
  const { updateChainRow } = store.getState();
  const rowId = store.getState().chainRows[Math.floor(rows / 2)].id;
  let turn = 0;
  let sink = 0;
  return {
    rows,
    edit: () => {
      turn ^= 1;
      updateChainRow(rowId, { dimTolerance: turn ? 0.21 : 0.22 });
    },
    bare: () => {
      sink += JSON.stringify(store.getState().project).length;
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
console.log(
  `Store edit cost: updateChainRow (median of repeated runs)\n${lines.join("\n")}`,
);

for (const { rows, edit, bare } of cases) {
  describe(`${rows} rows`, () => {
    bench("edit: updateChainRow", edit, { time: 300 });
    bench("bare: JSON.stringify(project)", bare, { time: 300 });
  });
}
