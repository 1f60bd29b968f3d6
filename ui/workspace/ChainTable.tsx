import {
  memo,
  startTransition,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
} from "react";
import { flushSync } from "react-dom";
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
import type { ChainRow } from "../core/records";
import { appActions, appStore } from "../core/store";
import { useAppStore, useLocale } from "./storeHooks";
import { translate } from "../core/texts";
import { cn } from "../kit";
import { useAfterFirstFrame } from "./afterFirstFrame";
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

/**
 * Where each row id stood in the rows last looked up. An edit replaces the rows list but moves
 * no row, so a lookup stays a read at a known place; only a list whose rows were added, removed
 * or moved is indexed again (a keystroke in a long chain indexed thousands of rows for nothing).
 */
let rowPositions = new Map<string, number>();

function rowById(rows: readonly ChainRow[], id: string): ChainRow | undefined {
  let at = rowPositions.get(id);
  if (at === undefined || rows[at]?.id !== id) {
    rowPositions = new Map(rows.map((row, index) => [row.id, index]));
    at = rowPositions.get(id);
  }
  return at === undefined ? undefined : rows[at];
}

/**
 * What `pick` reads of each row, as a list that stays the same array while no row's reading
 * changes: the table observes it without a new list, nor a comparison of two, on a keystroke.
 * The list is shared: never changed by its readers.
 */
function rowReadings<T>(pick: (row: ChainRow) => T) {
  let rows: readonly ChainRow[] = [];
  let readings: T[] = [];
  return (next: readonly ChainRow[]): T[] => {
    if (next === rows) return readings;
    let same = next.length === rows.length;
    for (let index = 0; same && index < next.length; index += 1) {
      same = next[index] === rows[index] || Object.is(pick(next[index]), readings[index]);
    }
    rows = next;
    if (!same) readings = next.map(pick);
    return readings;
  };
}

const rowIds = rowReadings((row) => row.id);
const rowFits = rowReadings((row) => row.itemType === "shaft-hole");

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

/**
 * From this many rows on, only the rows in and near the visible part of the table are drawn;
 * the others are stood in for by empty space of their height. A row costs its share of every
 * layout and paint of the table, and a chain of thousands took seconds to open and to follow a
 * keystroke.
 */
export const windowedRowCount = 150;
/** Rows drawn beyond each edge of the visible part, once the table has stopped scrolling. */
const overscanPx = 600;
/** How long (ms) after its last scroll event the table counts as stopped. */
const scrollRestMs = 100;
/** Heights of a drawn linear and fit row body (lines of 28 px fields with 2 px around, border). */
const estimatedHeights = { linear: 33, fit: 65 };

/** Start offsets of every row (and the total at the end), from each row's height. */
function rowOffsets(fits: readonly boolean[], heights: { linear: number; fit: number }) {
  const offsets = new Float64Array(fits.length + 1);
  for (let i = 0; i < fits.length; i += 1) {
    offsets[i + 1] = offsets[i] + (fits[i] ? heights.fit : heights.linear);
  }
  return offsets;
}

/** The first index whose row ends below `y`. */
function rowAt(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 2;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle + 1] <= y) low = middle + 1;
    else high = middle;
  }
  return Math.max(0, low);
}

/**
 * The visible part of the rows (`top` to `bottom`) and the part drawn (`from` to `to`), in px
 * below the header.
 */
type RowsPlace = { top: number; bottom: number; from: number; to: number };

/**
 * Where the rows are drawn for the visible part `top` to `bottom`: at rest, that part and
 * `overscan` beyond each edge of it. While the table scrolls, the rows in view and those drawn
 * before (`last`) that are still near them: a scroll draws only the rows it brings into view,
 * however far it goes, and keeps the rows it leaves near the view (the next field of a Tab).
 */
