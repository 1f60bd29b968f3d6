import { act, cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { appActions } from "../core/store";
import { DirectionToggle } from "./directionToggle";
import { RowTypeToggle } from "./rowTypeToggle";

afterEach(() => {
  cleanup();
  act(() => appActions.setLocale("en-US"));
});

describe("RowTypeToggle", () => {
  it("marks the current type pressed and reports every click", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<RowTypeToggle value="linear" onChange={onChange} />);
    const group = screen.getByRole("group", { name: "Dimension type" });
    const linear = screen.getByRole("button", { name: "Linear dimension" });
    const fit = screen.getByRole("button", { name: "Hole/Shaft tolerance" });
    expect(group).toContainElement(linear);
    expect(linear).toHaveAttribute("aria-pressed", "true");
    expect(linear).toHaveAttribute("title", "Linear dimension");
    expect(fit).toHaveAttribute("aria-pressed", "false");

    await user.click(fit);
    expect(onChange).toHaveBeenLastCalledWith("shaft-hole");
    // The pressed button reports its value again.
    await user.click(linear);
    expect(onChange).toHaveBeenLastCalledWith("linear");
  });

  it("speaks the store's language", () => {
    act(() => appActions.setLocale("zh-CN"));
    render(<RowTypeToggle value="shaft-hole" onChange={() => {}} />);
    expect(screen.getByRole("group", { name: "尺寸类型" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "孔轴公差" })).toHaveAttribute(
      "aria-pressed",
      "true",
    );
  });
});

describe("DirectionToggle", () => {
  it.each([
    [1, "Positive (+1), click to toggle", "Positive (+1)", -1],
    [null, "Positive (+1), click to toggle", "Positive (+1)", -1],
    [0, "Positive (+1), click to toggle", "Positive (+1)", -1],
    [-1, "Negative (−1), click to toggle", "Negative (−1)", 1],
  ])("value %j is labelled %j and switches to %j", async (value, label, title, next) => {
    const onChange = vi.fn();
    render(<DirectionToggle value={value} onChange={onChange} />);
    const button = screen.getByRole("button", { name: label });
    expect(button).toHaveAttribute("title", title);
    expect(button).toHaveAttribute("data-size", "icon-xs");
    await userEvent.setup().click(button);
    expect(onChange).toHaveBeenCalledWith(next);
  });

  it("draws a right arrow when positive and a left arrow when negative", () => {
    const { rerender } = render(<DirectionToggle value={null} onChange={() => {}} />);
    expect(document.querySelector("svg.lucide-arrow-right")).not.toBeNull();
    rerender(<DirectionToggle value={-1} onChange={() => {}} />);
    expect(document.querySelector("svg.lucide-arrow-left")).not.toBeNull();
  });
});
