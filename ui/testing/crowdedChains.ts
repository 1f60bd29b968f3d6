/**
 * Chains whose drawing rows hold many short dimensions, so that their block labels cannot all
 * stand beside their segments: for the diagram's unit tests and its browser check.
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
