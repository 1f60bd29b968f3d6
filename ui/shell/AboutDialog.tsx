import { useRef } from "react";
import { appAuthors, appConfig, appVersion, buildDate } from "../core/identity";
import { useLocale } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { Button, Dialog, DialogTitle } from "../kit";
import { openExternalUrlQuietly } from "./openExternalUrl";
import {
  type DialogOpenProps,
  ShellDialogBody,
  ShellDialogContent,
  ShellDialogFooter,
  ShellDialogHeader,
} from "./shellDialog";

/** The authors joined by the locale's long conjunction list ("A, B, and C" / "A、B和C"). */
export function authorList(locale: string, authors: readonly string[] = appAuthors): string {
  return new Intl.ListFormat(locale, { type: "conjunction", style: "long" }).format(authors);
}

/** Product name, authors, version, build date and the download page. */
export function AboutDialog({ open, onOpenChange }: DialogOpenProps) {
  const locale = useLocale();
  const okRef = useRef<HTMLButtonElement>(null);
  const rows: [string, string][] = [
    [translate(locale, "about.authors"), authorList(locale)],
    [translate(locale, "about.version"), appVersion],
    [translate(locale, "about.date"), buildDate],
  ];
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <ShellDialogContent
        aria-describedby={undefined}
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          okRef.current?.focus();
        }}
      >
        <ShellDialogHeader>
          <DialogTitle>{translate(locale, "about.title")}</DialogTitle>
        </ShellDialogHeader>
        <ShellDialogBody className="flex flex-col gap-4">
          <p className="text-base font-semibold tracking-tight">{appConfig.productName}</p>
          <dl className="grid grid-cols-[4rem_1fr] gap-x-3 gap-y-2.5 text-xs">
            {rows.map(([label, value]) => (
              <div key={label} className="contents">
                <dt className="text-muted-foreground">{label}</dt>
                <dd>{value}</dd>
              </div>
            ))}
          </dl>
          <Button
            type="button"
            variant="link"
            className="h-auto self-start p-0 text-xs"
            onClick={() => openExternalUrlQuietly(appConfig.downloadPageUrl)}
          >
            {translate(locale, "about.downloads")}
          </Button>
        </ShellDialogBody>
        <ShellDialogFooter>
          <Button ref={okRef} type="button" size="sm" onClick={() => onOpenChange(false)}>
            {translate(locale, "common.ok")}
          </Button>
        </ShellDialogFooter>
      </ShellDialogContent>
    </Dialog>
  );
}
