import { memo, useMemo } from "react";
import type { ChainRow } from "../core/records";
import { useLocale } from "./storeHooks";
import { translate } from "../core/texts";
import { ChainRowShell, type RowBodyProps } from "./ChainRowShell";
import { fitRowBody } from "./fitRowBody";
import { linearRowBody } from "./linearRowBody";
import type { NumberField, TextField } from "./rowFields";
import type { RowPatch } from "./rowPatches";

export type ChainRowEditorProps = {
  row: ChainRow;
  onUpdate: (id: string, patch: RowPatch) => void;
  onRemove: (id: string) => void;
};

/**
 * The edits a row's cells send, made once per row: each field's handler stays the same function
 * from one render to the next, so that a cell whose value did not change is not drawn again.
 */
function rowEdits(id: string, onUpdate: (id: string, patch: RowPatch) => void) {
  const send = (patch: RowPatch) => onUpdate(id, patch);
  const numbers = new Map<NumberField, (value: number | null) => void>();
  const texts = new Map<TextField, (event: { currentTarget: HTMLInputElement }) => void>();
  const numberChange = (field: NumberField) => {
    let handler = numbers.get(field);
    if (handler === undefined) {
      handler = (value: number | null) => send({ [field]: value });
      numbers.set(field, handler);
    }
    return handler;
  };
  const textChange = (field: TextField) => {
    let handler = texts.get(field);
    if (handler === undefined) {
      handler = (event: { currentTarget: HTMLInputElement }) =>
        send({ [field]: event.currentTarget.value });
      texts.set(field, handler);
    }
    return handler;
  };
  return { send, numberChange, textChange };
}

/**
 * One row of the chain table: the shared row shell around the body of the row's type (one line
 * for a linear row, two for a fit row). Every edit sends a patch of the one field edited.
 */
export const ChainRowEditor = memo(function ChainRowEditor({
  row,
  onUpdate,
  onRemove,
}: ChainRowEditorProps) {
  const locale = useLocale();
  const id = row.id;
  const edits = useMemo(() => rowEdits(id, onUpdate), [id, onUpdate]);
  const body: RowBodyProps = {
    row,
    locale,
    text: (key: string) => translate(locale, key),
    ...edits,
  };
  // Both bodies hand their cells to the same shell, so a change of type keeps the shared cells
  // (and the focus on the type toggle) in place.
  const lines = row.itemType === "shaft-hole" ? fitRowBody(body) : linearRowBody(body);
  return <ChainRowShell body={body} lines={lines} onRemove={onRemove} />;
});
