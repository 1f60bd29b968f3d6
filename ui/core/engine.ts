// Tolerance stack-up analysis of one chain: nominal result, worst case,
// root-sum-square standard deviation, Cp/Cpk, verdict, gasket compression and
// per-row metrics. Pure double-precision arithmetic; rounding is left to display.

import {
  defaultTargetCpk,
  type ChainRow,
  type ShaftHoleAlign,
  type ShaftHoleOrder,
  type SpecLimit,
  type Specification,
} from "./records";

export { defaultTargetCpk };
/** Weight of a fit row's nominal offset and of its hole and shaft tolerances. */
export const fitSensitivity = 0.5;
/** Process capability assigned to the clearance of a floating (centred) fit. */
export const floatFitCp = 0.58;

export type AnalysisOutcome = "OK" | "NOT OK" | "NA";
/** A computed index or percentage, or "NA" when it cannot be computed. */
export type MaybeNumber = number | "NA";

export interface RowMetrics {
  readonly variance: number;
  readonly stdDeviation: number;
}

export interface Analysis {
  /** WC: sum of the rows' worst-case contributions. */
  readonly worstCaseTolerance: number;
  /** σ: one standard deviation of the result (not three). */
  readonly rssTolerance: number;
  /** Same value as `rssTolerance`. */
  readonly sigmaTotal: number;
  /** μ: the nominal result. */
  readonly nominalGap: number;
  /** Same value as `nominalGap`. */
  readonly mean: number;
  readonly cp: MaybeNumber;
  readonly cpk: MaybeNumber;
  /** The target actually used: the specification's, or the default. */
  readonly targetCpk: number;
  readonly analysisOutcome: AnalysisOutcome;
  /**
   * Per row id (`analysis.rowMetrics.get(row.id)`); of two rows with the same id the
   * later one stands. A Map rather than a keyed object: building an object keyed by
   * thousands of random ids on every keystroke costs as much as the whole edit.
   */
  readonly rowMetrics: ReadonlyMap<string, RowMetrics>;
  readonly gasketCompressionMinPct: MaybeNumber;
  readonly gasketCompressionMidPct: MaybeNumber;
  readonly gasketCompressionMaxPct: MaybeNumber;
}

/** Anything with a specification and rows: a chain or a working copy. */
export interface AnalysisInput {
  readonly specification: Specification;
  readonly chainRows: readonly ChainRow[];
}

export interface GasketCompression {
  readonly gasketCompressionMinPct: MaybeNumber;
  readonly gasketCompressionMidPct: MaybeNumber;
  readonly gasketCompressionMaxPct: MaybeNumber;
}

const abs = (value: number | null): number => Math.abs(value ?? 0);

function isFitRow(row: ChainRow): boolean {
  return row.itemType === "shaft-hole";
}

/** A fit row counts only when both its nominals are set. */
export function isCompleteFit(row: ChainRow): boolean {
  return isFitRow(row) && row.holeNominal !== null && row.shaftNominal !== null;
}

function isCountedLinear(row: ChainRow): boolean {
  return !isFitRow(row) && row.nominalDim !== null;
}

/** Position of the shaft in the hole; a row without one sits to the right. */
export function rowAlignment(row: Pick<ChainRow, "shaftHoleAlign">): ShaftHoleAlign {
  return row.shaftHoleAlign ?? "right";
}

/** Which line of a fit row is shown first (display only). */
export function rowOrder(row: Pick<ChainRow, "shaftHoleOrder">): ShaftHoleOrder {
  return row.shaftHoleOrder === "shaft-first" ? "shaft-first" : "hole-first";
}

/** +1 for fit rows; for linear rows the sign of `direction` (0 counts as +1). */
export function rowSign(row: ChainRow): 1 | -1 {
  if (isFitRow(row)) return 1;
  return (row.direction ?? 1) >= 0 ? 1 : -1;
}

/** Nominal contribution of a fit row; its sign comes from the alignment only. */
export function fitNominalOffset(row: ChainRow): number {
  const hole = row.holeNominal;
  const shaft = row.shaftNominal;
  if (hole === null || shaft === null) return 0;
  switch (rowAlignment(row)) {
    case "left":
      return fitSensitivity * (hole - shaft);
    case "right":
      return fitSensitivity * (shaft - hole);
    default:
      return 0;
  }
}

