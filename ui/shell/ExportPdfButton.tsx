import { LoaderCircleIcon, PrinterIcon } from "lucide-react";
import { useRef, useState } from "react";
import { useLocale } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { Button, Tooltip, TooltipContent, TooltipTrigger } from "../kit";
import { prepareReports } from "../reports/reportWarmUp";
import { exportChainReport } from "./chainReportCommand";

/**
 * The button the shell puts into the workspace's title line: it exports the edited chain as an
 * A4 PDF report. While an export runs it spins, is disabled, and a second click does nothing.
 * The pointer on it or the keyboard focus prepares the first report of the run.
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
      await exportChainReport();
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
          onPointerEnter={prepareReports}
          onFocus={prepareReports}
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
