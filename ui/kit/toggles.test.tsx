import { cleanup, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DirectionToggle } from "./directionToggle";
import { RowTypeToggle } from "./rowTypeToggle";

afterEach(cleanup);

describe("RowTypeToggle", () => {
  it("marks the current type pressed and reports every click", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<RowTypeToggle locale="en-US" value="linear" onChange={onChange} />);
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

  it("speaks the caller's language", () => {
    render(<RowTypeToggle locale="zh-CN" value="shaft-hole" onChange={() => {}} />);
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
    render(<DirectionToggle locale="en-US" value={value} onChange={onChange} />);
    const button = screen.getByRole("button", { name: label });
    expect(button).toHaveAttribute("title", title);
    expect(button).toHaveAttribute("data-size", "icon-xs");
    await userEvent.setup().click(button);
    expect(onChange).toHaveBeenCalledWith(next);
  });

  it("draws a right arrow when positive and a left arrow when negative", () => {
    const { rerender } = render(
      <DirectionToggle locale="en-US" value={null} onChange={() => {}} />,
    );
    expect(document.querySelector("svg.lucide-arrow-right")).not.toBeNull();
    rerender(<DirectionToggle locale="en-US" value={-1} onChange={() => {}} />);
    expect(document.querySelector("svg.lucide-arrow-left")).not.toBeNull();
  });

  it("speaks the caller's language", () => {
    render(<DirectionToggle locale="zh-CN" value={-1} onChange={() => {}} />);
    expect(screen.getByRole("button", { name: "负向 (−1)，点击切换" })).toHaveAttribute(
      "title",
      "负向 (−1)",
    );
  });
});
