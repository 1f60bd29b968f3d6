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
  type Project,
  type WorkingCopy,
} from "../ui/core/records";
import { workingCopyOf } from "../ui/core/normalize";
import {
  benchmarkSizes,
  printEditTable,
  projectWithRows,
  type EditCase,
} from "./benchSupport";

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

function makeCase(rows: number): EditCase {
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

const cases = benchmarkSizes.map(makeCase);
printEditTable("Edit cost (median of repeated runs)", cases);

for (const { rows, edit, bare } of cases) {
  describe(`${rows} rows`, () => {
    bench("edit: commit + analysis + stored entry", edit, { time: 300 });
    bench("bare: stored entry", bare, { time: 300 });
  });
}
