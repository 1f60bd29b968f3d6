import type { CSSProperties, ReactNode } from "react";
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { GripVerticalIcon, Trash2Icon } from "lucide-react";
import type { ChainRow } from "../core/records";
import type { Locale } from "../core/texts";
import { cn, IconButton, RowTypeToggle, steadyFocusClasses } from "../kit";
import { NumericField } from "./NumericField";
import { rowTypePatch, type RowPatch } from "./rowPatches";
import type { NumberField, TextField } from "./rowFields";

/** What a row body draws its cells from: the row, its texts and the edits it sends. */
export type RowBodyProps = {
  readonly row: ChainRow;
  readonly locale: Locale;
  readonly text: (key: string) => string;
  readonly send: (patch: RowPatch) => void;
  readonly numberChange: (field: NumberField) => (value: number | null) => void;
  readonly textChange: (field: TextField) => (event: { currentTarget: HTMLInputElement }) => void;
};

/**
 * A row body's cells: those of its first line (between the type and the delete cell) and, for
 * a row on two lines, the cells of its second line and the cells of the controls drawn across
 * both lines, which follow the second line's cells in the keyboard's order.
 */
export type RowLines = {
  readonly first: ReactNode;
  readonly second?: { readonly cells: ReactNode; readonly controls: ReactNode };
};

// Each input contains its own layout, so a keystroke lays out that input rather than the whole
// table; each body is positioned, so it is painted apart and a keystroke repaints one body. The
// focus shows in the border, so that a Tab repaints the two fields it leaves and enters.
export const fieldClasses = cn("h-7 px-1 text-xs [contain:size_layout_style]", steadyFocusClasses);
export const descriptionClasses = cn(
  "h-7 px-1.5 text-xs [contain:size_layout_style]",
  steadyFocusClasses,
);
export const cellClasses = "px-0.5 py-0.5 align-middle";

/**
 * A cell of a two-line row's last table row, its content centred on the line between the row's
 * two lines. A two-line row is three table rows: the first line; the second line's fields,
 * spanning the next two rows, the first of which has no height of its own; and the row's
 * controls, whose cells thus start on the line between the two lines. The controls look as if
 * they spanned both lines, and the keyboard reaches them after both lines' fields.
 */
export function AcrossLinesCell({ children }: { children: ReactNode }) {
  return (
    <td className={cn(cellClasses, "pt-0 align-top")}>
      <div className="flex h-0 items-center justify-center">{children}</div>
    </td>
  );
}

// The classes of a row's table body, and those added while it is dragged.
const linearBodyClasses = [
  "relative border-b hover:bg-muted/30",
  "z-10 bg-muted opacity-60 shadow-sm",
];
const fitBodyClasses = [
  "relative border-b bg-primary/3 hover:bg-muted/30",
  "z-10 opacity-60 shadow-sm",
];

/**
 * One row of the chain table as a table body of its own, so the lines of a fit row move
 * together while dragged: the drag handle, number, type and delete cells every row has, around
 * the lines its body draws. The shared cells span every line of the row; on a row of two lines
 * the delete button comes last, after the row's other controls.
 */
export function ChainRowShell({
  body,
  lines,
  onRemove,
}: {
  body: RowBodyProps;
  lines: RowLines;
  onRemove: (id: string) => void;
}) {
  const { row, locale, text, send } = body;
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
  const style: CSSProperties = {
    transform: CSS.Translate.toString(transform),
    transition,
  };
  const fit = row.itemType === "shaft-hole";
  const { second } = lines;
  const span = second === undefined ? undefined : 3;
  const [classes, draggingClasses] = fit ? fitBodyClasses : linearBodyClasses;
  const remove = (
    <IconButton
      label={text("chain.removeRow")}
      tooltip={text("chain.removeItem")}
      tooltipSide="top"
      size="icon-xs"
      className={steadyFocusClasses}
      onClick={() => onRemove(id)}
    >
      <Trash2Icon className="size-3.5" aria-hidden="true" />
    </IconButton>
  );

  return (
    <tbody
      ref={setNodeRef}
      style={style}
      data-slot="chain-row"
      data-row-type={fit ? "shaft-hole" : "linear"}
      data-row-id={id}
      data-dragging={isDragging || undefined}
      className={cn(classes, isDragging && draggingClasses)}
    >
      <tr>
        <td rowSpan={span} className={cn(cellClasses, "text-center")}>
          <button
            type="button"
            ref={setActivatorNodeRef}
            {...attributes}
            {...listeners}
            aria-label={text("chain.dragReorder")}
            className={cn(
              "inline-flex h-7 w-6 items-center justify-center rounded-none text-muted-foreground",
              "border border-transparent outline-none hover:text-foreground focus-visible:border-ring",
              "touch-none",
              isDragging ? "cursor-grabbing" : "cursor-grab",
            )}
          >
            <GripVerticalIcon className="size-3.5" aria-hidden="true" />
          </button>
        </td>
        <td rowSpan={span} className={cellClasses}>
          <NumericField
            allowNegative={false}
            value={row.no}
            onChange={body.numberChange("no")}
            aria-label={text("chain.tableNo")}
            className={fieldClasses}
          />
        </td>
        <td rowSpan={span} className={cn(cellClasses, "px-0 text-center")}>
          <RowTypeToggle
            locale={locale}
            value={row.itemType}
            onChange={(type) => send(rowTypePatch(row, type))}
          />
        </td>
        {lines.first}
        {second === undefined ? (
          <td className={cn(cellClasses, "text-center")}>{remove}</td>
        ) : (
          <td className={cellClasses} />
        )}
      </tr>
      {second && (
        <>
          <tr>{second.cells}</tr>
          <tr>
            {second.controls}
            <AcrossLinesCell>{remove}</AcrossLinesCell>
          </tr>
        </>
      )}
    </tbody>
  );
}

/**
 * The nominal, tolerance and Cp cells of a line, with the fields they edit and their labels,
 * spanning `rowSpan` table rows.
 */
export function valueCells(
  { row, numberChange }: RowBodyProps,
  nominal: NumberField,
  nominalLabel: string,
  tolerance: NumberField,
  toleranceLabel: string,
  cp: NumberField,
  cpLabel: string,
  rowSpan?: number,
) {
  return (
    <>
      <td rowSpan={rowSpan} className={cellClasses}>
        <NumericField
          value={row[nominal]}
          onChange={numberChange(nominal)}
          aria-label={nominalLabel}
          className={fieldClasses}
        />
      </td>
      <td rowSpan={rowSpan} className={cellClasses}>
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
      <td rowSpan={rowSpan} className={cellClasses}>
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
}
