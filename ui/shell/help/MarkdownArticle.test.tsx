import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { MarkdownArticle } from "./MarkdownArticle";

describe("MarkdownArticle", () => {
  it("draws figures with their alternative text as caption, and none without", () => {
    const { container } = render(
      <MarkdownArticle content={"![A caption](/help/images/a.svg)\n\n![](/help/images/b.svg)"} />,
    );
    const figures = container.querySelectorAll("figure");
    expect(figures).toHaveLength(2);
    expect(figures[0].querySelector("figcaption")?.textContent).toBe("A caption");
    expect(figures[1].querySelector("figcaption")).toBeNull();
    // A figure never sits inside a paragraph.
    expect(container.querySelector("p figure")).toBeNull();
  });

  it("opens web links in a new window without a referrer, and keeps other links in place", () => {
    render(<MarkdownArticle content={"[site](https://example.com) and [part](#part)"} />);
    const site = screen.getByRole("link", { name: "site" });
    expect(site).toHaveAttribute("target", "_blank");
    expect(site).toHaveAttribute("rel", "noreferrer");
    expect(screen.getByRole("link", { name: "part" })).not.toHaveAttribute("target");
  });

  it("puts tables in a box that scrolls sideways and typesets inline and display math", () => {
    const { container } = render(
      <MarkdownArticle
        content={
          "| a | b |\n|---|---|\n| $x^2$ | 2 |\n\n$$\n\\sum_i \\sigma_i^2\n$$\n\n`x` and\n\n```ts\nconst a = 1;\n```"
        }
      />,
    );
    const box = container.querySelector("[data-slot=markdown-table]");
    expect(box).toHaveClass("overflow-x-auto");
    expect(box?.querySelector("table td .katex")).not.toBeNull();
    expect(container.querySelectorAll(".katex-display")).toHaveLength(1);
    expect(container.querySelector("article")?.className).toContain(
      "[&_.katex-display]:overflow-x-auto",
    );
    expect(container.querySelector("pre code.language-ts")?.textContent).toBe("const a = 1;\n");
    expect(container.querySelector("p > code")?.textContent).toBe("x");
  });
});
