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

  // A tolerance field: the number's own minus goes, every other stays, typed or pasted; a text
  // that keeps a minus where none belongs does not read, and leaves the value as it was.
  it.each([
    ["1e-3", "1e-3", "0.001"],
    ["5.0E-03", "5.0E-03", "0.005"],
    ["-0.3", "0.3", "0.3"],
    [" -0.3", " 0.3", "0.3"],
    ["+-0.3", "+0.3", "0.3"],
    ["--0.3", "0.3", "0.3"],
    ["-1e-3", "1e-3", "0.001"],
    ["1,5e-3", "1,5e-3", "0.0015"],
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

  it.each(["5e+-3", "1e--3", "3-2", "e-3"])(
    "where negatives are not allowed, keeps the minus of %j, which then does not read",
    async (text) => {
      const user = userEvent.setup({ delay: null });
      render(<Harness initial={0.5} allowNegative={false} />);
      await user.tripleClick(field());
      await user.paste(text);
      expect(field()).toHaveValue(text);
      expect(field()).toHaveAttribute("aria-invalid", "true");
      expect(value()).toBe("0.5");
    },
  );

  // Editing the digits before the e of "5e-3" passes through "e-3", whose minus is no sign.
  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>]>([
    [
      "Backspace after the 5",
      async (user) => {
        await user.type(field(), "{Backspace}2", {
          initialSelectionStart: 1,
          initialSelectionEnd: 1,
        });
      },
    ],
    [
      "Home and Delete",
      async (user) => {
        await user.keyboard("{Home}{Delete}2");
      },
    ],
    [
      "the 5 selected and typed over",
      async (user) => {
        await user.type(field(), "2", { initialSelectionStart: 0, initialSelectionEnd: 1 });
      },
    ],
    [
      "the 5 cut and 2 typed",
      async (user) => {
        field().setSelectionRange(0, 1);
        await user.cut();
        await user.keyboard("2");
      },
    ],
  ])(
    "where negatives are not allowed, 5e-3 edited into 2e-3 by %s reads 0.002",
    async (_path, edit) => {
      const user = userEvent.setup({ delay: null });
      const reported: (number | null)[] = [];
      render(<Harness initial={null} allowNegative={false} onValue={(v) => reported.push(v)} />);
      await user.type(field(), "5e-3");
      expect(value()).toBe("0.005");
      reported.length = 0;
      await edit(user);
      expect(field()).toHaveValue("2e-3");
      expect(value()).toBe("0.002");
      // Nothing on the way was taken for another number (3, 2000).
      expect(reported).toEqual([0.002]);
    },
  );

  it("keeps the caret where a dropped minus sign was typed", async () => {
    const user = userEvent.setup({ delay: null });
    render(<Harness initial={null} allowNegative={false} />);
    await user.type(field(), "1e-3");
    await user.type(field(), "-5", { initialSelectionStart: 0, initialSelectionEnd: 0 });
    expect(field()).toHaveValue("51e-3");
    expect(value()).toBe("0.051");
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
