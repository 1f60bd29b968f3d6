// Records of a tolerance project, their defaults and constructors, and the
// working-copy pair the store edits through (the rules that turn a loaded record
// into a complete one are in normalize.ts). Everything here is a pure function on
// plain, immutable data.

import { translate } from "./texts";

export type ItemType = "linear" | "shaft-hole";
export type ShaftHoleAlign = "center" | "left" | "right";
export type ShaftHoleOrder = "hole-first" | "shaft-first";
export type ObjectiveType = "limits" | "gasket-compression";
/** A specification limit: a number, or "NA" for an open side. */
export type SpecLimit = number | "NA";

export interface ChainHeader {
  readonly projectName: string;
  readonly responsibleDesigners: string;
  readonly date: string;
  readonly calculatedInterface: string;
  readonly axis: string;
  readonly interfaceId: string;
  readonly documentCode: string;
  readonly version: string;
  readonly notes: string;
}

export interface Specification {
  readonly lowerLimit: SpecLimit;
  readonly upperLimit: SpecLimit;
  readonly gasketNominalGap: number | null;
  readonly gasketTolerance: number | null;
  readonly stackUpVariation: number | null;
  readonly gasketMinCompressionPct: number | null;
  readonly gasketMaxCompressionPct: number | null;
  readonly objectiveType: ObjectiveType;
  readonly targetCpk: number | null;
}

export interface ChainRow {
  readonly id: string;
  readonly itemType: ItemType;
  readonly no: number | null;
  readonly partCode: string;
  readonly description: string;
  readonly shaftPartCode: string;
  readonly shaftDescription: string;
  readonly nominalDim: number | null;
  readonly dimTolerance: number | null;
  readonly direction: number;
  readonly cp: number | null;
  readonly holeNominal: number | null;
  readonly holeTolerance: number | null;
  readonly holeCp: number | null;
  readonly shaftNominal: number | null;
  readonly shaftTolerance: number | null;
  readonly shaftCp: number | null;
  /** Fit rows only; absent on linear rows. */
  readonly shaftHoleAlign?: ShaftHoleAlign;
  /** Fit rows only; absent on linear rows. */
  readonly shaftHoleOrder?: ShaftHoleOrder;
}

export interface Chain {
  readonly id: string;
  readonly header: ChainHeader;
  readonly specification: Specification;
  readonly chainRows: readonly ChainRow[];
}

export interface Project {
  readonly version: number;
  readonly projectName: string;
  readonly createdAt: string;
  readonly updatedAt: string;
  readonly chains: readonly Chain[];
}

/** The editable part of the active chain, as the store holds it. */
export interface WorkingCopy {
  readonly header: ChainHeader;
  readonly specification: Specification;
  readonly chainRows: readonly ChainRow[];
}

export interface GasketLimits {
  readonly lower: SpecLimit;
  readonly upper: SpecLimit;
}

/** The version every written project file carries. */
export const projectFileVersion = 6;

/** Target Cpk used when the specification gives none that is usable. */
export const defaultTargetCpk = 1.5;

/** The current time as an ISO 8601 text in UTC. */
export function nowIso(): string {
  return new Date().toISOString();
}

/** A fresh version-4 UUID from the platform's cryptographic random source. */
export function newId(): string {
  return crypto.randomUUID();
}

export function defaultChainHeader(interfaceId = "1"): ChainHeader {
  return {
    projectName: "",
    responsibleDesigners: "",
    date: nowIso().slice(0, 10),
    calculatedInterface: "",
    axis: "Z",
    interfaceId,
    documentCode: "",
    version: "1.0",
    notes: "",
  };
}

export const defaultSpecification: Specification = Object.freeze({
  lowerLimit: -1,
  upperLimit: 1,
  gasketNominalGap: null,
  gasketTolerance: null,
  stackUpVariation: null,
  gasketMinCompressionPct: null,
  gasketMaxCompressionPct: null,
  objectiveType: "limits",
  targetCpk: defaultTargetCpk,
});

