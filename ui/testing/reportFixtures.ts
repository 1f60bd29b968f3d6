/**
 * Fixed projects for the summary and report tests: three chains whose verdicts are OK, NOT OK
 * and NA, with fixed ids and dates so that every run builds the same documents.
 */
import {
  defaultChainHeader,
  defaultSpecification,
  seedChainRows,
  type Chain,
  type ChainRow,
  type Project,
} from "../core/records";
import { computeAnalysis } from "../core/engine";
import { normalizeChain, workingCopyOf } from "../core/normalize";
import type { ChainReportInput } from "../reports/chainReport";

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

/** The seed rows with their fit row in one alignment and order. */
function fitRows(prefix: string, align: "center" | "left" | "right", shaftFirst: boolean) {
  return fixedRows(prefix, "en-US").map((row) =>
    row.itemType === "shaft-hole"
      ? { ...row, shaftHoleAlign: align, shaftHoleOrder: shaftFirst ? "shaft-first" : "hole-first" }
      : row,
  ) as ChainRow[];
}

/**
 * The chains of the layout matrix, each one a case that has gone wrong on paper before: gasket
 * mode, fits in every alignment and order, a failing chain, an empty one, very long texts and
 * extreme numbers.
 */
export function layoutMatrixProject(locale = "en-US"): Project {
  const chinese = locale === "zh-CN";
  const longText = chinese
    ? "左侧轴承座到端盖法兰的装配间隙，按装配顺序逐项测量并记录所有尺寸与公差"
    : "Bearing seat to cover flange gap (left side), measured in assembly order with every shim";
  const base = okChain(locale);
  const gasket: Chain = normalizeChain({
    ...base,
    id: "chain-gasket",
    header: {
      ...base.header,
      interfaceId: "G1",
      calculatedInterface: chinese ? "密封垫压缩" : "Gasket seal",
    },
    specification: {
      ...defaultSpecification,
      objectiveType: "gasket-compression",
      gasketNominalGap: 2,
      gasketTolerance: 0.1,
      gasketMinCompressionPct: 15,
      gasketMaxCompressionPct: 35,
      lowerLimit: 0.3,
      upperLimit: 0.7,
    },
  });
  const fits = (["center", "left", "right"] as const).flatMap((align, index) =>
    [false, true].map((shaftFirst) =>
      normalizeChain({
        ...base,
        id: `chain-fit-${align}-${shaftFirst ? "shaft" : "hole"}`,
        header: { ...base.header, interfaceId: `F${index * 2 + (shaftFirst ? 2 : 1)}` },
        chainRows: fitRows(`fit-${align}-${shaftFirst}`, align, shaftFirst),
      }),
    ),
  );
  const long: Chain = normalizeChain({
    ...base,
    id: "chain-long-texts",
    header: {
      ...base.header,
      interfaceId: "GH-200-REV-C-LEFT",
      calculatedInterface: longText,
      documentCode: "DRW-GH-200-0042-REV-C",
      responsibleDesigners: chinese ? "李伟、王芳、张强" : "Li Wei, Anna Schmidt-Hoffmann",
      notes: `${longText} ${longText}`,
    },
    chainRows: fixedRows("long-texts", locale).map((row) => ({
      ...row,
      partCode: "PART-GH200-HOUSING",
      description: longText,
    })),
  });
  const extreme: Chain = normalizeChain({
    ...base,
    id: "chain-extreme",
    // One word too wide for the summary's chain column at the body size.
    header: { ...base.header, interfaceId: "X9-GH200-FLANGE-SEAT-L" },
    specification: { ...defaultSpecification, lowerLimit: -99999.9999, upperLimit: 99999.9999 },
    chainRows: fixedRows("extreme", locale).map((row, index) =>
      row.itemType === "shaft-hole"
        ? { ...row, holeNominal: 12345.6789, shaftNominal: 12345.6, holeTolerance: 1234.5678 }
        : { ...row, nominalDim: index === 0 ? 12345.6789 : -98765.4321, dimTolerance: 1234.5678 },
    ),
  });
  return {
    ...threeChainProject(locale, "Gearbox housing GH-200 rev C"),
    chains: [gasket, ...fits, nokChain(locale), naChain(), long, extreme],
  };
}

/** The chain report of the OK chain in project "Bracket", exported at a fixed time. */
export function okChainReportInput(overrides: Partial<ChainReportInput> = {}): ChainReportInput {
  const copy = workingCopyOf(okChain());
  return {
    projectName: "Bracket",
    chainLabel: "ID 1 - Housing gap",
    ...copy,
    analysis: computeAnalysis(copy),
    exportedAt: "3/14/2026, 9:26:53 AM",
    locale: "en-US",
    ...overrides,
  };
}

/** Part codes as PLM systems write them: 33 to 35 characters, joined by hyphens. */
export const plmPartCodes = [
  "HOUSING-LEFT-DATUM-FACE-0001-REV-C",
  "SHAFT-BEARING-SEAT-OUTER-0002-REV-A",
  "BRACKET-MOUNT-HOLE-PATTERN-0003-B",
  "LOCATING-PIN-DOWEL-STEEL-0004-REV-D",
  "COVER-FLANGE-SEALING-FACE-0005-REV",
];

/** The first chain's ID and every chain's drawing number, codes as long as PLM systems make them. */
export const plmHeaderCodes = [
  "PLM-IF-4471-0001-AXIAL-ENDPLAY-OUTPUT",
  "PLM-DRW-4471-00982-A-REV03",
] as const;

