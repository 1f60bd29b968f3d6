import { useCallback, useEffect, useId, useRef, useState } from "react";
import { shownProjectName } from "../core/records";
import { translate } from "../core/texts";
import { Button, Dialog, DialogDescription, DialogTitle } from "../kit";
import { useLocale, useProjectName } from "../workspace/storeHooks";
import type { UnsavedChangesAnswer } from "./menuCommands";
import {
  ShellDialogBody,
  ShellDialogContent,
  ShellDialogFooter,
  ShellDialogHeader,
} from "./shellDialog";

/**
 * The question whether to save the project's unsaved changes before it is replaced: Save (the
 * default, focused at opening), Don't Save and Cancel; Escape, the close button and a click
 * outside answer Cancel.
 */
export function UnsavedChangesDialog({
  open,
  onAnswer,
}: {
  open: boolean;
  onAnswer: (answer: UnsavedChangesAnswer) => void;
}) {
  const locale = useLocale();
  const projectName = useProjectName();
  const saveRef = useRef<HTMLButtonElement>(null);
  const descriptionId = useId();
  const t = (key: string) => translate(locale, key);
  return (
    <Dialog open={open} onOpenChange={(next) => next || onAnswer("cancel")}>
      <ShellDialogContent
        aria-describedby={descriptionId}
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          saveRef.current?.focus();
        }}
      >
        <ShellDialogHeader>
          <DialogTitle>{t("unsavedChanges.title")}</DialogTitle>
        </ShellDialogHeader>
        <ShellDialogBody>
          <DialogDescription id={descriptionId} className="text-foreground">
            {translate(locale, "unsavedChanges.description", {
              name: shownProjectName(projectName, locale),
            })}
          </DialogDescription>
        </ShellDialogBody>
        <ShellDialogFooter>
          <Button type="button" variant="outline" size="sm" onClick={() => onAnswer("discard")}>
            {t("unsavedChanges.dontSave")}
          </Button>
          <Button type="button" variant="outline" size="sm" onClick={() => onAnswer("cancel")}>
            {t("common.cancel")}
          </Button>
          <Button ref={saveRef} type="button" size="sm" onClick={() => onAnswer("save")}>
            {t("unsavedChanges.save")}
          </Button>
        </ShellDialogFooter>
      </ShellDialogContent>
    </Dialog>
  );
}

/**
 * The state of the unsaved-changes question: `ask` shows it and completes with the answer.
 * While it is shown, a second `ask` (a second Ctrl+O, say) completes at once with Cancel, and
 * the question shown stays.
 */
export function useUnsavedChangesQuestion() {
  const [open, setOpen] = useState(false);
  const pending = useRef<((answer: UnsavedChangesAnswer) => void) | null>(null);
  const ask = useCallback((): Promise<UnsavedChangesAnswer> => {
    if (pending.current !== null) return Promise.resolve("cancel");
    return new Promise((resolve) => {
      pending.current = resolve;
      setOpen(true);
    });
  }, []);
  const answer = useCallback((value: UnsavedChangesAnswer) => {
    const resolve = pending.current;
    pending.current = null;
    setOpen(false);
    resolve?.(value);
  }, []);
  // A question still open when the bar goes away is answered Cancel: nothing is replaced.
  useEffect(() => () => pending.current?.("cancel"), []);
  return { open, ask, answer };
}
