import { useId, type ReactNode } from "react";
import { gasketSpecLimits, type SpecLimit, type Specification } from "../core/records";
import { useLocale } from "./storeHooks";
import { translate } from "../core/texts";
import { Label } from "../kit";
import { NumericField } from "./NumericField";

export type SpecificationPatch = Partial<Specification>;

export type SpecificationFormProps = {
  spec: Specification;
  setSpecification: (patch: SpecificationPatch) => void;
};

type GasketField =
  "gasketNominalGap" | "gasketTolerance" | "gasketMinCompressionPct" | "gasketMaxCompressionPct";

const gasketFields: readonly { field: GasketField; labelKey: string }[] = [
  { field: "gasketNominalGap", labelKey: "objective.gasketNominal" },
  { field: "gasketTolerance", labelKey: "objective.gasketTolerance" },
  { field: "gasketMinCompressionPct", labelKey: "objective.gasketMinCompression" },
  { field: "gasketMaxCompressionPct", labelKey: "objective.gasketMaxCompression" },
];

export const specFieldClasses = "h-7 text-xs";

/**
 * A gasket edit as one patch: the edited fields plus the limits that the gasket data of the
 * resulting specification defines.
 */
export function gasketEditPatch(
  spec: Specification,
  patch: SpecificationPatch,
): SpecificationPatch {
  const merged = { ...spec, ...patch };
  const limits = gasketSpecLimits(
    merged.gasketNominalGap ?? null,
    merged.gasketMinCompressionPct ?? null,
    merged.gasketMaxCompressionPct ?? null,
    merged.gasketTolerance ?? null,
  );
  return { ...patch, lowerLimit: limits.lower, upperLimit: limits.upper };
}

const limitValue = (limit: SpecLimit): number | null => (limit === "NA" ? null : limit);

/** A label over its field. */
function FieldCell({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="flex min-w-0 flex-col gap-1.5">
      <Label htmlFor={id}>{label}</Label>
      {children}
    </div>
  );
}

/**
 * The chain's specification: two limits, or the gasket data from which the limits follow
 * (stored with every gasket edit), and the switch between the two.
 */
export function SpecificationForm({ spec, setSpecification }: SpecificationFormProps) {
  const locale = useLocale();
  const text = (key: string) => translate(locale, key);
  const idBase = useId();
  const gasketMode = spec.objectiveType === "gasket-compression";
  const gasketEdit = (patch: SpecificationPatch) => setSpecification(gasketEditPatch(spec, patch));

  return (
    <div data-slot="specification-form" className="flex flex-col gap-2">
      {gasketMode ? (
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
          {gasketFields.map(({ field, labelKey }) => (
            <FieldCell key={field} id={`${idBase}-${field}`} label={text(labelKey)}>
              <NumericField
                id={`${idBase}-${field}`}
                allowNegative={false}
                value={spec[field]}
                onChange={(value) => gasketEdit({ [field]: value })}
                className={specFieldClasses}
              />
            </FieldCell>
          ))}
        </div>
      ) : (
        <div className="grid grid-cols-2 gap-3">
          {(["lowerLimit", "upperLimit"] as const).map((field) => (
            <FieldCell key={field} id={`${idBase}-${field}`} label={text(`objective.${field}`)}>
              <NumericField
                id={`${idBase}-${field}`}
                value={limitValue(spec[field])}
                onChange={(value) => setSpecification({ [field]: value ?? "NA" })}
                placeholder="NA"
                className={specFieldClasses}
              />
            </FieldCell>
          ))}
        </div>
      )}
      <label className="flex w-fit cursor-pointer items-center gap-2 text-xs select-none">
        <input
          type="checkbox"
          checked={gasketMode}
          onChange={(event) => {
            if (event.currentTarget.checked) gasketEdit({ objectiveType: "gasket-compression" });
            else setSpecification({ objectiveType: "limits" });
          }}
          className="size-3.5 cursor-pointer accent-primary"
        />
        {text("objective.useGasketMode")}
      </label>
    </div>
  );
}
