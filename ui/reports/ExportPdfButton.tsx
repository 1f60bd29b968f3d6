import { LoaderCircleIcon, PrinterIcon } from "lucide-react";
import { useRef, useState } from "react";
import { useAppStore, useLocale } from "../core/store";
import { translate } from "../core/texts";
import { Button, Tooltip, TooltipContent, TooltipTrigger } from "../kit";
import { exportChainPdf, exportTimestamp } from "./exportPdf";
import { reportLocale, reportTexts } from "./reportTexts";

/**
 * The workspace title line's button that exports the edited chain as an A4 PDF report. While
 * an export runs it spins, is disabled, and a second click does nothing.
 */
export function ExportPdfButton() {
  const locale = useLocale();
  const [busy, setBusy] = useState(false);
  const running = useRef(false);

  const exportReport = async () => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      // The inputs draw the chart and the diagram: loaded with the export, not the page.
      const { chainReportInputOf } = await import("./reportInputs");
      const state = useAppStore.getState();
      await exportChainPdf(chainReportInputOf(state, exportTimestamp(reportLocale(state.locale))));
    } catch (error) {
      const current = useAppStore.getState().locale;
      console.error(translate(current, "chain.exportPdfFailed"), error);
      window.alert(error instanceof Error ? error.message : reportTexts(current).exportPdfFailed);
    } finally {
      running.current = false;
      setBusy(false);
    }
  };

  const label = translate(locale, busy ? "chain.exportPdfBusyAria" : "chain.exportPdfAria");
  const title = translate(locale, busy ? "chain.exportPdfBusyTitle" : "chain.exportPdfTitle");
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button
          type="button"
          data-slot="export-pdf-button"
          variant="ghost"
          size="sm"
          aria-label={label}
          aria-busy={busy}
          disabled={busy}
          onClick={() => void exportReport()}
        >
          {busy ? (
            <LoaderCircleIcon className="size-3.5 animate-spin" aria-hidden="true" />
          ) : (
            <PrinterIcon className="size-3.5" aria-hidden="true" />
          )}
        </Button>
      </TooltipTrigger>
      <TooltipContent side="bottom">{title}</TooltipContent>
    </Tooltip>
  );
}
