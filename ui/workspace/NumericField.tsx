import {
  memo,
  useState,
  type ChangeEvent,
  type ComponentProps,
  type FocusEvent,
  type KeyboardEvent,
} from "react";
import { Input } from "../kit";
import { formatNumberText, readNumberEntry, withoutMinusSigns } from "./numberText";

export type NumericFieldProps = Omit<
  ComponentProps<typeof Input>,
  "value" | "defaultValue" | "onChange" | "type"
> & {
  value: number | null | undefined;
  onChange: (value: number | null) => void;
  /** Without negatives every "-" typed is dropped, except an exponent's ("1e-3"). */
  allowNegative?: boolean;
};

/** The value a text stands for, when it reads. */
function entryValue(text: string): number | null | undefined {
  const entry = readNumberEntry(text);
  return entry.readable ? entry.value : undefined;
}

/**
 * A one-line number entry that keeps what the user typed on screen while its value is the
 * reading of that text: 1.50 stays 1.50 while the value is 1.5, and "1,5" reads 1.5. Every
 * edit that reads reports its value at once (null for an empty text); leaving the field writes
 * the text afresh from the value. A text that does not read ("abc", ".", a pasted "1.2\t3.4")
 * reports nothing: the value stays as it was and the field stays marked invalid, also after
 * leaving it, until the text is corrected or Escape puts back the value's text. A new value
 * from outside replaces the text only when the text no longer reads as that value (telling
 * -0 from 0). Drawn again only when one of its props changes.
 */
export const NumericField = memo(function NumericField({
  value,
  onChange,
  allowNegative = true,
  inputMode = "decimal",
  onBlur,
  onKeyDown,
  ...inputProps
}: NumericFieldProps) {
  const current = value ?? null;
  const [text, setText] = useState(() => formatNumberText(current));
  const [received, setReceived] = useState(current);
  if (!Object.is(current, received)) {
    setReceived(current);
    if (!Object.is(entryValue(text), current)) setText(formatNumberText(current));
  }
  const invalid = entryValue(text) === undefined;

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    let next = input.value;
    const kept = allowNegative ? next : withoutMinusSigns(next);
    if (kept !== next) {
      const caret = withoutMinusSigns(next.slice(0, input.selectionStart ?? next.length)).length;
      next = kept;
      // Written here so that the caret stays where it was instead of jumping to the end.
      input.value = next;
      input.setSelectionRange(caret, caret);
    }
    setText(next);
    const entry = readNumberEntry(next);
    if (entry.readable) onChange(entry.value);
  };

  const handleBlur = (event: FocusEvent<HTMLInputElement>) => {
    const entry = readNumberEntry(text);
    if (entry.readable) setText(formatNumberText(entry.value));
    onBlur?.(event);
  };

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    onKeyDown?.(event);
    if (event.defaultPrevented || event.key !== "Escape" || !invalid) return;
    // Escape gives up the unreadable text for the value's own, and goes no further (a dialog
    // around the field stays open).
    event.preventDefault();
    event.stopPropagation();
    setText(formatNumberText(current));
  };

  return (
    <Input
      type="text"
      inputMode={inputMode}
      autoComplete="off"
      spellCheck={false}
      {...inputProps}
      aria-invalid={invalid || inputProps["aria-invalid"] || undefined}
      value={text}
      onChange={handleChange}
      onBlur={handleBlur}
      onKeyDown={handleKeyDown}
    />
  );
});
