/**
 * Texts of the results panel: the lines of the chain item recap.
 */
import type { ChainRow } from "../core/records";
import { translate } from "../core/texts";
import { formatScreen } from "../drawing/format";

/** A row is listed when it has a nominal or a part code; a bare description is not enough. */
export function isRecapRow(row: ChainRow): boolean {
  return (
    row.nominalDim !== null ||
    row.holeNominal !== null ||
    row.shaftNominal !== null ||
    row.partCode !== "" ||
    row.shaftPartCode !== ""
  );
}

const joinName = (code: string, description: string) =>
  [code, description].filter((part) => part !== "").join(" ");

/** First recap line: part code and description, or the hole and shaft names of a fit. */
export function rowRecapTitle(row: ChainRow, locale: string): string {
  const text = (key: string) => translate(locale, key);
  if (row.itemType === "shaft-hole") {
    const hole = joinName(row.partCode, row.description) || text("preview.hole");
    const shaft = joinName(row.shaftPartCode, row.shaftDescription) || text("preview.shaft");
    return `${text("preview.hole")}\uff1a${hole} \u00b7 ${text("preview.shaft")}\uff1a${shaft}`;
  }
  const code = row.partCode === "" ? "\u2014" : row.partCode;
  const description = row.description === "" ? text("preview.unnamed") : row.description;
  return `${code} \u00b7 ${description}`;
}

/** Second recap line: the row's nominal, tolerance and Cp values. */
export function rowRecapDetail(row: ChainRow, locale: string): string {
  const text = (key: string) => translate(locale, key);
  const n = (value: number | null) => formatScreen(value, 4);
  if (row.itemType === "shaft-hole") {
    const hole = `${text("preview.hole")}=${n(row.holeNominal)} \u00b1${n(row.holeTolerance)} Cp=${n(row.holeCp)}`;
    const shaft = `${text("preview.shaft")}=${n(row.shaftNominal)} \u00b1${n(row.shaftTolerance)} Cp=${n(row.shaftCp)}`;
    const unpaired =
      row.holeNominal === null || row.shaftNominal === null ? text("preview.unpaired") : "";
    return `${hole} \u00b7 ${shaft}${unpaired}`;
  }
  return [
    text("preview.linearRow"),
    `${text("preview.nominalDim")}=${n(row.nominalDim)}`,
    `${text("preview.dimTolerance")} \u00b1${n(row.dimTolerance)}`,
    `Cp=${n(row.cp)}`,
  ].join(" \u00b7 ");
}