/** Diametral clearance of a fit row, never negative. */
export function fitClearance(row: ChainRow): number {
  if (row.holeNominal === null || row.shaftNominal === null) return 0;
  const clearance = row.holeNominal - row.shaftNominal;
  return clearance > 0 ? clearance : 0;
}

/**
 * A linear row counts its tolerance; a complete fit row half of its hole and shaft
 * tolerances, and a shaft floating in the centre also half of the clearance, since it
 * can sit anywhere within it (the same float its σ carries).
 */
export function worstCaseContribution(row: ChainRow): number {
  if (isCountedLinear(row)) return abs(row.dimTolerance);
  if (!isCompleteFit(row)) return 0;
  const tolerances = fitSensitivity * (abs(row.holeTolerance) + abs(row.shaftTolerance));
  return rowAlignment(row) === "center"
    ? tolerances + fitSensitivity * fitClearance(row)
    : tolerances;
}

/** Standard deviation added by a shaft floating in the centre of its hole. */
export function floatSigma(row: ChainRow): number {
  if (rowAlignment(row) !== "center") return 0;
  const clearance = fitClearance(row);
  return clearance === 0 ? 0 : clearance / (6 * floatFitCp);
}

/** Standard deviation of a symmetric tolerance at a process capability (null counts as 1). */
export function toleranceSigma(tolerance: number, cp: number | null): number {
  if (tolerance === 0) return 0;
  return tolerance / (3 * (cp ?? 1));
}

export function rowVariance(row: ChainRow): number {
  if (isFitRow(row)) {
    if (!isCompleteFit(row)) return 0;
    const hole = toleranceSigma(fitSensitivity * abs(row.holeTolerance), row.holeCp);
    const shaft = toleranceSigma(fitSensitivity * abs(row.shaftTolerance), row.shaftCp);
    const float = floatSigma(row);
    return hole * hole + shaft * shaft + float * float;
  }
  const sigma = toleranceSigma(worstCaseContribution(row), row.cp);
  return sigma * sigma;
}

export function computeWorstCaseTolerance(rows: readonly ChainRow[]): number {
  let total = 0;
  for (const row of rows) total += worstCaseContribution(row);
  return total;
}

export function computeSigmaTotal(rows: readonly ChainRow[]): number {
  let total = 0;
  for (const row of rows) total += rowVariance(row);
  return Math.sqrt(total);
}

export function computeNominalGap(rows: readonly ChainRow[]): number {
  let total = 0;
  for (const row of rows) {
    if (isCountedLinear(row)) total += rowSign(row) * (row.nominalDim as number);
    else if (isCompleteFit(row)) total += fitNominalOffset(row);
  }
  return total;
}

export function computeRowMetrics(rows: readonly ChainRow[]): ReadonlyMap<string, RowMetrics> {
  const metrics = new Map<string, RowMetrics>();
  for (const row of rows) {
    const variance = rowVariance(row);
    metrics.set(row.id, { variance, stdDeviation: Math.sqrt(variance) });
  }
  return metrics;
}

/** The specification's target when it is a finite number above 0, else the default. */
export function effectiveTargetCpk(targetCpk: number | null | undefined): number {
  return typeof targetCpk === "number" && Number.isFinite(targetCpk) && targetCpk > 0
    ? targetCpk
    : defaultTargetCpk;
}

const usableSigma = (sigma: number): boolean => Number.isFinite(sigma) && sigma > 0;

export function computeCp(lower: SpecLimit, upper: SpecLimit, sigma: number): MaybeNumber {
  if (lower === "NA" || upper === "NA" || !usableSigma(sigma)) return "NA";
  return (upper - lower) / (6 * sigma);
}

export function computeCpk(
  lower: SpecLimit,
  upper: SpecLimit,
  mean: number,
  sigma: number,
): MaybeNumber {
  if ((lower === "NA" && upper === "NA") || !usableSigma(sigma)) return "NA";
  const upperIndex = upper === "NA" ? Infinity : (upper - mean) / (3 * sigma);
  const lowerIndex = lower === "NA" ? Infinity : (mean - lower) / (3 * sigma);
  return Math.min(upperIndex, lowerIndex);
}

