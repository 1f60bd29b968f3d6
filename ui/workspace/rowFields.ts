/** The text fields of a chain row that row editors edit. */
export type TextField = "partCode" | "description" | "shaftPartCode" | "shaftDescription";
/** The number fields of a chain row that row editors edit. */
export type NumberField =
  | "no"
  | "nominalDim"
  | "dimTolerance"
  | "cp"
  | "holeNominal"
  | "holeTolerance"
  | "holeCp"
  | "shaftNominal"
  | "shaftTolerance"
  | "shaftCp";

/** The fields and label keys of one member of a fit row. */
export type Member = {
  readonly labelKey: string;
  readonly part: TextField;
  readonly partLabelKey: string;
  readonly description: TextField;
  readonly descriptionLabelKey: string;
  readonly nominal: NumberField;
  readonly nominalLabelKey: string;
  readonly tolerance: NumberField;
  readonly toleranceLabelKey: string;
  readonly cp: NumberField;
  readonly cpLabelKey: string;
};

export const holeMember: Member = {
  labelKey: "chain.hole",
  part: "partCode",
  partLabelKey: "chain.holePart",
  description: "description",
  descriptionLabelKey: "chain.holeDescription",
  nominal: "holeNominal",
  nominalLabelKey: "chain.holeNominal",
  tolerance: "holeTolerance",
  toleranceLabelKey: "chain.holeTolerance",
  cp: "holeCp",
  cpLabelKey: "chain.holeCp",
};

export const shaftMember: Member = {
  labelKey: "chain.shaft",
  part: "shaftPartCode",
  partLabelKey: "chain.shaftPart",
  description: "shaftDescription",
  descriptionLabelKey: "chain.shaftDescription",
  nominal: "shaftNominal",
  nominalLabelKey: "chain.shaftNominal",
  tolerance: "shaftTolerance",
  toleranceLabelKey: "chain.shaftTolerance",
  cp: "shaftCp",
  cpLabelKey: "chain.shaftCp",
};
