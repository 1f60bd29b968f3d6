/**
 * The steps of the typing run (tests/e2e/typing.sh), loaded with the test driver. The harness
 * types with real keys and clicks with the real pointer; these steps only set the chain up and
 * say where the fields are and what they hold. Each answers Ctrl+Alt+<letter> through the
 * window title:
 *
 *   Ctrl+Alt+M  load a chain of 300 rows (the seed rows over and over)
 *   Ctrl+Alt+X  load a chain of 3,000 rows
 *   Ctrl+Alt+Q  report where the fields are and what the chain holds (see `typingLine`)
 *   Ctrl+Alt+I  report where the number fields of the figures run are and what they hold (see
 *               `figuresLine`)
 *   Ctrl+Alt+U  empty those number fields, then report as Ctrl+Alt+I
 *   Ctrl+Alt+V  give the first row the description "Part A to base B edge" and report where its
 *               word "base" is, and the box of the first row's part field (see `wordLine`)
 *   Ctrl+Alt+Z  load the chain afresh (as many rows, the seed rows over and over), give the first
 *               row that description and report as Ctrl+Alt+Y
 *   Ctrl+Alt+Y  report where the first row's part field and the table's empty area are and what
 *               the chain holds (see `tabsLine`)
 *   Ctrl+Alt+1  from now on every keydown keeps the page busy for 150 ms more, as on a page far
 *               slower than this one; again: no longer. Reports "e2e-slow keys=<ms>"
 *
 * A loaded chain answers with the same line once it is drawn.
 */
import { setWindowTitle } from "../core/nativeServices";
import {
  createChain,
  createProject,
  seedChainRows,
  type ChainRow,
  type Specification,
} from "../core/records";
import { normalizeChain } from "../core/normalize";
import { appActions, appStore } from "../core/store";
import { translate } from "../core/texts";
import { listenForKeySteps, windowBox } from "./keySteps";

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

/** The centre of an element, in window pixels. */
function centre(input: Element | null | undefined): string {
  if (!input) return "none";
  const box = input.getBoundingClientRect();
  const scale = window.devicePixelRatio || 1;
  return `${Math.round((box.left + box.width / 2) * scale)},${Math.round((box.top + box.height / 2) * scale)}`;
}

/** The `index`-th row's input labelled with `key`. */
function inputOf(index: number, key: string): HTMLInputElement | null | undefined {
  const body = document.querySelectorAll("[data-slot=chain-row]")[index];
  const label = translate(appStore.getState().locale, key);
  return body?.querySelector<HTMLInputElement>(`input[aria-label="${label}"]`);
}

/** The centre of the `index`-th row's input labelled with `key`, in window pixels. */
function centreOf(index: number, key: string): string {
  return centre(inputOf(index, key));
}

/** The input that the label with the text of `key` is for. */
function labelledInput(key: string): Element | null {
  const label = translate(appStore.getState().locale, key);
  const owner = Array.from(document.querySelectorAll("label")).find(
    (element) => element.textContent === label,
  );
  return owner?.htmlFor ? document.getElementById(owner.htmlFor) : null;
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
  return [
    "e2e-typing",
    `rows=${rows.length}`,
    `d1=${centreOf(0, "chain.tableDescription")}`,
    `d2=${centreOf(1, "chain.tableDescription")}`,
    `n1=${centreOf(0, "chain.nominalDimension")}`,
    `desc1=${word(rows[0]?.description ?? "")}`,
    `desc2=${word(rows[1]?.description ?? "")}`,
    `nominals=${digestOf(nominals)}`,
    `report=${reports}`,
  ].join(" ");
}

/** A short digest of a text, so that a report line stays short however long the chain. */
function digestOf(text: string): string {
  let digest = 0x811c9dc5;
  for (let i = 0; i < text.length; i += 1) {
    digest = Math.imul(digest ^ text.charCodeAt(i), 0x01000193) >>> 0;
  }
  return digest.toString(16);
}

/**
 * The number fields of the figures run, in the order they are typed into: the limits, the
 * target Cpk, the first row's nominal and tolerance, the second row's nominal, and the third
 * (a fit row) row's hole and shaft nominals. Each says where it is and reads and empties its
 * stored value.
 */
