/**
 * The steps of the typing run (tests/e2e/typing.sh), loaded with the test driver. The harness
 * types with real keys and clicks with the real pointer; these steps only set the chain up and
 * say where the fields are and what they hold. Each answers Ctrl+Alt+<letter> through the
 * window title:
 *
 *   Ctrl+Alt+M  load a chain of 300 rows (the seed rows over and over)
 *   Ctrl+Alt+X  load a chain of 3,000 rows
 *   Ctrl+Alt+Q  report where the fields are and what the chain holds (see `typingLine`)
 *
 * A loaded chain answers with the same line once it is drawn.
 */
import { setWindowTitle } from "../core/nativeServices";
import { createChain, createProject, seedChainRows, type ChainRow } from "../core/records";
import { normalizeChain } from "../core/normalize";
import { appActions, appStore } from "../core/store";
import { translate } from "../core/texts";
import { listenForKeySteps } from "./keySteps";

function loadChainOf(count: number): void {
  const seed = seedChainRows(appStore.getState().locale);
  const rows: ChainRow[] = Array.from({ length: count }, (_, i) => ({
    ...seed[i % seed.length],
    id: `typing-${i}`,
    no: i + 1,
  }));
  const chain = normalizeChain({ ...createChain("1"), chainRows: rows });
  appActions.loadProject(null, { ...createProject("Typing", false), chains: [chain] });
}

/** The centre of the `index`-th row's input labelled with `key`, in window pixels. */
function centreOf(index: number, key: string): string {
  const body = document.querySelectorAll("[data-slot=chain-row]")[index];
  const label = translate(appStore.getState().locale, key);
  const input = body?.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`);
  if (!input) return "none";
  const box = input.getBoundingClientRect();
  const scale = window.devicePixelRatio || 1;
  return `${Math.round((box.left + box.width / 2) * scale)},${Math.round((box.top + box.height / 2) * scale)}`;
}

/** Texts carry blanks: they are written with "_" for the harness to split the line on blanks. */
const word = (text: string) => (text === "" ? "-" : text.replace(/\s/g, "_"));

/**
 * "e2e-typing rows=… d1=x,y d2=x,y n1=x,y desc1=… desc2=… nominals=…": the centres of the
 * first two rows' description fields and of the first row's nominal field, the two descriptions
 * as stored, a digest of every row's nominal value (a fit row's hole and shaft nominals), and
 * the number of this report.
 */
let reports = 0;

function typingLine(): string {
  reports += 1;
  const rows = appStore.getState().chainRows;
  const nominals = rows
    .map((row) =>
      row.itemType === "shaft-hole"
        ? `${row.holeNominal}/${row.shaftNominal}`
        : String(row.nominalDim),
    )
    .join(",");
  // A short digest of them, so that the line stays short however long the chain.
  let digest = 0x811c9dc5;
  for (let i = 0; i < nominals.length; i += 1) {
    digest = Math.imul(digest ^ nominals.charCodeAt(i), 0x01000193) >>> 0;
  }
  return [
    "e2e-typing",
    `rows=${rows.length}`,
    `d1=${centreOf(0, "chain.tableDescription")}`,
    `d2=${centreOf(1, "chain.tableDescription")}`,
    `n1=${centreOf(0, "chain.nominalDimension")}`,
    `desc1=${word(rows[0]?.description ?? "")}`,
    `desc2=${word(rows[1]?.description ?? "")}`,
    `nominals=${digest.toString(16)}`,
    `report=${reports}`,
  ].join(" ");
}

async function loaded(count: number): Promise<void> {
  loadChainOf(count);
  const deadline = Date.now() + 120_000;
  // A long chain draws only its visible rows: the first ones are there once it is drawn.
  while (
    appStore.getState().chainRows.length !== count ||
    document.querySelectorAll("[data-slot=chain-row]").length < 3
  ) {
    if (Date.now() > deadline) throw new Error("the chain was not drawn");
    await new Promise((done) => requestAnimationFrame(done));
  }
  await setWindowTitle(typingLine());
}

listenForKeySteps(
  { ctrl: true, alt: true },
  {
    KeyM: () => loaded(300),
    KeyX: () => loaded(3_000),
    KeyQ: () => setWindowTitle(typingLine()),
  },
  (error) => setWindowTitle(`e2e-typing-error ${String(error)}`),
);
