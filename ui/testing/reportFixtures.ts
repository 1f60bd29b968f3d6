/**
 * Fixed projects for the summary and report tests: three chains whose verdicts are OK, NOT OK
 * and NA, with fixed ids and dates so that every run builds the same documents.
 */
import {
  defaultChainHeader,
  defaultSpecification,
  normalizeChain,
  seedChainRows,
  type Chain,
  type ChainRow,
  type Project,
} from "../core/records";

const fixedDate = "2026-03-14";

function fixedRows(prefix: string, locale: string): ChainRow[] {
  return seedChainRows(locale).map((row, index) => ({ ...row, id: `${prefix}-row-${index + 1}` }));
}

/** The seed rows against ±1: verdict OK (Cpk 1.74). */
export function okChain(locale = "en-US"): Chain {
  return normalizeChain({
    id: "chain-ok",
    header: {
      ...defaultChainHeader("1"),
      date: fixedDate,
      calculatedInterface: locale === "zh-CN" ? "壳体间隙" : "Housing gap",
      responsibleDesigners: "Li Wei",
      documentCode: "DRW-0042",
      notes: locale === "zh-CN" ? "按装配顺序测量。" : "Measured in assembly order.",
    },
    specification: { ...defaultSpecification },
    chainRows: fixedRows("ok", locale),
  });
}

/** The seed rows against a narrow window: verdict NOT OK (Cpk 0.50). */
export function nokChain(locale = "en-US"): Chain {
  return normalizeChain({
    id: "chain-nok",
    header: {
      ...defaultChainHeader("2"),
      date: fixedDate,
      calculatedInterface: locale === "zh-CN" ? "盖板间隙" : "Cover gap",
      axis: "X",
    },
    specification: { ...defaultSpecification, lowerLimit: -0.5, upperLimit: 0 },
    chainRows: fixedRows("nok", locale),
  });
}

/** No rows and both limits open: verdict NA, nothing to draw. */
export function naChain(): Chain {
  return normalizeChain({
    id: "chain-na",
    header: { ...defaultChainHeader("3"), date: fixedDate, calculatedInterface: "   ", axis: "" },
    specification: { ...defaultSpecification, lowerLimit: "NA", upperLimit: "NA" },
    chainRows: [],
  });
}

/** A project of the three chains, in the order OK, NOT OK, NA. */
export function threeChainProject(locale = "en-US", projectName = "Bracket"): Project {
  return {
    version: 6,
    projectName,
    createdAt: "2026-03-14T08:00:00.000Z",
    updatedAt: "2026-03-14T08:00:00.000Z",
    chains: [okChain(locale), nokChain(locale), naChain()],
  };
}

/** A project whose one chain holds `count` rows, the seed rows over and over. */
export function longChainProject(count: number): Project {
  const seed = fixedRows("long", "en-US");
  const rows = Array.from({ length: count }, (_, index) => ({
    ...seed[index % seed.length],
    id: `long-row-${index + 1}`,
    no: index + 1,
  }));
  return { ...threeChainProject(), chains: [{ ...okChain(), chainRows: rows }] };
}
