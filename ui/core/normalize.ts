// The restore rules: the normalisers that turn a record loaded from a project file or from
// local storage (any JSON value) into a complete record of the current form, the reading of
// numbers and limits written as text, and the working copy of a chain. Everything here is a
// pure function on plain, immutable data.

import {
  defaultChainHeader,
  defaultTargetCpk,
  gasketSpecLimits,
  newId,
  type Chain,
  type ChainHeader,
  type ChainRow,
  type ItemType,
  type ObjectiveType,
  type ShaftHoleAlign,
  type SpecLimit,
  type Specification,
  type WorkingCopy,
} from "./records";

/** A source record as read from a file or local storage: any JSON value. */
type Source = Readonly<Record<string, unknown>>;

const emptySource: Source = Object.freeze({});

/** A JSON object: a value that is neither null nor a list. */
export function isRecord(value: unknown): value is Source {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** A record field, or an empty record when it is missing or not a record. */
function recordOf(value: unknown): Source {
  return isRecord(value) ? value : emptySource;
}

/** A loaded text, or the default when it is missing or not a text. */
function textOr(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : fallback;
}

/** Only finite numbers count as numbers; anything else in a numeric field is missing. */
function isPresentNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** A loaded number, or the default when it is missing or not a finite number. */
function numberOr<T extends number | null>(value: unknown, fallback: T): number | T {
  return isPresentNumber(value) ? value : fallback;
}

/** A loaded id, or a new one when it is missing or not a text. */
function idOf(value: unknown): string {
  return typeof value === "string" ? value : newId();
}

/**
 * A loaded id that is unique among those taken, else a new one; records it as taken.
 * Two records sharing an id would be edited, replaced and removed together.
 */
function uniqueId(value: unknown, takenIds: Set<string>): string {
  let id = idOf(value);
  if (takenIds.has(id)) id = newId();
  takenIds.add(id);
  return id;
}

/** The invalid-project error: the same text in both interface languages. */
export const invalidProjectMessage = "无效的项目文件格式";

const decimalText = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
const prefixedText = /^0(?:[xX][0-9a-fA-F]+|[oO][0-7]+|[bB][01]+)$/;

/**
 * Reads a number written in decimal notation (optional sign, fraction, exponent)
 * or as an unsigned 0x / 0o / 0b whole number. Surrounding blanks are ignored;
 * anything else, and a result that is not finite, gives null.
 */
export function parseNumberText(text: string): number | null {
  const trimmed = text.trim();
  if (!decimalText.test(trimmed) && !prefixedText.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

export function normalizeLimit(value: unknown): SpecLimit {
  if (typeof value === "number") return Number.isFinite(value) ? value : "NA";
  if (typeof value === "string") {
    const trimmed = value.trim();
    if (trimmed === "" || trimmed === "NA") return "NA";
    return parseNumberText(trimmed) ?? "NA";
  }
  return "NA";
}

export function normalizeChainHeader(header?: unknown): ChainHeader {
  const source = recordOf(header);
  const defaults = defaultChainHeader();
  const field = (key: keyof ChainHeader) => textOr(source[key], defaults[key]);
  let notes = field("notes");
  if (notes === "") {
    notes = [source.requirementDescription, source.referencedDocuments]
      .map((part) => textOr(part, "").trim())
      .filter((part) => part !== "")
      .join("\n\n");
  }
  return {
    projectName: field("projectName"),
    responsibleDesigners: field("responsibleDesigners"),
    date: field("date"),
    calculatedInterface: field("calculatedInterface"),
    axis: field("axis"),
    interfaceId: field("interfaceId"),
    documentCode: field("documentCode"),
    version: field("version"),
    notes,
  };
}

const alignments: readonly ShaftHoleAlign[] = ["center", "left", "right"];

export function normalizeChainRow(row: unknown): ChainRow {
  return normalizeRowAt(row, null);
}

/**
 * The row normaliser, with the number a row without one takes and, when given, the
 * ids already taken in its chain (a repeated id is replaced by a new one).
 */
function normalizeRowAt(row: unknown, position: number | null, takenIds?: Set<string>): ChainRow {
  const source = recordOf(row);
  const itemType: ItemType = source.itemType === "shaft-hole" ? "shaft-hole" : "linear";
  // Older files kept one combined fit tolerance; it becomes the hole's half band.
  const combined = isPresentNumber(source.holeShaftTolerance)
    ? source.holeShaftTolerance
    : isPresentNumber(source.fitTolerance)
      ? source.fitTolerance
      : null;
  const cp = numberOr(source.cp, null);
  const normalized: ChainRow = {
    id: takenIds === undefined ? idOf(source.id) : uniqueId(source.id, takenIds),
    itemType,
    no: numberOr(source.no, position),
    partCode: textOr(source.partCode, ""),
    description: textOr(source.description, ""),
    shaftPartCode: textOr(source.shaftPartCode, ""),
    shaftDescription: textOr(source.shaftDescription, ""),
    nominalDim: numberOr(source.nominalDim, null),
    dimTolerance: numberOr(source.dimTolerance, null),
    direction: numberOr(source.direction, 1),
    cp: cp ?? 1,
    holeNominal: numberOr(source.holeNominal, null),
    holeTolerance: numberOr(
      source.holeTolerance,
      combined === null ? null : Math.abs(combined) / 2,
    ),
    holeCp: numberOr(source.holeCp, cp ?? 1),
    shaftNominal: numberOr(source.shaftNominal, null),
    shaftTolerance: numberOr(source.shaftTolerance, combined === null ? null : 0),
    shaftCp: numberOr(source.shaftCp, cp ?? 1),
  };
  if (itemType === "linear") return normalized;
  // The two fit keys are added to the fresh record rather than spread into a copy:
  // copies made by spreading each get a shape of their own, which makes every later
  // read of a row (the analysis on each keystroke) several times slower.
  return Object.assign(normalized, {
    shaftHoleAlign: alignments.includes(source.shaftHoleAlign as ShaftHoleAlign)
      ? (source.shaftHoleAlign as ShaftHoleAlign)
      : "right",
    shaftHoleOrder: source.shaftHoleOrder === "shaft-first" ? "shaft-first" : "hole-first",
  } as const);
}

/** A limit as loaded: missing or of another type takes the default; texts and numbers are read. */
function loadedLimit(value: unknown, fallback: number): SpecLimit {
  return typeof value === "number" || typeof value === "string" ? normalizeLimit(value) : fallback;
}

function normalizeSpecification(specification: unknown): Specification {
  const source = recordOf(specification);
  const objectiveType: ObjectiveType =
    source.objectiveType === "gasket-compression" ? "gasket-compression" : "limits";
  const gasketNominalGap = numberOr(source.gasketNominalGap, null);
  const gasketTolerance = numberOr(source.gasketTolerance, null);
  const gasketMinCompressionPct = numberOr(source.gasketMinCompressionPct, null);
  const gasketMaxCompressionPct = numberOr(source.gasketMaxCompressionPct, null);
  let lowerLimit = loadedLimit(source.lowerLimit, -1);
  let upperLimit = loadedLimit(source.upperLimit, 1);
  if (objectiveType === "gasket-compression") {
    const derived = gasketSpecLimits(
      gasketNominalGap,
      gasketMinCompressionPct,
      gasketMaxCompressionPct,
      gasketTolerance,
    );
    lowerLimit = derived.lower;
    upperLimit = derived.upper;
  }
  return {
    lowerLimit,
    upperLimit,
    gasketNominalGap,
    gasketTolerance,
    stackUpVariation: numberOr(source.stackUpVariation, null),
    gasketMinCompressionPct,
    gasketMaxCompressionPct,
    targetCpk: numberOr(source.targetCpk, defaultTargetCpk),
    objectiveType,
  };
}

/**
 * A complete chain of the current form from a loaded chain record. Fails with the
 * invalid-project error on a null chain or row entry and on a `chainRows` that is
 * present but not a list.
 */
export function normalizeChain(chain: unknown): Chain {
  if (chain === null || chain === undefined) throw new Error(invalidProjectMessage);
  const source = recordOf(chain);
  const rows = source.chainRows ?? [];
  if (!Array.isArray(rows)) throw new Error(invalidProjectMessage);
  const rowIds = new Set<string>();
  const chainRows = rows.map((row: unknown, index): ChainRow => {
    if (row === null || row === undefined) throw new Error(invalidProjectMessage);
    return normalizeRowAt(row, index + 1, rowIds);
  });
  return {
    id: idOf(source.id),
    header: normalizeChainHeader(source.header),
    specification: normalizeSpecification(source.specification),
    chainRows,
  };
}

/**
 * Every chain of a loaded list through `normalizeChain`, in order; a chain whose id
 * an earlier chain already has gets a new id, so that editing one never overwrites
 * the other.
 */
export function normalizeChains(chains: readonly unknown[]): Chain[] {
  const chainIds = new Set<string>();
  return chains.map((entry) => {
    const chain = normalizeChain(entry);
    if (!chainIds.has(chain.id)) {
      chainIds.add(chain.id);
      return chain;
    }
    const id = uniqueId(chain.id, chainIds);
    return {
      id,
      header: chain.header,
      specification: chain.specification,
      chainRows: chain.chainRows,
    };
  });
}

export function workingCopyOf(chain: Chain): WorkingCopy {
  return {
    header: chain.header,
    specification: chain.specification,
    chainRows: (chain.chainRows ?? []).map(normalizeChainRow),
  };
}
