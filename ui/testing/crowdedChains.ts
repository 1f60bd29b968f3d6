/**
 * Chains whose drawing rows hold many short dimensions, so that their block labels cannot all
 * stand beside their segments, and chains with part codes wider than the drawing: for the
 * diagram's unit tests and its browser check.
 */
import { normalizeChainRow } from "../core/normalize";
import type { ChainRow } from "../core/records";

const row = (fields: Partial<ChainRow>) => normalizeChainRow(fields);

/** `count` rows of one nominal and direction, named `prefix` and their number. */
const plates = (prefix: string, count: number, nominalDim: number, direction = 1) =>
  Array.from({ length: count }, (_, i) =>
    row({ partCode: `${prefix}${i + 1}`, nominalDim, direction }),
  );

export function crowdedChains(): Record<string, ChainRow[]> {
  return {
    "a housing, ten 0.5 mm laminations and a cover": [
      row({ partCode: "HSG", nominalDim: 42 }),
      ...plates("LAM", 10, 0.5),
      row({ partCode: "CVR", nominalDim: 18 }),
    ],
    "forty 1 mm plates, unnamed": Array.from({ length: 40 }, (_, i) =>
      row({ no: i + 1, nominalDim: 1 }),
    ),
    "a fit between two rows of shims": [
      row({ partCode: "A", nominalDim: 30 }),
      ...plates("S", 6, 0.3),
      row({
        itemType: "shaft-hole",
        partCode: "F",
        holeNominal: 10.2,
        shaftNominal: 10,
        shaftHoleAlign: "left",
      }),
      ...plates("T", 6, 0.3),
      row({ partCode: "Z", nominalDim: 20 }),
    ],
    "both directions, crowded at the drawing's right edge": [
      row({ partCode: "BASE", nominalDim: 30 }),
      ...plates("W", 8, 0.25, -1),
      row({ no: 10, nominalDim: 12, direction: -1 }),
      ...plates("S", 6, 0.5),
      row({ partCode: "GAP", nominalDim: 1.5, direction: -1 }),
    ],
  };
}

/** A part code of 90 Chinese characters: at a block label's size, wider than the drawing. */
export const widePartCode = "齿轮箱前壳体".repeat(15);

/**
 * Chains with part codes wider than the drawing among rows of short ones: a crowded row that
 * widens the drawing, and a block and a fit of such codes before a row of shims.
 */
export function wideLabelChains(): Record<string, ChainRow[]> {
  return {
    "a part code of 90 characters among short plates": [
      row({ partCode: "HSG", nominalDim: 42 }),
      ...plates("LAM", 5, 0.5),
      row({ partCode: widePartCode, nominalDim: 0.5 }),
      ...plates("LAM", 5, 0.5).map((plate, i) => ({ ...plate, partCode: `LAM${i + 6}` })),
      row({ partCode: "CVR", nominalDim: 18 }),
    ],
    "a block and a fit of 90-character codes before a row of shims": [
      row({ partCode: widePartCode, nominalDim: 25 }),
      row({
        itemType: "shaft-hole",
        partCode: `${widePartCode}-B`,
        holeNominal: 25.02,
        shaftNominal: 25,
        shaftHoleAlign: "left",
      }),
      ...plates("S", 8, 0.3, -1),
    ],
  };
}
