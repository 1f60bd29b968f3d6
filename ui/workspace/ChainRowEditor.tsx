import { memo } from "react";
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
  const send = (patch: RowPatch) => onUpdate(id, patch);
  const body: RowBodyProps = {
    row,
    locale,
    text: (key: string) => translate(locale, key),
    send,
    numberChange: (field: NumberField) => (value: number | null) => send({ [field]: value }),
    textChange: (field: TextField) => (event: { currentTarget: HTMLInputElement }) =>
      send({ [field]: event.currentTarget.value }),
  };
  // Both bodies hand their cells to the same shell, so a change of type keeps the shared cells
  // (and the focus on the type toggle) in place.
  const lines = row.itemType === "shaft-hole" ? fitRowBody(body) : linearRowBody(body);
  return <ChainRowShell body={body} lines={lines} onRemove={onRemove} />;
});