/** A part code of one token, wider than its column. */
export const unbrokenPartCode = "PN47110000000000000000000000000000";

/**
 * Three chains of the seed rows with a PLM part code on every line (a fit row's hole and shaft
 * too) and a sentence of description, and PLM codes in their headers (`plmHeaderCodes`). The second chain's first row is described in a
 * paragraph; the third chain opens with its fit row, shaft first, whose shaft is described in
 * the paragraph and whose hole has a code of one token.
 */
export function plmCodesProject(
  locale = "en-US",
  projectName = "Gearbox housing GH-200 rev C",
): Project {
  const chinese = locale === "zh-CN";
  const sentence = chinese
    ? "左侧壳体基准面到轴承座外圈端面的距离，按图纸要求测量。"
    : "Distance from the left housing datum face to the outer bearing seat, measured as drawn.";
  const paragraph = chinese
    ? "左侧壳体基准面到轴承座外圈端面的距离，装配前在三坐标测量机上按图纸要求逐项测量，记录每一个垫片的厚度，并与上一批次的测量结果进行比较，偏差超过规定时通知设计人员重新评审。"
    : "Distance from the left housing datum face to the outer bearing seat, measured on the coordinate measuring machine before assembly with every shim in place, recorded against the previous batch and reviewed with the designer whenever the difference exceeds the agreed limit.";
  const base = okChain(locale);
  const coded = (id: string, codes: readonly string[]): ChainRow[] => {
    let next = 0;
    const code = () => codes[next++ % codes.length];
    return fixedRows(id, locale).map((row) => ({
      ...row,
      partCode: code(),
      description: sentence,
      ...(row.itemType === "shaft-hole"
        ? { shaftPartCode: code(), shaftDescription: sentence }
        : {}),
    }));
  };
  const documentCode = plmHeaderCodes[1];
  const chain = (id: string, interfaceId: string, rows: ChainRow[]): Chain =>
    normalizeChain({
      ...base,
      id,
      header: { ...base.header, interfaceId, documentCode },
      chainRows: rows,
    });
  const [first, ...others] = coded("plm-2", [...plmPartCodes].reverse());
  const [a, b, fit] = coded("plm-3", plmPartCodes);
  const fitFirst = [
    {
      ...fit,
      partCode: unbrokenPartCode,
      shaftDescription: paragraph,
      shaftHoleOrder: "shaft-first" as const,
    },
    a,
    b,
  ].map((row, index) => ({ ...row, no: index + 1 }));
  return {
    ...threeChainProject(locale, projectName),
    chains: [
      chain("chain-plm-1", plmHeaderCodes[0], coded("plm-1", plmPartCodes)),
      chain("chain-plm-2", "2", [{ ...first, description: paragraph }, ...others]),
      chain("chain-plm-3", "3", fitFirst),
    ],
  };
}

/** Signs engineers type in codes, descriptions and notes, each as the reports must print it. */
export const typedSigns = ["⌀12-H7", "Bore ⌀12 H7/g6", "⏥ 0.02", "✓ Li Wei", "€ 12.50", "20 °C"];

/** A character that no font of the reports has (a wrench, beyond the writer's 16-bit tables). */
export const unknownSign = "\u{1F527}";

/**
 * A chain whose texts of every kind hold the typed signs: its name and the project's, the
 * header's facts, the notes, every part code and description (a fit row's hole and shaft too).
 */
export function typedSignsProject(locale = "en-US"): Project {
  const base = okChain(locale);
  const [code, bore, flatness, checked, price, temperature] = typedSigns;
  const rows = fixedRows("signs", locale).map((row) => ({
    ...row,
    partCode: code,
    description: bore,
    ...(row.itemType === "shaft-hole"
      ? { shaftPartCode: "⌀12-g6", shaftDescription: `${flatness} ${checked}` }
      : {}),
  }));
  const chain = normalizeChain({
    ...base,
    id: "chain-signs",
    header: {
      ...base.header,
      calculatedInterface: bore,
      documentCode: code,
      responsibleDesigners: checked,
      notes: `Flatness ${flatness} at ${temperature}, ${price} a part ${unknownSign}`,
    },
    chainRows: rows,
  });
  return { ...threeChainProject(locale, `Pump ${price}`), chains: [chain, nokChain(locale)] };
}

/**
 * A description that quotes deviations, with signs after slashes, blanks and brackets and in
 * exponents, at so many places that some come to the end of a line in every column.
 */
export const signedFigures =
  "Bore H7 +0.022/-0.012 and -0.0025 (1e-4), shaft g6 -0.007/-0.020; bore H8 +0.033/-0.001, " +
  "gap +0.04/-0.007 at 1.5e-3 (-0.01), seat k6 +0.015/-0.002 or (-0.3/-0.1) and 2e-5/-1e-6, " +
  "孔下偏差-0.012，轴上偏差-0.007";

/** A chain whose descriptions, notes and codes quote signed figures (`signedFigures`). */
export function signedFiguresProject(locale = "en-US"): Project {
  const base = okChain(locale);
  const rows = fixedRows("signed", locale).map((row) => ({
    ...row,
    partCode: plmPartCodes[0],
    description: signedFigures,
    ...(row.itemType === "shaft-hole" ? { shaftDescription: signedFigures } : {}),
  }));
  const chain = normalizeChain({
    ...base,
    id: "chain-signed",
    header: { ...base.header, calculatedInterface: signedFigures, notes: signedFigures },
    chainRows: rows,
  });
  return { ...threeChainProject(locale), chains: [chain] };
}