export function verdictFromCpk(cpk: MaybeNumber, targetCpk: number): AnalysisOutcome {
  if (cpk === "NA") return "NA";
  return cpk >= targetCpk ? "OK" : "NOT OK";
}

/**
 * Verdict when no Cpk can be computed (σ of 0 or infinite): the whole worst-case range
 * μ ± WC must lie within the limits (a tie passes); an open side never fails.
 */
export function fallbackVerdict(
  lower: SpecLimit,
  upper: SpecLimit,
  mean: number,
  worstCase: number,
): AnalysisOutcome {
  if (lower === "NA" && upper === "NA") return "NA";
  const aboveLower = lower === "NA" || mean - worstCase >= lower;
  const belowUpper = upper === "NA" || mean + worstCase <= upper;
  return aboveLower && belowUpper ? "OK" : "NOT OK";
}

/** Compression in percent of a gasket of nominal thickness N squeezed into a gap. */
export function compressionPct(gap: number, nominalThickness: number | null): MaybeNumber {
  if (nominalThickness === null || nominalThickness === 0) return "NA";
  return 100 - (gap / nominalThickness) * 100;
}

export function computeGasketCompression(
  specification: Specification,
  mean: number,
  worstCase: number,
): GasketCompression {
  if (specification.objectiveType !== "gasket-compression") {
    return {
      gasketCompressionMinPct: "NA",
      gasketCompressionMidPct: "NA",
      gasketCompressionMaxPct: "NA",
    };
  }
  const thickness = specification.gasketNominalGap;
  return {
    gasketCompressionMinPct: compressionPct(mean + worstCase, thickness),
    gasketCompressionMidPct: compressionPct(mean, thickness),
    gasketCompressionMaxPct: compressionPct(mean - worstCase, thickness),
  };
}

/**
 * The row fields the analysis never reads (the texts that name a part): an edit of only these
 * leaves the analysis as it was, and the store keeps it rather than work it out again.
 */
export const analysisBlindRowFields: ReadonlySet<string> = new Set([
  "partCode",
  "description",
  "shaftPartCode",
  "shaftDescription",
]);

/** What an analysis takes from the rows alone, whatever the specification. */
interface RowTotals {
  readonly worstCase: number;
  readonly sigma: number;
  readonly mean: number;
  readonly rowMetrics: ReadonlyMap<string, RowMetrics>;
}

/**
 * The rows' totals per rows list analysed. Lists and rows are replaced, never changed, so a list
 * analysed again (a key in the specification) gives the totals it gave: such a key costs nothing
 * per row on a long chain, and keeps the row metrics, so the views drawn from them stay as they
 * are.
 */
const rowTotalsOfList = new WeakMap<readonly ChainRow[], RowTotals>();

function rowTotals(rows: readonly ChainRow[]): RowTotals {
  let totals = rowTotalsOfList.get(rows);
  if (totals === undefined) {
    totals = {
      worstCase: computeWorstCaseTolerance(rows),
      sigma: computeSigmaTotal(rows),
      mean: computeNominalGap(rows),
      rowMetrics: computeRowMetrics(rows),
    };
    rowTotalsOfList.set(rows, totals);
  }
  return totals;
}

export function computeAnalysis(input: AnalysisInput): Analysis {
  const { lowerLimit, upperLimit } = input.specification;
  const { worstCase, sigma, mean, rowMetrics } = rowTotals(input.chainRows);
  const targetCpk = effectiveTargetCpk(input.specification.targetCpk);
  const cp = computeCp(lowerLimit, upperLimit, sigma);
  const cpk = computeCpk(lowerLimit, upperLimit, mean, sigma);
  const verdict = verdictFromCpk(cpk, targetCpk);
  return {
    worstCaseTolerance: worstCase,
    rssTolerance: sigma,
    sigmaTotal: sigma,
    nominalGap: mean,
    mean,
    cp,
    cpk,
    targetCpk,
    analysisOutcome:
      verdict === "NA" ? fallbackVerdict(lowerLimit, upperLimit, mean, worstCase) : verdict,
    rowMetrics,
    ...computeGasketCompression(input.specification, mean, worstCase),
  };
}
