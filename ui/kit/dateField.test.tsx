import { cleanup, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DateField, parseDateText } from "./dateField";

/** A DateField that keeps its value, reporting every change to `onChange`. */
function Harness({
  initial,
  onChange,
  showToday,
}: {
  initial: string;
  onChange: (value: string) => void;
  showToday?: boolean;
}) {
  const [value, setValue] = useState(initial);
  return (
    <DateField
      id="date"
      value={value}
      showToday={showToday}
      onChange={(next) => {
        onChange(next);
        setValue(next);
      }}
    />
  );
}

function trigger() {
  return document.getElementById("date") as HTMLButtonElement;
}

describe("parseDateText", () => {
  it.each([
    ["2026-02-28", true],
    ["2024-02-29", true],
    ["2026-02-30", false],
    ["2026-13-01", false],
    ["", false],
    ["yesterday", false],
  ])("%j reads as a date: %s", (text, valid) => {
    expect(parseDateText(text) !== undefined).toBe(valid);
  });
});

describe("DateField", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.unstubAllEnvs();
  });

  it("shows the date, or the placeholder muted only when the value is empty", () => {
    const { rerender } = render(<DateField id="date" value="2026-03-04" onChange={() => {}} />);
    expect(trigger()).toHaveTextContent("2026-03-04");
    expect(trigger().className).not.toContain("text-muted-foreground");

    rerender(<DateField id="date" value="2026-02-30" onChange={() => {}} />);
    expect(trigger()).toHaveTextContent("Select date");
    expect(trigger().className).not.toContain("text-muted-foreground");

    rerender(<DateField id="date" value="" placeholder="Pick" onChange={() => {}} />);
    expect(trigger()).toHaveTextContent("Pick");
    expect(trigger().className).toContain("text-muted-foreground");
  });

  it("an impossible date marks no day in the calendar", async () => {
    const user = userEvent.setup();
    render(<DateField id="date" value="2026-02-30" onChange={() => {}} />);
    await user.click(trigger());
    const calendar = document.querySelector("[data-slot=calendar]") as HTMLElement;
    expect(calendar).not.toBeNull();
    expect(calendar.querySelector("[data-selected-single=true]")).toBeNull();
  });

  it("choosing a day writes it; choosing it again clears the value", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Harness initial="2026-03-04" onChange={onChange} />);
    await user.click(trigger());
    const calendar = document.querySelector("[data-slot=calendar]") as HTMLElement;
    const chosen = calendar.querySelector("[data-selected-single=true]") as HTMLElement;
    expect(chosen).toHaveTextContent("4");

    const tenth = within(calendar)
      .getAllByRole("button")
      .find((b) => b.textContent === "10" && !b.closest("[data-outside]"))!;
    await user.click(tenth);
    expect(onChange).toHaveBeenLastCalledWith("2026-03-10");
    // The pop-over stays open after a choice: choose the same day again.
    await user.click(calendar.querySelector("[data-selected-single=true]") as HTMLElement);
    expect(onChange).toHaveBeenLastCalledWith("");
    expect(trigger()).toHaveTextContent("Select date");
  });

  it("Today writes the local calendar date, also where it differs from the UTC date", async () => {
    vi.stubEnv("TZ", "Asia/Shanghai");
    vi.useFakeTimers({ toFake: ["Date"] });
    // 23:30 UTC on 10 March is already 11 March in Shanghai.
    vi.setSystemTime(new Date("2026-03-10T23:30:00Z"));
    const onChange = vi.fn();
    render(<Harness initial="" onChange={onChange} showToday />);
    await userEvent.setup().click(screen.getByRole("button", { name: "Today" }));
    expect(onChange).toHaveBeenCalledWith("2026-03-11");
  });

  it("uses the Chinese calendar with weeks from Monday for any other locale", async () => {
    const user = userEvent.setup();
    render(<DateField id="date" value="2026-03-04" locale="zh-CN" onChange={() => {}} />);
    await user.click(trigger());
    const calendar = document.querySelector("[data-slot=calendar]") as HTMLElement;
    const weekdays = calendar.querySelectorAll(".rdp-weekday");
    expect(weekdays[0]).toHaveTextContent("一");
    expect(calendar).toHaveTextContent("2026");
  });
});
