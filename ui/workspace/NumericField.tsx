import { useState, type ChangeEvent, type ComponentProps, type FocusEvent } from "react";
import { Input } from "../kit";
import { formatNumberText, parseNumberText } from "./numberText";

export type NumericFieldProps = Omit<
  ComponentProps<typeof Input>,
  "value" | "defaultValue" | "onChange" | "type"
> & {
  value: number | null | undefined;
  onChange: (value: number | null) => void;
  /** Without negatives every "-" typed is dropped, also one inside an exponent. */
  allowNegative?: boolean;
};

/**
 * A one-line number entry that keeps what the user typed on screen while its value is the
 * parse of that text: 1.50 stays 1.50 while the value is 1.5. Every edit reports its value at
 * once (null for a text that does not read as a number); leaving the field writes the text
 * afresh from the value. A new value from outside replaces the text only when the text no
 * longer reads as that value (telling -0 from 0).
 */
export function NumericField({
  value,
  onChange,
  allowNegative = true,
  inputMode = "decimal",
  onBlur,
  ...inputProps
}: NumericFieldProps) {
  const current = value ?? null;
  const [text, setText] = useState(() => formatNumberText(current));
  const [received, setReceived] = useState(current);
  if (!Object.is(current, received)) {
    setReceived(current);
    if (!Object.is(parseNumberText(text), current)) setText(formatNumberText(current));
  }

  const handleChange = (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    let next = input.value;
    if (!allowNegative && next.includes("-")) {
      const caret = input.selectionStart ?? next.length;
      const droppedBeforeCaret = next.slice(0, caret).split("-").length - 1;
      next = next.replaceAll("-", "");
      // Written here so that the caret stays where it was instead of jumping to the end.
      input.value = next;
      input.setSelectionRange(caret - droppedBeforeCaret, caret - droppedBeforeCaret);
    }
    setText(next);
    onChange(parseNumberText(next));
  };

  const handleBlur = (event: FocusEvent<HTMLInputElement>) => {
    setText(formatNumberText(parseNumberText(text)));
    onBlur?.(event);
  };

  return (
    <Input
      type="text"
      inputMode={inputMode}
      autoComplete="off"
      spellCheck={false}
      {...inputProps}
      value={text}
      onChange={handleChange}
      onBlur={handleBlur}
    />
  );
}
