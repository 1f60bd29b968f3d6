import { appConfig } from "../core/identity";
import { useLocale } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { Button, Dialog, DialogDescription, DialogTitle } from "../kit";
import { openExternalUrlQuietly } from "./openExternalUrl";
import {
  type DialogOpenProps,
  ShellDialogBody,
  ShellDialogContent,
  ShellDialogFooter,
  ShellDialogHeader,
} from "./shellDialog";
import type { UpdateCheckResult } from "./updateCheck";

/**
 * The release date in the interface language; a text that reads as no date is shown as it
 * came, and a missing one shows nothing.
 */
export function releaseDateText(releasedAt: string | undefined, locale: string): string {
  if (releasedAt === undefined || releasedAt.trim() === "") return "";
  const date = new Date(releasedAt);
  return Number.isNaN(date.getTime()) ? releasedAt : date.toLocaleString(locale);
}

export interface UpdateDialogProps extends DialogOpenProps {
  /** The result to show; nothing is shown without one. */
  result: UpdateCheckResult | null | undefined;
}

/** Tells about a newer release and offers its download page and the download itself. */
export function UpdateDialog({ open, onOpenChange, result }: UpdateDialogProps) {
  const locale = useLocale();
  if (!result) return null;
  const released = releaseDateText(result.releasedAt, locale);
  const downloadUrl = result.downloadUrl ?? appConfig.downloadPageUrl;
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <ShellDialogContent data-testid="update-dialog">
        <ShellDialogHeader>
          <DialogTitle>{translate(locale, "update.title")}</DialogTitle>
          <DialogDescription>
            {translate(locale, "update.description", {
              current: result.currentVersion ?? "",
              latest: result.remoteVersion ?? "",
            })}
          </DialogDescription>
        </ShellDialogHeader>
        <ShellDialogBody className="flex flex-col gap-3 text-sm">
          <p className="break-all">{result.downloadLabel ?? downloadUrl}</p>
          {released !== "" && (
            <p className="text-xs text-muted-foreground">
              {translate(locale, "update.releasedAt", { date: released })}
            </p>
          )}
        </ShellDialogBody>
        <ShellDialogFooter className="sm:justify-between">
          <Button
            type="button"
            variant="outline"
            size="sm"
            onClick={() => openExternalUrlQuietly(appConfig.downloadPageUrl)}
          >
            {translate(locale, "update.openDownloadPage")}
          </Button>
          <div className="flex flex-col-reverse gap-2 sm:flex-row">
            <Button type="button" variant="ghost" size="sm" onClick={() => onOpenChange(false)}>
              {translate(locale, "common.cancel")}
            </Button>
            <Button type="button" size="sm" onClick={() => openExternalUrlQuietly(downloadUrl)}>
              {translate(locale, "update.download")}
            </Button>
          </div>
        </ShellDialogFooter>
      </ShellDialogContent>
    </Dialog>
  );
}