export function seedChainRows(locale = "en-US"): ChainRow[] {
  const text = (key: string) => translate(locale, key);
  const unset = { holeNominal: null, holeTolerance: null, holeCp: 1 } as const;
  const unsetShaft = { shaftNominal: null, shaftTolerance: null, shaftCp: 1 } as const;
  return [
    {
      id: newId(),
      itemType: "linear",
      no: 1,
      partCode: "A",
      description: text("seed.row.1.description"),
      shaftPartCode: "",
      shaftDescription: "",
      nominalDim: 8,
      dimTolerance: 0.2,
      direction: 1,
      cp: 1,
      ...unset,
      ...unsetShaft,
    },
    {
      id: newId(),
      itemType: "linear",
      no: 2,
      partCode: "B",
      description: text("seed.row.2.description"),
      shaftPartCode: "",
      shaftDescription: "",
      nominalDim: 8.3,
      dimTolerance: 0.05,
      direction: -1,
      cp: 1,
      ...unset,
      ...unsetShaft,
    },
    {
      id: newId(),
      itemType: "shaft-hole",
      no: 3,
      partCode: "D",
      description: text("seed.row.3.holeDescription"),
      shaftPartCode: "d",
      shaftDescription: text("seed.row.3.shaftDescription"),
      nominalDim: null,
      dimTolerance: null,
      direction: 1,
      cp: 1,
      holeNominal: 3.4,
      holeTolerance: 0.05,
      holeCp: 1,
      shaftNominal: 3,
      shaftTolerance: 0.05,
      shaftCp: 1,
      shaftHoleAlign: "center",
      shaftHoleOrder: "hole-first",
    },
  ];
}

/**
 * Limits derived from a gasket, held by every gasket within its tolerance: at a given gap the
 * thinnest gasket is compressed the least, so it must still reach the minimum compression at
 * the largest gap, and the thickest is compressed the most, so it must stay within the maximum
 * at the smallest gap. A tolerance too wide for the compression range gives a lower limit above
 * the upper one: no gap holds every gasket, and the verdict against such limits is never OK.
 */
export function gasketSpecLimits(
  thickness: number | null,
  minCompressionPct: number | null,
  maxCompressionPct: number | null,
  tolerance: number | null,
): GasketLimits {
  if (thickness === null) return { lower: "NA", upper: "NA" };
  const t = tolerance ?? 0;
  return {
    lower: maxCompressionPct === null ? "NA" : (thickness + t) * (1 - maxCompressionPct / 100),
    upper: minCompressionPct === null ? "NA" : (thickness - t) * (1 - minCompressionPct / 100),
  };
}

export function createChain(interfaceId: string, seeded = false, locale = "en-US"): Chain {
  return {
    id: newId(),
    header: defaultChainHeader(interfaceId),
    specification: { ...defaultSpecification },
    chainRows: seeded ? seedChainRows(locale) : [],
  };
}

/** A project name as shown and given to new projects: trimmed, the untitled name when blank. */
export function shownProjectName(name: string, locale = "en-US"): string {
  const trimmed = name.trim();
  return trimmed === "" ? translate(locale, "common.unnamedProject") : trimmed;
}

export function createProject(name: string, seeded = true, locale = "en-US"): Project {
  const now = nowIso();
  return {
    version: projectFileVersion,
    projectName: shownProjectName(name, locale),
    createdAt: now,
    updatedAt: now,
    chains: [createChain("1", seeded, locale)],
  };
}

/** The chain's display label in the explorer, the project summary and the reports. */
export function chainLabel(chain: Pick<Chain, "header">, locale = "en-US"): string {
  const id = chain.header.interfaceId === "" ? "?" : chain.header.interfaceId;
  const description = chain.header.calculatedInterface.trim();
  if (locale === "en-US") return description === "" ? `ID ${id}` : `ID ${id} - ${description}`;
  return description === "" ? `编号 ${id}` : `编号 ${id} — ${description}`;
}

/**
 * Writes a working copy back into the project: into the chain with the given id,
 * or the first chain when none has it. A project without chains stays as it is.
 */
export function commitWorkingCopy(
  project: Project,
  chainId: string,
  workingCopy: WorkingCopy,
): Project {
  const target = project.chains.find((chain) => chain.id === chainId) ?? project.chains[0];
  if (target === undefined) return project;
  return {
    ...project,
    updatedAt: nowIso(),
    chains: project.chains.map((chain) =>
      chain.id === target.id
        ? {
            ...chain,
            header: workingCopy.header,
            specification: workingCopy.specification,
            chainRows: workingCopy.chainRows,
          }
        : chain,
    ),
  };
}
