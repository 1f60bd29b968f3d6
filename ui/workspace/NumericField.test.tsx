import { useState } from "react";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { NumericField } from "./NumericField";

/** A field whose value lives in the caller, as the store holds it for the real fields. */
function Harness({
  initial,
  allowNegative,
  onValue,
}: {
  initial: number | null;
  allowNegative?: boolean;
  onValue?: (value: number | null) => void;
}) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <NumericField
        aria-label="field"
        value={value}
        allowNegative={allowNegative}
        onChange={(next) => {
          setValue(next);
          onValue?.(next);
        }}
      />
      <output data-testid="value">{String(Object.is(value, -0) ? "-0" : value)}</output>
      <button type="button">elsewhere</button>
    </>
  );
}

const field = () => screen.getByRole<HTMLInputElement>("textbox", { name: "field" });
const value = () => screen.getByTestId("value").textContent;

describe("NumericField", () => {
  it("keeps the typed text while the value is its parse, and rewrites it on blur", async () => {
    const user = userEvent.setup({ delay: null });
    const onValue = vi.fn();
    render(<Harness initial={8} onValue={onValue} />);
    expect(field()).toHaveValue("8");
    await user.clear(field());
    expect(value()).toBe("null");
    await user.type(field(), "1.50");
    // One report per keystroke: 1, 1 (for "1."), 1.5, 1.5.
    expect(onValue.mock.calls.map(([v]) => v)).toEqual([null, 1, 1, 1.5, 1.5]);
    expect(field()).toHaveValue("1.50");
    expect(value()).toBe("1.5");
    await user.click(screen.getByRole("button", { name: "elsewhere" }));
    expect(field()).toHaveValue("1.5");
  });

  it("reads a comma that is the only decimal separator as a point", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Harness initial={2} />);
    await user.clear(field());
    await user.type(field(), "1,5");
    expect(value()).toBe("1.5");
    expect(field()).not.toHaveAttribute("aria-invalid");
    await user.tab();
    expect(field()).toHaveValue("1.5");
  });

  // Unreadable text never reaches the value: it stays on screen, marked, also after blur.
  it.each([
    ["abc", "abc"],
    [".", "."],
    ["a pasted two-column selection", "1.2\t3.4"],
    ["a comma beside a point", "1,2.5"],
    ["two commas", "1,2,3"],
  ])("keeps the value and marks the field for %s", async (_name, typed) => {
    const user = userEvent.setup({ delay: null });
    const onValue = vi.fn();
    render(<Harness initial={2} onValue={onValue} />);
    await user.clear(field());
    onValue.mockClear();
    await user.click(field());
    await user.paste(typed);
    expect(onValue).not.toHaveBeenCalled();
    expect(field()).toHaveAttribute("aria-invalid", "true");
    await user.click(screen.getByRole("button", { name: "elsewhere" }));
    expect(field()).toHaveValue(typed);
    expect(field()).toHaveAttribute("aria-invalid", "true");
    expect(value()).toBe("null");
  });

  it("clears the mark once the text is corrected, and Escape puts back the value's text", async () => {
    const user = userEvent.setup({ delay: null });
    const onKeyDown = vi.fn();
    render(
      <div onKeyDown={onKeyDown}>
        <Harness initial={8} />
      </div>,
    );
    await user.type(field(), "eve");
    expect(value()).toBe("8");
    expect(field()).toHaveAttribute("aria-invalid", "true");
    await user.type(field(), "{Backspace}{Backspace}{Backspace}5");
    expect(value()).toBe("85");
    expect(field()).not.toHaveAttribute("aria-invalid");

    await user.type(field(), "x");
    await user.keyboard("{Escape}");
    expect(field()).toHaveValue("85");
    expect(field()).not.toHaveAttribute("aria-invalid");
    // The Escape that restored the text went no further; a second one does.
    expect(onKeyDown.mock.calls.filter(([e]) => e.key === "Escape")).toHaveLength(0);
    await user.keyboard("{Escape}");
    expect(onKeyDown.mock.calls.filter(([e]) => e.key === "Escape")).toHaveLength(1);
  });

  it("an emptied field still reports null", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Harness initial={2} />);
    await user.clear(field());
    expect(value()).toBe("null");
    expect(field()).not.toHaveAttribute("aria-invalid");
  });

  // A tolerance field: a leading minus goes, an exponent's stays, typed or pasted.
  it.each([
    ["1e-3", "1e-3", "0.001"],
    ["5.0E-03", "5.0E-03", "0.005"],
    ["-0.3", "0.3", "0.3"],
    ["-1e-3", "1e-3", "0.001"],
    ["1e--3", "1e-3", "0.001"],
    ["1,5e-3", "1,5e-3", "0.0015"],
    ["3-2", "32", "32"],
  ])("where negatives are not allowed, %j reads as %j", async (typed, shown, read) => {
    const user = userEvent.setup({ delay: null });
    render(<Harness initial={null} allowNegative={false} />);
    await user.type(field(), typed);
    expect(field()).toHaveValue(shown);
    expect(value()).toBe(read);
    await user.clear(field());
    await user.paste(typed);
    expect(field()).toHaveValue(shown);
    expect(value()).toBe(read);
  });

  it("keeps the caret where a dropped minus sign was typed", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Harness initial={null} allowNegative={false} />);
    await user.type(field(), "1e-3");
    await user.type(field(), "-5", { initialSelectionStart: 1, initialSelectionEnd: 1 });
    expect(field()).toHaveValue("15e-3");
    expect(value()).toBe("0.015");
  });

  it("keeps negatives where they are allowed, telling -0 from 0", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Harness initial={null} />);
    await user.type(field(), "-0");
    expect(value()).toBe("-0");
    expect(field()).toHaveValue("-0");
  });

  it("takes a value from outside only when the text no longer reads as it", () => {
    const onChange = vi.fn();
    const { rerender } = render(
      <NumericField aria-label="field" value={1.5} onChange={onChange} />,
    );
    expect(field()).toHaveValue("1.5");
    rerender(<NumericField aria-label="field" value={2} onChange={onChange} />);
    expect(field()).toHaveValue("2");
    rerender(<NumericField aria-label="field" value={0} onChange={onChange} />);
    expect(field()).toHaveValue("0");
    rerender(<NumericField aria-label="field" value={-0} onChange={onChange} />);
    expect(field()).toHaveValue("0");
    rerender(<NumericField aria-label="field" value={null} onChange={onChange} />);
    expect(field()).toHaveValue("");
    rerender(<NumericField aria-label="field" value={1e-7} onChange={onChange} />);
    expect(field()).toHaveValue("1e-7");
    expect(onChange).not.toHaveBeenCalled();
  });

  it("keeps typed text that already reads as the new value", async () => {
    const user = userEvent.setup({ delay: null });
    const onChange = vi.fn();
    const { rerender } = render(
      <NumericField aria-label="field" value={null} onChange={onChange} />,
    );
    await user.type(field(), "0x10");
    rerender(<NumericField aria-label="field" value={16} onChange={onChange} />);
    expect(field()).toHaveValue("0x10");
    rerender(<NumericField aria-label="field" value={-0} onChange={onChange} />);
    expect(field()).toHaveValue("0");
  });
});
