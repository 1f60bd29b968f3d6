// Shared pieces of the page benchmarks: the chains they time and the median timer.

import {
  createProject,
  seedChainRows,
  type ChainRow,
  type Project,
} from "../ui/core/records";
import { normalizeChain } from "../ui/core/normalize";

/** The chain lengths every page benchmark reports. */
export const benchmarkSizes = [10, 100, 1_000, 10_000];

/**
 * A project whose one chain holds `count` rows, cycling through the seed rows, read back
 * through the normaliser as the store's restore does.
 */
export function projectWithRows(count: number): Project {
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

/** Median milliseconds per call over repeated batches of at least ~5 ms each. */
export function medianMs(fn: () => void, samples = 31): number {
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

export interface EditCase {
  readonly rows: number;
  readonly edit: () => void;
  readonly bare: () => void;
}

/** Prints the median edit and bare times per chain length and their ratio. */
export function printEditTable(
  title: string,
  cases: readonly EditCase[],
): void {
  const lines = ["rows       edit (ms)    bare (ms)    edit / bare"];
  for (const { rows, edit, bare } of cases) {
    const editMs = medianMs(edit);
    const bareMs = medianMs(bare);
    lines.push(
      `${String(rows).padStart(6)}  ${editMs.toFixed(4).padStart(12)} ${bareMs.toFixed(4).padStart(12)} ${(editMs / bareMs).toFixed(2).padStart(14)}`,
    );
  }
  console.log(`${title}\n${lines.join("\n")}`);
}