interface FigureField {
  readonly name: string;
  readonly where: () => string;
  readonly spec?: keyof Specification;
  readonly row?: { readonly index: number; readonly field: keyof ChainRow };
}
const figureFields: readonly FigureField[] = [
  { name: "lsl", where: () => centre(labelledInput("objective.lowerLimit")), spec: "lowerLimit" },
  { name: "usl", where: () => centre(labelledInput("objective.upperLimit")), spec: "upperLimit" },
  { name: "cpk", where: () => centre(labelledInput("workspace.targetCpk")), spec: "targetCpk" },
  {
    name: "n1",
    where: () => centreOf(0, "chain.nominalDimension"),
    row: { index: 0, field: "nominalDim" },
  },
  {
    name: "t1",
    where: () => centreOf(0, "chain.dimensionTolerance"),
    row: { index: 0, field: "dimTolerance" },
  },
  {
    name: "n2",
    where: () => centreOf(1, "chain.nominalDimension"),
    row: { index: 1, field: "nominalDim" },
  },
  {
    name: "hole",
    where: () => centreOf(2, "chain.holeNominal"),
    row: { index: 2, field: "holeNominal" },
  },
  {
    name: "shaft",
    where: () => centreOf(2, "chain.shaftNominal"),
    row: { index: 2, field: "shaftNominal" },
  },
];

/**
 * "e2e-figures rows=… <name>=x,y=<value> … d1=x,y rest=… report=…": each figure field's centre
 * and stored value ("NA" for an open limit, "null" for an empty field), the centre of the first
 * row's description, and a digest of everything else the chain holds (rows and specification
 * without the figure fields), which the run must leave unchanged.
 */
function figuresLine(): string {
  reports += 1;
  const { chainRows, specification } = appStore.getState();
  const spec: Record<string, unknown> = { ...specification };
  const rows: Record<string, unknown>[] = chainRows.map((row) => ({ ...row }));
  const fields = figureFields.map((field) => {
    let value: unknown;
    if (field.spec) {
      value = spec[field.spec];
      delete spec[field.spec];
    } else if (field.row) {
      value = rows[field.row.index]?.[field.row.field];
      delete rows[field.row.index]?.[field.row.field];
    }
    return `${field.name}=${field.where()}=${String(value)}`;
  });
  return [
    "e2e-figures",
    `rows=${chainRows.length}`,
    ...fields,
    `d1=${centreOf(0, "chain.tableDescription")}`,
    `rest=${digestOf(JSON.stringify({ spec, rows }))}`,
    `report=${reports}`,
  ].join(" ");
}

/** Empties every figure field (an open limit is "NA"), so that what is typed is all it holds. */
function emptyFigureFields(): void {
  appActions.setSpecification({ lowerLimit: "NA", upperLimit: "NA", targetCpk: null });
  for (const field of figureFields) {
    const row = field.row && appStore.getState().chainRows[field.row.index];
    if (field.row && row) appActions.updateChainRow(row.id, { [field.row.field]: null });
  }
}

/** The centre of `word` in the text of an input, in window pixels, as the input draws it. */
function wordCentre(input: HTMLInputElement | null | undefined, word: string): string {
  const at = input ? input.value.indexOf(word) : -1;
  if (!input || at < 0) return "none";
  const style = getComputedStyle(input);
  const context = document.createElement("canvas").getContext("2d");
  if (!context) return "none";
  context.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const width = (text: string) => context.measureText(text).width;
  const box = input.getBoundingClientRect();
  const scale = window.devicePixelRatio || 1;
  const x =
    box.left +
    parseFloat(style.borderLeftWidth) +
    parseFloat(style.paddingLeft) -
    input.scrollLeft +
    width(input.value.slice(0, at)) +
    width(word) / 2;
  return `${Math.round(x * scale)},${Math.round((box.top + box.height / 2) * scale)}`;
}

const wordText = "Part A to base B edge";

/**
 * "e2e-word word=x,y part=x,y,w,h usl=x,y report=…": the centre of the word "base" in the first
 * row's description, the box of the first row's part field, the centre of the upper limit and the
 * number of this report.
 */
function wordLine(): string {
  reports += 1;
  return [
    "e2e-word",
    `word=${wordCentre(inputOf(0, "chain.tableDescription"), "base")}`,
    `part=${windowBox(inputOf(0, "chain.tablePart"))}`,
    `usl=${centre(labelledInput("objective.upperLimit"))}`,
    `report=${reports}`,
  ].join(" ");
}

/**
 * The centre of the chain table's empty area below its rows, in window pixels; where the rows
 * fill the table's panel, of the empty part of the bar over the table, left of its add-row
 * button. "none" when neither is found.
 */
