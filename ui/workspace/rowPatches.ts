/** The row patches that the row editor's controls send to the store. */
import type { ChainRow, ItemType, ShaftHoleAlign } from "../core/records";
import { rowOrder } from "../core/engine";

/**
 * A change to one row: the fields to set. A field given as undefined is removed from the row
 * (the store drops it while merging).
 */
export type RowPatch = Partial<ChainRow>;

/** The one-field patch that sets a fit row's alignment. */
export function alignmentPatch(alignment: ShaftHoleAlign): RowPatch {
  return { shaftHoleAlign: alignment };
}

/** The patch that shows the other member of a fit row first. */
export function swapOrderPatch(row: Pick<ChainRow, "shaftHoleOrder">): RowPatch {
  return { shaftHoleOrder: rowOrder(row) === "hole-first" ? "shaft-first" : "hole-first" };
}

/**
 * The switch of a row to `type`, sent on every click of the type toggle (also on the type the
 * row already has). A linear row keeps its own nominal and tolerance and loses the fit values;
 * a fit row keeps its member values, gets Cp 1 where a member has none, a floating alignment
 * and the hole first unless it has its own, and loses the linear nominal and tolerance. The
 * number, texts, direction and linear Cp are never touched.
 */
export function rowTypePatch(row: ChainRow, type: ItemType): RowPatch {
  if (type === "linear") {
    return {
      itemType: "linear",
      holeNominal: null,
      holeTolerance: null,
      holeCp: null,
      shaftNominal: null,
      shaftTolerance: null,
      shaftCp: null,
      shaftHoleAlign: undefined,
      shaftHoleOrder: undefined,
    };
  }
  return {
    itemType: "shaft-hole",
    nominalDim: null,
    dimTolerance: null,
    holeCp: row.holeCp ?? 1,
    shaftCp: row.shaftCp ?? 1,
    shaftHoleAlign: row.shaftHoleAlign ?? "center",
    shaftHoleOrder: row.shaftHoleOrder ?? "hole-first",
  };
}
