/** The members of the records in their written order, and a deep freeze, for the record tests. */
export const rowKeys = [
  "id",
  "itemType",
  "no",
  "partCode",
  "description",
  "shaftPartCode",
  "shaftDescription",
  "nominalDim",
  "dimTolerance",
  "direction",
  "cp",
  "holeNominal",
  "holeTolerance",
  "holeCp",
  "shaftNominal",
  "shaftTolerance",
  "shaftCp",
];
export const fitRowKeys = [...rowKeys, "shaftHoleAlign", "shaftHoleOrder"];
export const headerKeys = [
  "projectName",
  "responsibleDesigners",
  "date",
  "calculatedInterface",
  "axis",
  "interfaceId",
  "documentCode",
  "version",
  "notes",
];

/** Freezes a value and everything inside it, so a mutation throws. */
export function deepFreeze<T>(value: T): T {
  if (typeof value === "object" && value !== null) {
    Object.values(value).forEach(deepFreeze);
    Object.freeze(value);
  }
  return value;
}
