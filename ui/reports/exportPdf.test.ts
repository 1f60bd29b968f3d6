import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { installBrowserFiles } from "../core/browserFileSeam";
import { installFakeBrowserFiles } from "../testing/fakeBrowserFiles";
import { installFakeHost, type FakeHost } from "../testing/fakeHost";
import { okChainReportInput } from "../testing/reportFixtures";
import type { ChainReportInput } from "./chainReport";
import { chainPdfFileName, PdfExportError, savePdf } from "./exportPdf";
import { projectPdfFileName, type ProjectReportInput } from "./projectReport";
import { exportChainPdf } from "./reportExport";

const build = vi.hoisted(() => ({ failure: undefined as unknown }));

// The document itself is built in the browser tests; here only what happens around it.
vi.mock("./chainReport", () => ({
  buildChainReport: async () => {
    if (build.failure !== undefined) throw build.failure;
    return { output: () => new Uint8Array([37, 80, 68, 70]).buffer };
  },
}));

const input = okChainReportInput;

describe("file names", () => {
  test.each([
    ["Bracket", "7", "en-US", "Bracket_7_chain-report.pdf"],
    ["  Bracket  ", "7", "en-US", "Bracket_7_chain-report.pdf"],
    ["   ", "7", "en-US", "Untitled Project_7_chain-report.pdf"],
    ["", "7", "zh-CN", "未命名项目_7_尺寸链.pdf"],
    ["A:B", "", "en-US", "A_B_chain_chain-report.pdf"],
    ['<>:"/\\|?*', "1/2", "en-US", "__________1_2_chain-report.pdf"],
    ["Bracket", "  ", "en-US", "Bracket_  _chain-report.pdf"],
  ])("chain report of %j, id %j (%s): %s", (projectName, interfaceId, locale, expected) => {
    const base = input();
    const name = chainPdfFileName({
      ...base,
      projectName,
      header: { ...base.header, interfaceId },
      locale: locale as ChainReportInput["locale"],
    });
    expect(name).toBe(expected);
  });

  test.each([
    ["Bracket?", "en-US", "Bracket__project-tolerance-analysis.pdf"],
    [" ", "en-US", "Untitled Project_project-tolerance-analysis.pdf"],
    ["支架", "zh-CN", "支架_项目公差分析.pdf"],
  ])("project report of %j (%s): %s", (projectName, locale, expected) => {
    const report = { projectName, locale } as ProjectReportInput;
    expect(projectPdfFileName(report)).toBe(expected);
  });
});

describe("saving and exporting", () => {
  let host: FakeHost;

  beforeEach(() => {
    build.failure = undefined;
    host = installFakeHost();
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  test("saves through the dialog with the PDF filter, writes the bytes, opens the file", async () => {
    host.saveAnswer = "/home/u/Bracket_1_chain-report.pdf";
    await exportChainPdf(input());
    const [dialog] = host.callsOf("plugin:dialog|save");
    expect(dialog.args).toEqual({
      options: {
        title: "Export PDF",
        defaultPath: "Bracket_1_chain-report.pdf",
        filters: [{ name: "PDF", extensions: ["pdf"] }],
      },
    });
    expect([...host.files.get("/home/u/Bracket_1_chain-report.pdf")!]).toEqual([37, 80, 68, 70]);
    expect(host.callsOf("plugin:opener|open_path")[0].args).toEqual({
      path: "/home/u/Bracket_1_chain-report.pdf",
    });
  });

  test("a cancelled dialog writes and opens nothing, and is no failure", async () => {
    host.saveAnswer = null;
    await expect(exportChainPdf(input({ locale: "zh-CN" }))).resolves.toBeUndefined();
    expect(host.callsOf("plugin:dialog|save")[0].args).toMatchObject({
      options: { title: "导出 PDF" },
    });
    expect(host.callsOf("plugin:fs|write_file")).toHaveLength(0);
    expect(host.callsOf("plugin:opener|open_path")).toHaveLength(0);
  });

  test("a saved file that cannot be opened is only a console warning", async () => {
    host.saveAnswer = "/home/u/r.pdf";
    host.openPathAnswer = () => {
      throw "Not allowed to open path /home/u/r.pdf";
    };
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await expect(savePdf(new Uint8Array([1]), "r.pdf", "Export PDF")).resolves.toBeUndefined();
    expect(host.files.has("/home/u/r.pdf")).toBe(true);
    expect(warn).toHaveBeenCalledWith(
      "PDF saved but could not be opened automatically:",
      "Not allowed to open path /home/u/r.pdf",
    );
  });

  test.each([
    ["an error gives its message", new Error("无法渲染尺寸链示意图"), "无法渲染尺寸链示意图"],
    ["a PdfExportError passes as it was", new PdfExportError("as it was"), "as it was"],
    [
      "a text is no error: the locale's failure text",
      "boom",
      "Failed to export PDF. Please try again later.",
    ],
  ])("building fails: %s", async (_, failure, message) => {
    build.failure = failure;
    const error = await exportChainPdf(input()).catch((caught: unknown) => caught);
    expect(error).toBeInstanceOf(PdfExportError);
    expect(error).toMatchObject({ name: "PdfExportError", message });
    if (failure instanceof Error) {
      // Built in the report thread: what comes back is a copy of the failure.
      const copy = failure instanceof PdfExportError ? error : (error as Error).cause;
      expect(copy).toMatchObject({ name: failure.name, message: failure.message });
    } else expect((error as Error).cause).toBe(failure);
    expect(host.callsOf("plugin:dialog|save")).toHaveLength(0);
  });

  test("a refused write fails with the locale's text and the host's refusal as cause", async () => {
    host.saveAnswer = "/etc/r.pdf";
    host.forbidden.add("/etc/r.pdf");
    const error = await exportChainPdf(input({ locale: "zh-CN" })).catch(
      (caught: unknown) => caught,
    );
    expect(error).toBeInstanceOf(PdfExportError);
    expect((error as Error).message).toBe("导出 PDF 失败，请稍后重试。");
    expect((error as Error).cause).toBe("forbidden path: /etc/r.pdf");
    expect(host.callsOf("plugin:opener|open_path")).toHaveLength(0);
  });
});

describe("without the desktop host", () => {
  afterEach(() => {
    installBrowserFiles(null);
    vi.restoreAllMocks();
  });

  test("the bytes are offered as a download and its address shown in a tab", async () => {
    const files = installFakeBrowserFiles();
    files.address = "blob:report";
    const opened = vi.spyOn(window, "open").mockImplementation(() => null);

    await savePdf(new Uint8Array([1, 2]), "Bracket_1_chain-report.pdf", "Export PDF");
    expect(files.downloads).toEqual([
      {
        content: new Uint8Array([1, 2]),
        mediaType: "application/pdf",
        fileName: "Bracket_1_chain-report.pdf",
      },
    ]);
    expect(opened).toHaveBeenCalledWith("blob:report", "_blank", "noopener");
  });
});
