import { memo, useCallback } from "react";
import {
  closestCenter,
  DndContext,
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type DragEndEvent,
  type KeyboardCodes,
} from "@dnd-kit/core";
import {
  SortableContext,
  sortableKeyboardCoordinates,
  verticalListSortingStrategy,
} from "@dnd-kit/sortable";
import { useShallow } from "zustand/react/shallow";
import type { ChainRow } from "../core/records";
import { appActions, useAppStore, useLocale } from "../core/store";
import { translate } from "../core/texts";
import { cn } from "../kit";
import { ChainRowEditor } from "./ChainRowEditor";

/** The eight header texts of the chain table, between the drag and the delete column. */
export function chainTableHeaders(locale: string) {
  const text = (key: string) => translate(locale, key);
  return {
    no: text("chain.tableNo"),
    type: text("chain.tableType"),
    part: text("chain.tablePart"),
    description: text("chain.tableDescription"),
    direction: text("chain.tableDirection"),
    nominal: text("chain.tableNominal"),
    toleranceDetail: text("chain.tableToleranceDetail"),
    cp: text("chain.tableCp"),
  };
}

/**
 * Column widths, left to right: drag, No., type, part, description, direction, nominal,
 * tolerance, Cp, delete. The direction column is wide enough for its header and, in a fit row,
 * for the alignment menu beside the swap button.
 */
const columnWidths = ["28px", "44px", "56px", "16%", "27%", "56px", "11%", "16%", "56px", "32px"];

/** Space or Enter picks a row up; Space, Enter or Tab drops it; Escape puts it back. */
const keyboardCodes: KeyboardCodes = {
  start: ["Space", "Enter"],
  cancel: ["Escape"],
  end: ["Space", "Enter", "Tab"],
};

/** Each chain's rows looked up by id, built once per rows list and shared by every row view. */
const rowIndexes = new WeakMap<readonly ChainRow[], Map<string, ChainRow>>();

function rowById(rows: readonly ChainRow[], id: string): ChainRow | undefined {
  let index = rowIndexes.get(rows);
  if (index === undefined) {
    index = new Map(rows.map((row) => [row.id, row]));
    rowIndexes.set(rows, index);
  }
  return index.get(id);
}

/**
 * One row's editor, observing only its own row: an edit of another row leaves it alone, so a
 * keystroke redraws one row however long the chain is.
 */
const ChainTableRow = memo(function ChainTableRow({ id }: { id: string }) {
  const row = useAppStore((state) => rowById(state.chainRows, id));
  if (row === undefined) return null;
  return (
    <ChainRowEditor
      row={row}
      onUpdate={appActions.updateChainRow}
      onRemove={appActions.removeChainRow}
    />
  );
});

const headerCellClasses =
  "h-7 truncate border-b bg-muted px-1 text-left align-middle text-[11px] font-medium text-muted-foreground";

/**
 * The active chain's rows as an editable table, reorderable by dragging a row's handle with
 * the pointer or the keyboard. The table holds no row data: every edit goes to the store.
 */
export function ChainTable() {
  const locale = useLocale();
  // The ids in list order; the list is replaced only when rows are added, removed or moved.
  const ids = useAppStore(useShallow((state) => state.chainRows.map((row) => row.id)));
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates, keyboardCodes }),
  );
  const handleDragEnd = useCallback(({ active, over }: DragEndEvent) => {
    if (over === null || over.id === active.id) return;
    const rows = useAppStore.getState().chainRows;
    const from = rows.findIndex((row) => row.id === active.id);
    const to = rows.findIndex((row) => row.id === over.id);
    if (from >= 0 && to >= 0) appActions.reorderChainRows(from, to);
  }, []);
  const headers = chainTableHeaders(locale);

  return (
    <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={handleDragEnd}>
      {/* In a narrow window the table keeps room to type in and for every header to show
          whole, and scrolls sideways. */}
      <table
        data-slot="chain-table"
        className="w-full min-w-[760px] table-fixed border-collapse text-xs"
      >
        <colgroup>
          {columnWidths.map((width, index) => (
            <col key={index} style={{ width }} />
          ))}
        </colgroup>
        <thead>
          <tr>
            <th className={headerCellClasses}>
              <span className="sr-only">{translate(locale, "chain.tableDrag")}</span>
            </th>
            <th className={headerCellClasses} title={headers.no}>
              {headers.no}
            </th>
            <th className={headerCellClasses} title={headers.type}>
              {headers.type}
            </th>
            <th className={headerCellClasses} title={headers.part}>
              {headers.part}
            </th>
            <th className={headerCellClasses} title={headers.description}>
              {headers.description}
            </th>
            <th className={cn(headerCellClasses, "text-center")} title={headers.direction}>
              {headers.direction}
            </th>
            <th className={headerCellClasses} title={headers.nominal}>
              {headers.nominal}
            </th>
            <th className={headerCellClasses} title={headers.toleranceDetail}>
              {headers.toleranceDetail}
            </th>
            <th className={headerCellClasses} title={headers.cp}>
              {headers.cp}
            </th>
            <th className={headerCellClasses}>
              <span className="sr-only">{translate(locale, "chain.tableDelete")}</span>
            </th>
          </tr>
        </thead>
        <SortableContext items={ids} strategy={verticalListSortingStrategy}>
          {ids.map((id) => (
            <ChainTableRow key={id} id={id} />
          ))}
        </SortableContext>
      </table>
    </DndContext>
  );
}