function emptyTableArea(): string {
  const table = document.querySelector("[data-slot=chain-table]");
  const viewport = table?.closest("[data-slot=scroll-area-viewport]");
  if (!table || !viewport) return "none";
  const scale = window.devicePixelRatio || 1;
  const at = (x: number, y: number) => `${Math.round(x * scale)},${Math.round(y * scale)}`;
  const rows = table.getBoundingClientRect();
  const area = viewport.getBoundingClientRect();
  if (area.bottom - rows.bottom >= 16) {
    return at(rows.left + rows.width / 2, (rows.bottom + area.bottom) / 2);
  }
  const addRow = translate(appStore.getState().locale, "workspace.addRow");
  const button = Array.from(document.querySelectorAll("button")).find(
    (element) => element.textContent?.trim() === addRow,
  );
  const bar = button?.parentElement?.getBoundingClientRect();
  if (!button || !bar) return "none";
  const left = button.getBoundingClientRect().left;
  return left - bar.left < 32 ? "none" : at((bar.left + left) / 2, bar.top + bar.height / 2);
}

/**
 * "e2e-tabs rows=… part=x,y,w,h empty=x,y part1=… desc1=… chain=… report=…": the box of the
 * first row's part field, the centre of the table's empty area, the first row's part code and
 * description as stored, and a digest of everything the chain holds (rows and specification).
 */
function tabsLine(): string {
  reports += 1;
  const { chainRows, specification } = appStore.getState();
  return [
    "e2e-tabs",
    `rows=${chainRows.length}`,
    `part=${windowBox(inputOf(0, "chain.tablePart"))}`,
    `empty=${emptyTableArea()}`,
    `part1=${word(chainRows[0]?.partCode ?? "")}`,
    `desc1=${word(chainRows[0]?.description ?? "")}`,
    `chain=${digestOf(JSON.stringify({ specification, chainRows }))}`,
    `report=${reports}`,
  ].join(" ");
}

/** Resolves once a chain of `count` rows just loaded is drawn. */
async function drawn(count: number): Promise<void> {
  const deadline = Date.now() + 120_000;
  // A long chain draws only its visible rows: the first ones are there once it is drawn.
  while (
    appStore.getState().chainRows.length !== count ||
    document.querySelectorAll("[data-slot=chain-row]").length < 3
  ) {
    if (Date.now() > deadline) throw new Error("the chain was not drawn");
    await new Promise((done) => requestAnimationFrame(done));
  }
}

async function loaded(count: number): Promise<void> {
  loadChainOf(count);
  await drawn(count);
  await setWindowTitle(typingLine());
}

/** What each keydown costs the page on top of its own work, in milliseconds (Ctrl+Alt+1). */
let slowKeys = 0;
window.addEventListener(
  "keydown",
  () => {
    const until = performance.now() + slowKeys;
    while (performance.now() < until) {
      // Busy, as a page working on the key would be: WebKit sends no further key meanwhile.
    }
  },
  { capture: true },
);

listenForKeySteps(
  { ctrl: true, alt: true },
  {
    Digit1: () => {
      slowKeys = slowKeys === 0 ? 150 : 0;
      return setWindowTitle(`e2e-slow keys=${slowKeys}`);
    },
    KeyM: () => loaded(300),
    KeyX: () => loaded(3_000),
    KeyQ: () => setWindowTitle(typingLine()),
    KeyI: () => setWindowTitle(figuresLine()),
    KeyV: async () => {
      const first = appStore.getState().chainRows[0];
      if (first) appActions.updateChainRow(first.id, { description: wordText });
      await new Promise((done) => requestAnimationFrame(done));
      await setWindowTitle(wordLine());
    },
    KeyY: () => setWindowTitle(tabsLine()),
    KeyZ: async () => {
      const count = appStore.getState().chainRows.length;
      loadChainOf(count);
      const first = appStore.getState().chainRows[0];
      if (first) appActions.updateChainRow(first.id, { description: wordText });
      await drawn(count);
      // The report comes once the first row's new description is drawn.
      await new Promise((done) => requestAnimationFrame(done));
      await setWindowTitle(tabsLine());
    },
    KeyU: async () => {
      emptyFigureFields();
      // The report comes once the emptied fields are drawn.
      await new Promise((done) => requestAnimationFrame(done));
      await setWindowTitle(figuresLine());
    },
  },
  (error) => setWindowTitle(`e2e-typing-error ${String(error)}`),
);