function rowsPlace(
  last: RowsPlace | null,
  top: number,
  bottom: number,
  overscan: number,
  scrolling: boolean,
): RowsPlace {
  let from = top - overscan;
  let to = bottom + overscan;
  if (scrolling) {
    const kept = last !== null && last.from <= bottom && last.to >= top;
    from = kept ? Math.max(from, Math.min(last.from, top)) : top;
    to = kept ? Math.min(to, Math.max(last.to, bottom)) : bottom;
  }
  const same =
    last !== null &&
    last.top === top &&
    last.bottom === bottom &&
    last.from === from &&
    last.to === to;
  return same ? last : { top, bottom, from, to };
}

/**
 * Space of the rows it stands in for. Its bottom border is a row's: with collapsed borders a row
 * body's height takes in the border above it, so that the row after the space is as high as
 * after a drawn row and the rows below stay in their place as the rows above them are drawn.
 */
function Spacer({ height }: { height: number }) {
  if (height <= 0) return null;
  return (
    <tbody aria-hidden="true" data-slot="chain-row-spacer" className="border-b">
      <tr style={{ height }} />
    </tbody>
  );
}

/**
 * The visible rows of a long chain, with space standing in for the others. The row that holds
 * the focus stays drawn wherever it is, so that scrolling away from a field keeps what is typed
 * in it.
 */
function WindowedRows({
  ids,
  headRef,
}: {
  ids: readonly string[];
  /** The table's header (the table's own ref is not set yet when the rows' layout effects run). */
  headRef: React.RefObject<HTMLTableSectionElement | null>;
}) {
  const fits = useAppStore((state) => rowFits(state.chainRows));
  // The rows beyond the visible part are drawn once the first frame is on screen: at start only
  // the rows in view (a few in a small window) are drawn before it.
  const firstFrameShown = useAfterFirstFrame();
  const overscan = firstFrameShown ? overscanPx : 0;
  // Null until the table has been measured.
  const [place, setPlace] = useState<RowsPlace | null>(null);
  const [focusedId, setFocusedId] = useState<string | null>(null);
  const [heights, setHeights] = useState(estimatedHeights);
  const offsets = useMemo(() => rowOffsets(fits, heights), [fits, heights]);

  // Measured as soon as the table is in the page, before the frame is drawn: the first render
  // draws no row, and the rows in view follow in a render of their own before the first frame.
  // That measure lays the page out, once: the panels measure their groups on the same layout.
  useLayoutEffect(() => {
    const head = headRef.current;
    const table = head?.closest("table");
    if (!head || !table) return;
    const viewport = table.closest<HTMLElement>("[data-slot=scroll-area-viewport]");
    const measure = (scrolling: boolean) => {
      const box = (viewport ?? document.documentElement).getBoundingClientRect();
      const start = head.getBoundingClientRect().bottom;
      const top = Math.max(0, box.top - start);
      const bottom = Math.max(top, box.bottom - start);
      setPlace((last) => rowsPlace(last, top, bottom, overscan, scrolling));
    };
    // A scroll draws the rows it brings into view before the frame that shows them, so that the
    // table never shows them blank however fast the wheel turns; the rows beyond the view follow,
    // in the background, once the scrolling has stopped.
    let rest = 0;
    const onScroll = () => {
      window.clearTimeout(rest);
      rest = window.setTimeout(() => startTransition(() => measure(false)), scrollRestMs);
      flushSync(() => measure(true));
    };
    measure(false);
    const target: HTMLElement | Window = viewport ?? window;
    target.addEventListener("scroll", onScroll, { passive: true });
    const observer =
      typeof ResizeObserver === "undefined" ? null : new ResizeObserver(() => measure(false));
    if (viewport) observer?.observe(viewport);
    const onFocus = (event: FocusEvent) => {
      const body = (event.target as Element | null)?.closest<HTMLElement>("[data-row-id]");
      setFocusedId(body?.dataset.rowId ?? null);
    };
    table.addEventListener("focusin", onFocus);
    return () => {
      window.clearTimeout(rest);
      target.removeEventListener("scroll", onScroll);
      observer?.disconnect();
      table.removeEventListener("focusin", onFocus);
    };
  }, [headRef, overscan]);

  // The drawn heights, taken once from a drawn row of each kind (after the first frame, whose
  // layout they come from).
  useEffect(() => {
    const table = headRef.current?.closest("table");
    if (!table || !firstFrameShown) return;
    const heightOf = (selector: string) =>
      table.querySelector<HTMLElement>(selector)?.getBoundingClientRect().height ?? 0;
    const linear = heightOf("[data-slot=chain-row][data-row-type=linear]");
    const fit = heightOf("[data-slot=chain-row][data-row-type=shaft-hole]");
    setHeights((last) => {
      const next = { linear: linear > 0 ? linear : last.linear, fit: fit > 0 ? fit : last.fit };
      return Math.abs(next.linear - last.linear) < 0.5 && Math.abs(next.fit - last.fit) < 0.5
        ? last
        : next;
    });
  }, [headRef, ids, firstFrameShown]);

  if (place === null) return <Spacer height={offsets[ids.length]} />;
  const first = rowAt(offsets, place.from);
  const last = Math.min(ids.length, rowAt(offsets, place.to) + 1);
  const focused = focusedId === null ? -1 : ids.indexOf(focusedId);
  const parts: ReactNode[] = [];
  let at = 0;
  const drawRow = (index: number) => {
    parts.push(<Spacer key={`space-${index}`} height={offsets[index] - offsets[at]} />);
    parts.push(<ChainTableRow key={ids[index]} id={ids[index]} />);
    at = index + 1;
  };
  if (focused >= 0 && focused < first) drawRow(focused);
  for (let index = first; index < last; index += 1) drawRow(index);
  if (focused >= last) drawRow(focused);
  parts.push(<Spacer key="space-end" height={offsets[ids.length] - offsets[at]} />);
  return <>{parts}</>;
}

