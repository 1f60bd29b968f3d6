import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ReportingResizeObserver, stubLayout } from "../testing/layoutStubs";
import { Button } from "./button";
import { Dialog, DialogContent, DialogDescription, DialogTitle } from "./dialog";
import { IconButton } from "./iconButton";
import { ScrollArea } from "./scrollArea";
import { TooltipProvider } from "./tooltip";

afterEach(cleanup);

describe("Button", () => {
  it("renders a button with its slot, variant and size, passing other attributes through", () => {
    render(
      <Button variant="outline" size="sm" aria-label="Go" className="px-9" data-x="1">
        Go
      </Button>,
    );
    const button = screen.getByRole("button", { name: "Go" });
    expect(button.tagName).toBe("BUTTON");
    expect(button).toHaveAttribute("data-slot", "button");
    expect(button).toHaveAttribute("data-variant", "outline");
    expect(button).toHaveAttribute("data-size", "sm");
    expect(button).toHaveAttribute("data-x", "1");
    // The caller's class wins over the size's own padding.
    expect(button.className).toContain("px-9");
    expect(button.className).not.toMatch(/(^| )px-2\.5( |$)/);
  });

  it("with asChild renders the child element with the button's classes and data", () => {
    render(
      <Button asChild variant="link" size="lg" className="extra">
        <a href="https://example.com/">Site</a>
      </Button>,
    );
    const link = screen.getByRole("link", { name: "Site" });
    expect(link.tagName).toBe("A");
    expect(link).toHaveAttribute("href", "https://example.com/");
    expect(link).toHaveAttribute("data-slot", "button");
    expect(link).toHaveAttribute("data-variant", "link");
    expect(link).toHaveAttribute("data-size", "lg");
    expect(link.className).toContain("underline-offset-4");
    expect(link.className).toContain("h-9");
    expect(link.className).toContain("extra");
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("uses the defaults when no variant or size is given", () => {
    render(<Button>Plain</Button>);
    const button = screen.getByRole("button", { name: "Plain" });
    expect(button).toHaveAttribute("data-variant", "default");
    expect(button).toHaveAttribute("data-size", "default");
  });
});

describe("IconButton", () => {
  beforeEach(stubLayout);
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    [undefined, undefined, "Delete row", "bottom"],
    ["Delete item", "top" as const, "Delete item", "top"],
  ])(
    "with tooltip %j on side %j is named by its label and explains %j on the %s",
    async (tooltip, side, shown, shownSide) => {
      render(
        <TooltipProvider>
          <IconButton label="Delete row" tooltip={tooltip} tooltipSide={side} size="icon-xs">
            x
          </IconButton>
        </TooltipProvider>,
      );
      const button = screen.getByRole("button", { name: "Delete row" });
      expect(button).toHaveAttribute("data-variant", "ghost");
      expect(button).toHaveAttribute("data-size", "icon-xs");
      await userEvent.setup().hover(button);
      const content = document.querySelector("[data-slot=tooltip-content]");
      expect(content).toHaveTextContent(shown);
      expect(content).toHaveAttribute("data-side", shownSide);
    },
  );
});

describe("Dialog", () => {
  it("names its close cross 关闭 in every language and can go without it", () => {
    const { rerender } = render(
      <Dialog open>
        <DialogContent>
          <DialogTitle>Settings</DialogTitle>
          <DialogDescription>Project settings</DialogDescription>
        </DialogContent>
      </Dialog>,
    );
    const close = screen.getByRole("button", { name: "关闭" });
    expect(close).toHaveAttribute("data-slot", "dialog-close");
    expect(screen.getByRole("dialog")).toHaveAttribute("data-slot", "dialog-content");

    rerender(
      <Dialog open>
        <DialogContent showCloseButton={false}>
          <DialogTitle>Settings</DialogTitle>
          <DialogDescription>Project settings</DialogDescription>
        </DialogContent>
      </Dialog>,
    );
    expect(screen.queryByRole("button", { name: "关闭" })).toBeNull();
  });
});

describe("ScrollArea", () => {
  beforeEach(() => {
    stubLayout();
    vi.stubGlobal("ResizeObserver", ReportingResizeObserver);
    // Content ten times the view's size both ways: the area scrolls along both axes.
    for (const [name, px] of [
      ["offsetWidth", 100],
      ["offsetHeight", 100],
      ["clientWidth", 100],
      ["clientHeight", 100],
      ["scrollWidth", 1000],
      ["scrollHeight", 1000],
    ] as const) {
      vi.spyOn(HTMLElement.prototype, name, "get").mockReturnValue(px);
    }
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it("shows its bars while the pointer is over it without putting them in or taking them out", async () => {
    render(
      <ScrollArea>
        <p>content</p>
      </ScrollArea>,
    );
    const root = document.querySelector<HTMLElement>("[data-slot=scroll-area]")!;
    const viewport = root.querySelector<HTMLElement>("[data-slot=scroll-area-viewport]")!;
    const bars = () => [...root.querySelectorAll<HTMLElement>("[data-slot=scroll-area-scrollbar]")];
    const states = () => bars().map((bar) => [bar.dataset.orientation, bar.dataset.state]);
    const shown = (state: string) => [
      ["vertical", state],
      ["horizontal", state],
    ];

    fireEvent.pointerEnter(root);
    await waitFor(() => expect(states()).toEqual(shown("visible")));
    // The corner between the two bars has taken its place.
    await waitFor(() =>
      expect(root.style.getPropertyValue("--radix-scroll-area-corner-width")).toBe("100px"),
    );
    const first = bars();
    // WebKit lays out everything in the area again when an element comes into it or leaves it,
    // or when its style (the corner's size it carries) or the viewport's changes.
    const changes: string[] = [];
    const observer = new MutationObserver((records) =>
      changes.push(...records.map((each) => `${each.type} ${each.attributeName ?? ""}`)),
    );
    observer.observe(root, { childList: true, attributeFilter: ["style"] });
    observer.observe(viewport, { attributeFilter: ["style"] });

    fireEvent.pointerLeave(root);
    await waitFor(() => expect(states()).toEqual(shown("hidden")));
    fireEvent.pointerEnter(root);
    await waitFor(() => expect(states()).toEqual(shown("visible")));
    expect(bars()).toEqual(first);
    changes.push(
      ...observer.takeRecords().map((each) => `${each.type} ${each.attributeName ?? ""}`),
    );
    observer.disconnect();
    expect(changes).toEqual([]);
  });
});
