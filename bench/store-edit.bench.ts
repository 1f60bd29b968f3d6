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
import { MemoryStorage } from "../ui/testing/fakeHost";
import { createAppStore } from "../ui/core/store";
import {
  benchmarkSizes,
  printEditTable,
  projectWithRows,
  type EditCase,
} from "./benchSupport";

function makeCase(rows: number): EditCase {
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

const cases = benchmarkSizes.map(makeCase);
printEditTable(
  "Store edit cost: updateChainRow (median of repeated runs)",
  cases,
);

for (const { rows, edit, bare } of cases) {
  describe(`${rows} rows`, () => {
    bench("edit: updateChainRow", edit, { time: 300 });
    bench("bare: JSON.stringify(project)", bare, { time: 300 });
  });
}