const headerCellClasses =
  "h-7 truncate border-b bg-muted px-1 text-left align-middle text-[11px] font-medium text-muted-foreground";

/**
 * The active chain's rows as an editable table, reorderable by dragging a row's handle with
 * the pointer or the keyboard. The table holds no row data: every edit goes to the store.
 */
export function ChainTable() {
  const locale = useLocale();
  // The ids in list order; the list is replaced only when rows are added, removed or moved.
  const ids = useAppStore((state) => rowIds(state.chainRows));
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates, keyboardCodes }),
  );
  const handleDragEnd = useCallback(({ active, over }: DragEndEvent) => {
    if (over === null || over.id === active.id) return;
    const rows = appStore.getState().chainRows;
    const from = rows.findIndex((row) => row.id === active.id);
    const to = rows.findIndex((row) => row.id === over.id);
    if (from >= 0 && to >= 0) appActions.reorderChainRows(from, to);
  }, []);
  const headers = chainTableHeaders(locale);
  const headRef = useRef<HTMLTableSectionElement>(null);
  // A chain shown afresh (another one selected or added, a project created or opened) starts at
  // its top-left, with the column heads, the first rows, No. and Type in view, wherever the last
  // one was scrolled to; an edit of the chain shown keeps its place.
  useEffect(
    () =>
      appStore.subscribe((state, previous) => {
        if (state.workingCopyId === previous.workingCopyId) return;
        const viewport = headRef.current?.closest("[data-slot=scroll-area-viewport]");
        if (!viewport) return;
        viewport.scrollLeft = 0;
        viewport.scrollTop = 0;
      }),
    [],
  );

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
        <thead ref={headRef}>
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
          {ids.length >= windowedRowCount ? (
            <WindowedRows ids={ids} headRef={headRef} />
          ) : (
            ids.map((id) => <ChainTableRow key={id} id={id} />)
          )}
        </SortableContext>
      </table>
    </DndContext>
  );
}
