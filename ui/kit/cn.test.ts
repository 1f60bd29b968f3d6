import { describe, expect, it } from "vitest";
import { cn } from "./cn";

describe("cn", () => {
  it.each([
    [["px-2", "px-4"], "px-4"],
    [["px-2", false, "", null, undefined, "py-1"], "px-2 py-1"],
    [["text-xs", { "font-medium": true, hidden: false }], "text-xs font-medium"],
    [[["bg-primary", "h-8"], "bg-muted"], "h-8 bg-muted"],
    [["p-2", "px-4"], "p-2 px-4"],
    [["px-4", "p-2"], "p-2"],
  ])("%j gives %j", (inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });

  it("merges the theme's own colour names", () => {
    expect(cn("bg-primary text-primary-foreground", "bg-destructive/10")).toBe(
      "text-primary-foreground bg-destructive/10",
    );
  });
});
