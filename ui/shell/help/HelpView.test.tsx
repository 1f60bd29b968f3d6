import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../core/store";
import { HelpView } from "./HelpView";

// The articles' own rendering is tested with MarkdownArticle; here only the choice of the text
// matters, so the article shows its first line (the heading).
vi.mock("./MarkdownArticle", () => ({
  MarkdownArticle: ({ content }: { content: string }) => (
    <article data-slot="markdown-article">{content.split("\n")[0].replace(/^# /, "")}</article>
  ),
}));

const startState = appStore.getState();

function systemLanguage(tag: string | undefined) {
  vi.spyOn(navigator, "language", "get").mockReturnValue(tag as string);
}

// Plain selectors: role queries compute styles for every element, which is slow in jsdom.
const topicButtons = () => [
  ...document.querySelectorAll<HTMLButtonElement>("[data-slot=help-topic-list] button"),
];
const highlighted = () =>
  topicButtons()
    .filter((button) => button.dataset.active === "true")
    .map((button) => button.dataset.topic);
const articleHeading = () => document.querySelector("[data-slot=markdown-article]")?.textContent;

beforeEach(() => {
  appStore.setState({ activeView: "help", activeHelpTopic: "user-guide", locale: "en-US" });
});

afterEach(() => {
  appStore.setState(startState, true);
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
    appStore.setState({ locale: "zh-CN" });
    render(<HelpView />);
    expect(screen.getByText("Help Docs")).toBeInTheDocument();
    expect(screen.getByText("Methods and operation notes")).toBeInTheDocument();
    expect(articleHeading()).toBe("Kestrane User Guide");
  });

  it("shows the user guide for an unknown stored topic, with no topic highlighted", () => {
    systemLanguage("en-US");
    appStore.setState({ activeHelpTopic: "removed-topic" });
    render(<HelpView />);
    expect(articleHeading()).toBe("Kestrane User Guide");
    expect(highlighted()).toEqual([]);
    expect(topicButtons().some((button) => button.hasAttribute("aria-current"))).toBe(false);
  });

  it("opens a topic from the list, highlights it and stores it", async () => {
    systemLanguage(undefined);
    render(<HelpView />);
    expect(highlighted()).toEqual(["user-guide"]);
    const statistics = topicButtons().find((button) => button.dataset.topic === "statistics");
    await userEvent.click(statistics!);
    expect(appStore.getState().activeHelpTopic).toBe("statistics");
    expect(highlighted()).toEqual(["statistics"]);
    expect(articleHeading()).toBe("Statistics and Process Capability");
    expect(
      screen.getByText("Cp/Cpk, objective limits, and distribution comparison", {
        selector: "[data-slot=help-article] *",
      }),
    ).toBeInTheDocument();
  });
});
