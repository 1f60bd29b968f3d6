import {
  memo,
  useCallback,
  useId,
  useLayoutEffect,
  useRef,
  type ChangeEvent,
  type ReactNode,
} from "react";
import { gasketSpecLimits, type SpecLimit, type Specification } from "../core/records";
import { useLocale } from "./storeHooks";
import { translate } from "../core/texts";
import { Label } from "../kit";
import { NumericField } from "./NumericField";

export type SpecificationPatch = Partial<Specification>;

export type SpecificationFormProps = {
  spec: Specification;
  setSpecification: (patch: SpecificationPatch) => void;
  /**
   * A cell beside the fields in a wide window (from 1024 px) and below the form in a narrower
   * one; it comes before the gasket switch in the keyboard's order.
   */
  beside?: ReactNode;
};

type GasketField =
  "gasketNominalGap" | "gasketTolerance" | "gasketMinCompressionPct" | "gasketMaxCompressionPct";

const gasketFields: readonly { field: GasketField; labelKey: string }[] = [
  { field: "gasketNominalGap", labelKey: "objective.gasketNominal" },
  { field: "gasketTolerance", labelKey: "objective.gasketTolerance" },
  { field: "gasketMinCompressionPct", labelKey: "objective.gasketMinCompression" },
  { field: "gasketMaxCompressionPct", labelKey: "objective.gasketMaxCompression" },
];

// Each field contains its own layout, as the chain table's do: a keystroke lays out that field
// only. Uncontained, a key in the workspace's header laid out the row of panels below it again
// and the web view repainted all of them, the explorer, the table and the results.
export const specFieldClasses = "h-7 text-xs [contain:size_layout_style]";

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

/** The switch between the limits and gasket mode; drawn again only when its props change. */
const GasketSwitch = memo(function GasketSwitch({
  checked,
  label,
  onChange,
}: {
  checked: boolean;
  label: string;
  onChange: (event: ChangeEvent<HTMLInputElement>) => void;
}) {
  return (
    <label className="row-start-2 mt-2 flex w-fit self-start cursor-pointer items-center gap-2 text-xs select-none lg:col-start-1">
      <input
        type="checkbox"
        checked={checked}
        onChange={onChange}
        className="size-3.5 cursor-pointer accent-primary"
      />
      {label}
    </label>
  );
});

type SpecificationField = GasketField | "lowerLimit" | "upperLimit";
type FieldEdit = (field: SpecificationField, value: number | null) => void;

/** One number field of the form, its handler made once for its field. */
const SpecificationNumberField = memo(function SpecificationNumberField({
  id,
  label,
  field,
  value,
  onEdit,
  allowNegative,
  placeholder,
}: {
  id: string;
  label: string;
  field: SpecificationField;
  value: number | null;
  onEdit: FieldEdit;
  allowNegative?: boolean;
  placeholder?: string;
}) {
  const onChange = useCallback((next: number | null) => onEdit(field, next), [onEdit, field]);
  return (
    <FieldCell id={id} label={label}>
      <NumericField
        id={id}
        allowNegative={allowNegative}
        value={value}
        onChange={onChange}
        placeholder={placeholder}
        className={specFieldClasses}
      />
    </FieldCell>
  );
});

/**
 * The chain's specification: two limits, or the gasket data from which the limits follow
 * (stored with every gasket edit), and the switch between the two below them. A key in one field
 * draws again only that field: the handlers are made once and read the specification as last
 * drawn when they run (drawing an input again makes React rewrite its attributes, each change for
 * the web view to restyle).
 */
export function SpecificationForm({ spec, setSpecification, beside }: SpecificationFormProps) {
  const locale = useLocale();
  const text = (key: string) => translate(locale, key);
  const idBase = useId();
  const gasketMode = spec.objectiveType === "gasket-compression";
  const drawn = useRef({ spec, setSpecification });
  useLayoutEffect(() => {
    drawn.current = { spec, setSpecification };
  });
  const onEdit = useCallback<FieldEdit>((field, value) => {
    const { spec: current, setSpecification: set } = drawn.current;
    if (field === "lowerLimit" || field === "upperLimit") set({ [field]: value ?? "NA" });
    else set(gasketEditPatch(current, { [field]: value }));
  }, []);
  const onSwitch = useCallback((event: ChangeEvent<HTMLInputElement>) => {
    const { spec: current, setSpecification: set } = drawn.current;
    if (event.currentTarget.checked) {
      set(gasketEditPatch(current, { objectiveType: "gasket-compression" }));
    } else {
      set({ objectiveType: "limits" });
    }
  }, []);

  return (
    // One grid for the fields, the cell beside them and the switch, so that the switch can come
    // last in the keyboard's order wherever the cell is drawn. The second row takes whatever
    // more a taller cell beside the fields needs, so the switch stays 8 px below the fields.
    <div
      data-slot="specification-form"
      className="grid grid-cols-1 gap-x-4 lg:grid-cols-2 lg:grid-rows-[auto_1fr]"
    >
      {gasketMode ? (
        <div className="grid grid-cols-2 gap-3 sm:grid-cols-4">
          {gasketFields.map(({ field, labelKey }) => (
            <SpecificationNumberField
              key={field}
              id={`${idBase}-${field}`}
              label={text(labelKey)}
              field={field}
              value={spec[field]}
              onEdit={onEdit}
              allowNegative={false}
            />
          ))}
        </div>
      ) : (
        <div className="grid grid-cols-2 gap-3">
          {(["lowerLimit", "upperLimit"] as const).map((field) => (
            <SpecificationNumberField
              key={field}
              id={`${idBase}-${field}`}
              label={text(`objective.${field}`)}
              field={field}
              value={limitValue(spec[field])}
              onEdit={onEdit}
              placeholder="NA"
            />
          ))}
        </div>
      )}
      {beside !== undefined && (
        <div className="row-start-3 mt-4 lg:col-start-2 lg:row-span-2 lg:row-start-1 lg:mt-0">
          {beside}
        </div>
      )}
      <GasketSwitch
        checked={gasketMode}
        label={text("objective.useGasketMode")}
        onChange={onSwitch}
      />
    </div>
  );
}
