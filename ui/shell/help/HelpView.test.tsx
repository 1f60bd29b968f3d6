import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "../../core/store";
import { HelpView } from "./HelpView";
import { MarkdownArticle } from "./MarkdownArticle";

const startState = useAppStore.getState();

function systemLanguage(tag: string | undefined) {
  vi.spyOn(navigator, "language", "get").mockReturnValue(tag as string);
}

const topicButtons = () =>
  within(screen.getByRole("navigation")).getAllByRole("button") as HTMLButtonElement[];
const highlighted = () =>
  topicButtons()
    .filter((button) => button.dataset.active === "true")
    .map((button) => button.dataset.topic);
const articleHeading = () => screen.getByRole("heading", { level: 1 }).textContent;

beforeEach(() => {
  useAppStore.setState({ activeView: "help", activeHelpTopic: "user-guide", locale: "en-US" });
});

afterEach(() => {
  useAppStore.setState(startState, true);
  vi.restoreAllMocks();
});

describe("HelpView", () => {
  it("speaks Chinese on a Chinese system, whatever the interface language", () => {
    systemLanguage("zh-TW");
    render(<HelpView />);
    expect(screen.getByText("帮助文档")).toBeInTheDocument();
    expect(screen.getByText("计算方法与操作说明")).toBeInTheDocument();
    expect(articleHeading()).toBe("Kestrane 使用指南");
    expect(topicButtons().map((button) => button.textContent)).toContain(
      "孔轴公差孔轴配合、对齐方式、成对约束与间隙方差",
    );
  });

  it("speaks English on any other system, also with the Chinese interface", () => {
    systemLanguage("fr-FR");
    useAppStore.setState({ locale: "zh-CN" });
    render(<HelpView />);
    expect(screen.getByText("Help Docs")).toBeInTheDocument();
    expect(screen.getByText("Methods and operation notes")).toBeInTheDocument();
    expect(articleHeading()).toBe("Kestrane User Guide");
  });

  it("shows the user guide for an unknown stored topic, with no topic highlighted", () => {
    systemLanguage("en-US");
    useAppStore.setState({ activeHelpTopic: "removed-topic" });
    render(<HelpView />);
    expect(articleHeading()).toBe("Kestrane User Guide");
    expect(highlighted()).toEqual([]);
    expect(topicButtons().some((button) => button.hasAttribute("aria-current"))).toBe(false);
  });

  it("opens a topic from the list, highlights it and stores it", async () => {
    systemLanguage(undefined);
    render(<HelpView />);
    expect(highlighted()).toEqual(["user-guide"]);
    await userEvent.click(screen.getByRole("button", { name: /^Statistics and Process/ }));
    expect(useAppStore.getState().activeHelpTopic).toBe("statistics");
    expect(highlighted()).toEqual(["statistics"]);
    expect(articleHeading()).toBe("Statistics and Process Capability");
    expect(
      screen.getByText("Cp/Cpk, objective limits, and distribution comparison", {
        selector: "[data-slot=help-article] *",
      }),
    ).toBeInTheDocument();
  });
});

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
