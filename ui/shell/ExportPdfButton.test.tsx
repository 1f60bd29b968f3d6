import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { appActions, appStore } from "../core/store";
import { TooltipProvider } from "../kit";
import { deferred } from "../testing/fakeHost";
import { threeChainProject } from "../testing/reportFixtures";
import type { ChainReportInput } from "../reports/chainReport";
import { PdfExportError } from "../reports/exportPdf";
import { ExportPdfButton } from "./ExportPdfButton";

const exportMock = vi.hoisted(() => ({ run: vi.fn() }));

vi.mock("../reports/reportExport", () => ({
  exportChainPdf: (input: ChainReportInput) => exportMock.run(input),
}));

function renderButton() {
  render(
    <TooltipProvider>
      <ExportPdfButton />
    </TooltipProvider>,
  );
}

describe("ExportPdfButton", () => {
  beforeEach(() => {
    exportMock.run.mockReset();
    // The tooltip measures itself when it opens on hover.
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    act(() => {
      appActions.setLocale("en-US");
      appActions.loadProject(null, threeChainProject());
      appActions.selectChain("chain-nok");
    });
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.unstubAllGlobals();
  });

  test("exports the active chain as the workspace shows it; busy until the export ends", async () => {
    const running = deferred<void>();
    exportMock.run.mockReturnValue(running.promise);
    act(() => appActions.setHeader({ notes: "not yet saved" }));
    renderButton();

    await userEvent.click(screen.getByRole("button", { name: "Export PDF" }));
    const busy = await screen.findByRole("button", { name: "Exporting PDF" });
    expect(busy).toBeDisabled();
    expect(busy).toHaveAttribute("aria-busy", "true");
    expect(busy.querySelector("svg")).toHaveClass("animate-spin");

    await waitFor(() => expect(exportMock.run).toHaveBeenCalledTimes(1));
    // A second click while busy starts nothing.
    await userEvent.click(busy, { pointerEventsCheck: 0 });
    expect(exportMock.run).toHaveBeenCalledTimes(1);

    const [input] = exportMock.run.mock.calls[0] as [ChainReportInput];
    expect(input).toMatchObject({
      projectName: "Bracket",
      chainLabel: "ID 2 - Cover gap",
      locale: "en-US",
      header: { notes: "not yet saved" },
    });
    expect(input.analysis).toBe(appStore.getState().analysis);
    expect(input.diagramSvg).toMatch(/^<svg/);
    expect(input.distributionChartSvg).toMatch(/^<svg/);
    expect(input.exportedAt).toMatch(/^\d{1,2}\/\d{1,2}\/\d{4}, \d{1,2}:\d{2}:\d{2} [AP]M$/);

    await act(async () => running.resolve());
    expect(await screen.findByRole("button", { name: "Export PDF" })).toBeEnabled();
  });

  test("a failure is logged and its message shown; the button is ready again", async () => {
    act(() => appActions.setLocale("zh-CN"));
    exportMock.run.mockRejectedValue(new PdfExportError("无法加载 PDF 中文字体"));
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    renderButton();

    await userEvent.click(screen.getByRole("button", { name: "导出 PDF" }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith("无法加载 PDF 中文字体"));
    expect(logged.mock.calls[0][0]).toBe("导出 PDF 失败，请稍后重试。");
    expect(exportMock.run.mock.calls[0][0]).toMatchObject({ locale: "zh-CN" });
    expect(screen.getByRole("button", { name: "导出 PDF" })).toBeEnabled();
  });
});
