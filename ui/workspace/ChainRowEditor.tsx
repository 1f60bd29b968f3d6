import { memo, type CSSProperties, type ReactNode } from "react";
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ArrowUpDownIcon, GripVerticalIcon, Trash2Icon } from "lucide-react";
import { rowAlignment, rowOrder } from "../core/engine";
import type { ChainRow } from "../core/records";
import { useLocale } from "./storeHooks";
import { translate, type Locale } from "../core/texts";
import {
  Button,
  cn,
  DirectionToggle,
  Input,
  RowTypeToggle,
  Tooltip,
  TooltipContent,
  TooltipTrigger,
} from "../kit";
import { AlignmentMenu } from "./AlignmentMenu";
import { NumericField } from "./NumericField";
import { alignmentPatch, rowTypePatch, swapOrderPatch, type RowPatch } from "./rowPatches";

export type ChainRowEditorProps = {
  row: ChainRow;
  onUpdate: (id: string, patch: RowPatch) => void;
  onRemove: (id: string) => void;
};

type TextField = "partCode" | "description" | "shaftPartCode" | "shaftDescription";
type NumberField =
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
type Member = {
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

const holeMember: Member = {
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

const shaftMember: Member = {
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

// Each input contains its own layout, so a keystroke lays out that input rather than the whole
// table; each body is positioned, so it is painted apart and a keystroke repaints one body.
const fieldClasses = "h-7 px-1 text-xs [contain:size_layout_style]";
const descriptionClasses = "h-7 px-1.5 text-xs [contain:size_layout_style]";
const cellClasses = "px-0.5 py-0.5 align-middle";

/** A ghost icon button whose tooltip says more than its accessible label. */
function RowIconButton({
  label,
  tooltip,
  onClick,
  children,
}: {
  label: string;
  tooltip: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button type="button" variant="ghost" size="icon-xs" aria-label={label} onClick={onClick}>
          {children}
        </Button>
      </TooltipTrigger>
      <TooltipContent>{tooltip}</TooltipContent>
    </Tooltip>
  );
}

/**
 * One row of the chain table as a table body of its own (one line for a linear row, two for a
 * fit row), so the lines of a fit row move together while dragged. Every edit sends a patch of
 * the one field edited.
 */
export const ChainRowEditor = memo(function ChainRowEditor({
  row,
  onUpdate,
  onRemove,
}: ChainRowEditorProps) {
  const locale = useLocale();
  const text = (key: string) => translate(locale, key);
  const {
    attributes,
    listeners,
    setNodeRef,
    setActivatorNodeRef,
    transform,
    transition,
    isDragging,
  } = useSortable({ id: row.id });
  const id = row.id;
  const send = (patch: RowPatch) => onUpdate(id, patch);
  const numberChange = (field: NumberField) => (value: number | null) => send({ [field]: value });
  const textChange = (field: TextField) => (event: { currentTarget: HTMLInputElement }) =>
    send({ [field]: event.currentTarget.value });

  const style: CSSProperties = {
    transform: CSS.Translate.toString(transform),
    transition,
  };
  const fit = row.itemType === "shaft-hole";
  const span = fit ? 2 : undefined;

  const handle = (
    <td rowSpan={span} className={cn(cellClasses, "text-center")}>
      <button
        type="button"
        ref={setActivatorNodeRef}
        {...attributes}
        {...listeners}
        aria-label={text("chain.dragReorder")}
        className={cn(
          "inline-flex h-7 w-6 items-center justify-center rounded-none text-muted-foreground",
          "outline-none hover:text-foreground focus-visible:ring-1 focus-visible:ring-ring/50",
          "touch-none",
          isDragging ? "cursor-grabbing" : "cursor-grab",
        )}
      >
        <GripVerticalIcon className="size-3.5" aria-hidden="true" />
      </button>
    </td>
  );
  const numberCell = (
    <td rowSpan={span} className={cellClasses}>
      <NumericField
        allowNegative={false}
        value={row.no}
        onChange={numberChange("no")}
        aria-label={text("chain.tableNo")}
        className={fieldClasses}
      />
    </td>
  );
  const typeCell = (
    <td rowSpan={span} className={cn(cellClasses, "px-0 text-center")}>
      <RowTypeToggle value={row.itemType} onChange={(type) => send(rowTypePatch(row, type))} />
    </td>
  );
  const deleteCell = (
    <td rowSpan={span} className={cn(cellClasses, "text-center")}>
      <RowIconButton
        label={text("chain.removeRow")}
        tooltip={text("chain.removeItem")}
        onClick={() => onRemove(id)}
      >
        <Trash2Icon className="size-3.5" aria-hidden="true" />
      </RowIconButton>
    </td>
  );
  const valueCells = (
    nominal: NumberField,
    nominalLabel: string,
    tolerance: NumberField,
    toleranceLabel: string,
    cp: NumberField,
    cpLabel: string,
  ) => (
    <>
      <td className={cellClasses}>
        <NumericField
          value={row[nominal]}
          onChange={numberChange(nominal)}
          aria-label={nominalLabel}
          className={fieldClasses}
        />
      </td>
      <td className={cellClasses}>
        <div className="flex items-center gap-1">
          <span className="text-[11px] text-muted-foreground" aria-hidden="true">
            ±
          </span>
          <NumericField
            allowNegative={false}
            value={row[tolerance]}
            onChange={numberChange(tolerance)}
            aria-label={toleranceLabel}
            className={fieldClasses}
          />
        </div>
      </td>
      <td className={cellClasses}>
        <NumericField
          allowNegative={false}
          value={row[cp]}
          onChange={numberChange(cp)}
          aria-label={cpLabel}
          className={fieldClasses}
        />
      </td>
    </>
  );

  if (!fit) {
    return (
      <tbody
        ref={setNodeRef}
        style={style}
        data-slot="chain-row"
        data-row-type="linear"
        data-row-id={id}
        data-dragging={isDragging || undefined}
        className={cn(
          "relative border-b hover:bg-muted/30",
          isDragging && "z-10 bg-muted opacity-60 shadow-sm",
        )}
      >
        <tr>
          {handle}
          {numberCell}
          {typeCell}
          <td className={cellClasses}>
            <Input
              value={row.partCode}
              onChange={textChange("partCode")}
              aria-label={text("chain.tablePart")}
              className={fieldClasses}
            />
          </td>
          <td className={cellClasses}>
            <Input
              value={row.description}
              onChange={textChange("description")}
              aria-label={text("chain.tableDescription")}
              className={descriptionClasses}
            />
          </td>
          <td className={cn(cellClasses, "text-center")}>
            <DirectionToggle value={row.direction} onChange={(direction) => send({ direction })} />
          </td>
          {valueCells(
            "nominalDim",
            text("chain.nominalDimension"),
            "dimTolerance",
            text("chain.dimensionTolerance"),
            "cp",
            "Cp",
          )}
          {deleteCell}
        </tr>
      </tbody>
    );
  }

  const [first, second] =
    rowOrder(row) === "shaft-first" ? [shaftMember, holeMember] : [holeMember, shaftMember];
  const partInput = (member: Member) => (
    <Input
      key={member.part}
      value={row[member.part]}
      onChange={textChange(member.part)}
      aria-label={text(member.partLabelKey)}
      className={fieldClasses}
    />
  );
  // The member's short label leads its line, so that the part inputs keep the column's width.
  const descriptionCell = (member: Member) => (
    <td className={cellClasses}>
      <MemberLine
        locale={locale}
        label={text(member.labelKey)}
        missing={row[member.nominal] === null}
      >
        <Input
          value={row[member.description]}
          onChange={textChange(member.description)}
          aria-label={text(member.descriptionLabelKey)}
          className={descriptionClasses}
        />
      </MemberLine>
    </td>
  );
  const memberValues = (member: Member) =>
    valueCells(
      member.nominal,
      text(member.nominalLabelKey),
      member.tolerance,
      text(member.toleranceLabelKey),
      member.cp,
      text(member.cpLabelKey),
    );

  return (
    <tbody
      ref={setNodeRef}
      style={style}
      data-slot="chain-row"
      data-row-type="shaft-hole"
      data-row-id={id}
      data-dragging={isDragging || undefined}
      className={cn(
        "relative border-b bg-primary/3 hover:bg-muted/30",
        isDragging && "z-10 opacity-60 shadow-sm",
      )}
    >
      <tr>
        {handle}
        {numberCell}
        {typeCell}
        <td rowSpan={2} className={cellClasses}>
          <div className="flex flex-col gap-1">
            {partInput(first)}
            {partInput(second)}
          </div>
        </td>
        {descriptionCell(first)}
        <td rowSpan={2} className={cellClasses}>
          <div className="flex items-center justify-center">
            <AlignmentMenu
              align={rowAlignment(row)}
              onChange={(alignment) => send(alignmentPatch(alignment))}
            />
            <RowIconButton
              label={text("chain.swapHoleShaftOrder")}
              tooltip={text("chain.swapHoleShaftOrderTitle")}
              onClick={() => send(swapOrderPatch(row))}
            >
              <ArrowUpDownIcon className="size-3.5" aria-hidden="true" />
            </RowIconButton>
          </div>
        </td>
        {memberValues(first)}
        {deleteCell}
      </tr>
      <tr>
        {descriptionCell(second)}
        {memberValues(second)}
      </tr>
    </tbody>
  );
});

/**
 * A member's short label (in the destructive colour while its nominal is missing) leading the
 * member's line, then its input.
 */
function MemberLine({
  locale,
  label,
  missing,
  children,
}: {
  locale: Locale;
  label: string;
  missing: boolean;
  children: ReactNode;
}) {
  return (
    <div className="flex items-center gap-1">
      <span
        title={label}
        data-missing={missing || undefined}
        className={cn(
          "shrink-0 truncate text-[10px] font-medium",
          locale === "en-US" ? "w-9 text-left" : "w-3 text-center",
          missing ? "text-destructive" : "text-muted-foreground",
        )}
      >
        {label}
      </span>
      {children}
    </div>
  );
}
