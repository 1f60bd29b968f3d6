import { configure, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appActions, appStore } from "../core/store";
import { TooltipProvider } from "../kit";
import type { ProjectReportInput } from "../reports/projectReport";
import { deferred } from "../testing/fakeHost";
import { TopMenuBar } from "./TopMenuBar";

// Menus and dialogs driven through user events take a while on a loaded machine.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5_000 });

const exportProjectPdf = vi.hoisted(() => vi.fn<(input: ProjectReportInput) => Promise<void>>());
vi.mock("../reports/reportExport", () => ({ exportProjectPdf }));

let alerts: string[];

async function printReport() {
  const user = userEvent.setup();
  await user.click(screen.getByRole("menuitem", { name: "File" }));
  await user.click(await screen.findByRole("menuitem", { name: "Print Project Report" }));
}

beforeEach(() => {
  alerts = [];
  vi.stubGlobal("alert", (message: string) => alerts.push(message));
  localStorage.clear();
  appActions.setLocale("en-US");
  appActions.newProject("Bracket");
  exportProjectPdf.mockReset();
  render(
    <TooltipProvider>
      <TopMenuBar />
    </TooltipProvider>,
  );
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("project report", () => {
  it("covers every chain in order and leaves the store, updatedAt included, as it was", async () => {
    appActions.addToleranceChain();
    appActions.setHeader({ calculatedInterface: "Gap" });
    const before = appStore.getState();
    exportProjectPdf.mockResolvedValue(undefined);
    await printReport();
    await waitFor(() => expect(exportProjectPdf).toHaveBeenCalledOnce());
    const input = exportProjectPdf.mock.calls[0][0];
    expect(input.projectName).toBe("Bracket");
    expect(input.locale).toBe("en-US");
    expect(input.summaryRows).toHaveLength(2);
    expect(input.chains.map((chain) => chain.chainLabel)).toEqual(["ID 1", "ID 2 - Gap"]);
    expect(input.chains[0].diagramSvg).toMatch(/^<svg/);
    expect(input.chains[0].distributionChartSvg).toMatch(/^<svg/);
    expect(input.chains[1].diagramSvg).toBeUndefined(); // a chain without rows draws nothing
    expect(input.chains.every((chain) => chain.exportedAt === input.exportedAt)).toBe(true);
    const after = appStore.getState();
    expect(after.project).toBe(before.project);
    expect(after.project.updatedAt).toBe(before.project.updatedAt);
    expect(alerts).toEqual([]);
  });

  it("runs once at a time; the entry reads busy and is disabled until the report ends", async () => {
    const running = deferred<void>();
    exportProjectPdf.mockReturnValue(running.promise);
    await printReport();
    const user = userEvent.setup();
    await user.click(screen.getByRole("menuitem", { name: "File" }));
    const busy = await screen.findByRole("menuitem", { name: "Generating project report…" });
    expect(busy).toHaveAttribute("data-disabled");
    await user.click(busy);
    expect(exportProjectPdf).toHaveBeenCalledOnce();
    running.resolve();
    expect(
      await screen.findByRole("menuitem", { name: "Print Project Report" }),
    ).not.toHaveAttribute("data-disabled");
  });

  it.each([
    ["an error's own message", new Error("无法加载 PDF 中文字体"), "无法加载 PDF 中文字体"],
    [
      "the report text for a refusal text",
      "forbidden path: /x.pdf",
      "Failed to export project PDF. Please try again later.",
    ],
  ])("tells a failure with %s, logs it and clears the busy flag", async (_, failure, shown) => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    exportProjectPdf.mockRejectedValue(failure);
    await printReport();
    await waitFor(() => expect(alerts).toEqual([shown]));
    expect(logged).toHaveBeenCalledWith(
      "Failed to export project PDF. Please try again later.",
      failure,
    );
    const user = userEvent.setup();
    await user.click(screen.getByRole("menuitem", { name: "File" }));
    expect(
      await screen.findByRole("menuitem", { name: "Print Project Report" }),
    ).toBeInTheDocument();
  });
});
