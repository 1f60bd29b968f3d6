import { useState, type ReactNode } from "react";
import { SettingsIcon } from "lucide-react";
import type { ChainHeader } from "../core/records";
import { appActions } from "../core/store";
import { useActiveChainId, useHeader, useHeaderDialogOpen, useLocale } from "./storeHooks";
import { translate } from "../core/texts";
import {
  Button,
  cn,
  DateField,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
  Input,
  Label,
  Select,
  SelectContent,
  SelectItem,
  SelectTrigger,
  SelectValue,
  Textarea,
  Tooltip,
  TooltipContent,
  TooltipTrigger,
} from "../kit";

/** The axes offered, in list order. */
export const axisChoices = ["X", "Y", "Z"] as const;

/** A label over its field, spanning `span` of the twelve columns from 640 px. */
function HeaderField({
  id,
  label,
  span,
  children,
}: {
  id: string;
  label: string;
  span: string;
  children: ReactNode;
}) {
  return (
    <div className={cn("flex min-w-0 flex-col gap-1.5", span)}>
      <Label htmlFor={id}>{label}</Label>
      {children}
    </div>
  );
}

/**
 * The chain's header information, edited on a copy of its own: the copy follows the store's
 * header while the dialog is open and nothing has been typed yet; Save writes the whole copy,
 * every other way of closing drops it.
 */
export function ChainInfoDialog() {
  const locale = useLocale();
  const header = useHeader();
  const open = useHeaderDialogOpen();
  const chainId = useActiveChainId();
  const text = (key: string) => translate(locale, key);

  const [pending, setPending] = useState<ChainHeader>(header);
  const [edited, setEdited] = useState(false);
  // What the copy was last taken from; when the dialog opens, or the store's header or chain
  // changes while it is open, the copy is taken again (an edited copy keeps following only a
  // change of chain, so no edit lands on another chain).
  const [source, setSource] = useState({ open, header, chainId });
  if (source.open !== open || source.header !== header || source.chainId !== chainId) {
    const opened = open && !source.open;
    const chainChanged = chainId !== source.chainId;
    setSource({ open, header, chainId });
    if (open && (opened || chainChanged || !edited)) {
      setPending(header);
      setEdited(false);
    }
  }

  const edit = (patch: Partial<ChainHeader>) => {
    setPending((current) => ({ ...current, ...patch }));
    setEdited(true);
  };
  const textField = (field: keyof ChainHeader) => ({
    value: pending[field],
    onChange: (event: { currentTarget: { value: string } }) =>
      edit({ [field]: event.currentTarget.value }),
  });
  const axis = pending.axis === "" ? "Z" : pending.axis;
  const axisItems = (axisChoices as readonly string[]).includes(axis)
    ? axisChoices
    : [...axisChoices, axis];

  return (
    <Dialog open={open} onOpenChange={appActions.setHeaderDialogOpen}>
      <Tooltip>
        <TooltipTrigger asChild>
          <DialogTrigger asChild>
            <Button
              type="button"
              variant="ghost"
              size="sm"
              className="px-2"
              aria-label={text("chainHeader.trigger")}
            >
              <SettingsIcon className="size-3.5" aria-hidden="true" />
            </Button>
          </DialogTrigger>
        </TooltipTrigger>
        <TooltipContent>{text("chainHeader.trigger")}</TooltipContent>
      </Tooltip>
      <DialogContent className="flex max-h-[90vh] flex-col gap-0 p-0 sm:max-w-2xl">
        <DialogHeader className="border-b px-6 py-4">
          <DialogTitle>{text("chainHeader.title")}</DialogTitle>
          <DialogDescription>{text("chainHeader.description")}</DialogDescription>
        </DialogHeader>
        <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto px-6 py-4">
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-12">
            <HeaderField id="hdr-id" label={text("chainHeader.interfaceId")} span="sm:col-span-2">
              <Input id="hdr-id" {...textField("interfaceId")} />
            </HeaderField>
            <HeaderField id="hdr-axis" label={text("chainHeader.axis")} span="sm:col-span-2">
              <Select value={axis} onValueChange={(value) => edit({ axis: value })}>
                <SelectTrigger id="hdr-axis" className="h-8 w-full">
                  <SelectValue />
                </SelectTrigger>
                <SelectContent>
                  {axisItems.map((choice) => (
                    <SelectItem key={choice} value={choice}>
                      {choice}
                    </SelectItem>
                  ))}
                </SelectContent>
              </Select>
            </HeaderField>
            <HeaderField
              id="hdr-interface"
              label={text("chainHeader.interfaceDescription")}
              span="sm:col-span-8"
            >
              <Input id="hdr-interface" {...textField("calculatedInterface")} />
            </HeaderField>
          </div>
          <div className="grid grid-cols-1 gap-3 sm:grid-cols-12">
            <HeaderField id="hdr-doc" label={text("chainHeader.documentCode")} span="sm:col-span-3">
              <Input id="hdr-doc" {...textField("documentCode")} />
            </HeaderField>
            <HeaderField
              id="hdr-designers"
              label={text("chainHeader.responsibleDesigners")}
              span="sm:col-span-3"
            >
              <Input id="hdr-designers" {...textField("responsibleDesigners")} />
            </HeaderField>
            <HeaderField id="hdr-version" label={text("chainHeader.version")} span="sm:col-span-2">
              <Input id="hdr-version" {...textField("version")} />
            </HeaderField>
            <HeaderField id="hdr-date" label={text("chainHeader.date")} span="sm:col-span-4">
              <DateField
                id="hdr-date"
                value={pending.date}
                onChange={(date) => edit({ date })}
                locale={locale}
                placeholder={text("chainHeader.datePlaceholder")}
                todayLabel={text("chainHeader.today")}
                showToday
              />
            </HeaderField>
          </div>
          <HeaderField id="hdr-notes" label={text("chainHeader.notes")} span="">
            <Textarea id="hdr-notes" rows={5} {...textField("notes")} />
          </HeaderField>
        </div>
        <DialogFooter className="border-t px-6 py-4">
          <Button
            type="button"
            variant="outline"
            size="sm"
            onClick={() => appActions.setHeaderDialogOpen(false)}
          >
            {text("common.cancel")}
          </Button>
          <Button
            type="button"
            size="sm"
            onClick={() => {
              appActions.setHeader(pending);
              appActions.setHeaderDialogOpen(false);
            }}
          >
            {text("chainHeader.save")}
          </Button>
        </DialogFooter>
      </DialogContent>
    </Dialog>
  );
}
