import { useId, useRef, useState, type KeyboardEvent } from "react";
import { useLocale } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { Button, Dialog, DialogDescription, DialogTitle, Input, Label } from "../kit";
import {
  type DialogOpenProps,
  ShellDialogBody,
  ShellDialogContent,
  ShellDialogFooter,
  ShellDialogHeader,
} from "./shellDialog";

interface NameDialogTexts {
  title: string;
  description: string;
  label: string;
}

/**
 * A dialog with one project-name field: filled with `initialName` every time it opens (and
 * again when `initialName` changes while it is open); OK or Enter hands the text exactly as
 * typed to `onConfirm` and closes; Cancel, Escape and a click outside change nothing.
 */
export function NameDialog({
  open,
  onOpenChange,
  fieldId,
  texts,
  initialName,
  onConfirm,
}: DialogOpenProps & {
  fieldId: string;
  texts: NameDialogTexts;
  initialName: string;
  onConfirm: (name: string) => void;
}) {
  const locale = useLocale();
  const fieldRef = useRef<HTMLInputElement>(null);
  const [name, setName] = useState(initialName);
  // The field is refilled on every opening and whenever the given name changes meanwhile.
  const [filledFrom, setFilledFrom] = useState({ open, initialName });
  if (filledFrom.open !== open || filledFrom.initialName !== initialName) {
    setFilledFrom({ open, initialName });
    if (open) setName(initialName);
  }
  const descriptionId = useId();

  const confirm = () => {
    onConfirm(name);
    onOpenChange(false);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    // Enter that ends an input-method composition only commits the composed text.
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    confirm();
  };

  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <ShellDialogContent
        aria-describedby={descriptionId}
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          fieldRef.current?.focus();
        }}
      >
        <ShellDialogHeader>
          <DialogTitle>{texts.title}</DialogTitle>
          <DialogDescription id={descriptionId}>{texts.description}</DialogDescription>
        </ShellDialogHeader>
        <ShellDialogBody className="flex flex-col gap-2">
          <Label htmlFor={fieldId}>{texts.label}</Label>
          <Input
            ref={fieldRef}
            id={fieldId}
            value={name}
            placeholder={translate(locale, "common.unnamedProject")}
            onChange={(event) => setName(event.target.value)}
            onKeyDown={onKeyDown}
          />
        </ShellDialogBody>
        <ShellDialogFooter>
          <Button type="button" variant="outline" size="sm" onClick={() => onOpenChange(false)}>
            {translate(locale, "common.cancel")}
          </Button>
          <Button type="button" size="sm" onClick={confirm}>
            {translate(locale, "common.ok")}
          </Button>
        </ShellDialogFooter>
      </ShellDialogContent>
    </Dialog>
  );
}
