import { useState } from "react";
import type { ShaftHoleAlign } from "../core/records";
import { useLocale } from "./storeHooks";
import { translate } from "../core/texts";
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
  steadyFocusClasses,
  Tooltip,
  TooltipContent,
  TooltipTrigger,
} from "../kit";

/** The alignments the menu offers, in menu order. */
export const alignmentOptions = [
  { value: "center", labelKey: "chain.alignCenter" },
  { value: "left", labelKey: "chain.alignLeft" },
  { value: "right", labelKey: "chain.alignRight" },
] as const satisfies readonly { value: ShaftHoleAlign; labelKey: string }[];

/** Label key of an alignment; anything but left and right reads as floating. */
function labelKeyOf(align: string): string {
  return (alignmentOptions.find((option) => option.value === align) ?? alignmentOptions[0])
    .labelKey;
}

const shaftCentreX: Readonly<Record<string, number>> = { left: 7.5, right: 16.5 };

/** The hole as an open circle with the shaft as a filled one at its alignment. */
export function AlignmentIcon({ align, className }: { align: string; className?: string }) {
  return (
    <svg
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={1.5}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={className}
      aria-hidden="true"
    >
      <circle cx="12" cy="12" r="9" />
      <circle cx={shaftCentreX[align] ?? 12} cy="12" r="4.5" fill="currentColor" stroke="none" />
    </svg>
  );
}

/**
 * The fit row's alignment: an icon button opening a menu of the three alignments. The menu
 * itself is mounted on the button's first use: a mounted menu listens to every key press of the
 * document, so a long chain of fit rows with their menus all mounted made each keystroke slower
 * the more fit rows there were.
 */
export function AlignmentMenu({
  align,
  onChange,
}: {
  align: string;
  onChange: (value: ShaftHoleAlign) => void;
}) {
  const locale = useLocale();
  const [used, setUsed] = useState(false);
  const [open, setOpen] = useState(false);
  const label = translate(locale, labelKeyOf(align));
  const buttonProps = {
    type: "button",
    variant: "ghost",
    size: "icon-xs",
    "aria-label": translate(locale, "chain.alignMenuAria", { label }),
    className: steadyFocusClasses,
    children: <AlignmentIcon align={align} className="size-5" />,
  } as const;

  if (!used) {
    // Opens as the menu's own trigger would: a primary press without Ctrl, or Enter, Space or
    // the down arrow.
    const start = () => {
      setUsed(true);
      setOpen(true);
    };
    return (
      <Tooltip>
        <TooltipTrigger asChild>
          <Button
            {...buttonProps}
            aria-haspopup="menu"
            aria-expanded={false}
            onPointerDown={(event) => {
              if (event.button !== 0 || event.ctrlKey) return;
              event.preventDefault();
              start();
            }}
            onKeyDown={(event) => {
              if (event.key !== "Enter" && event.key !== " " && event.key !== "ArrowDown") return;
              event.preventDefault();
              start();
            }}
          />
        </TooltipTrigger>
        <TooltipContent>{label}</TooltipContent>
      </Tooltip>
    );
  }

  return (
    <DropdownMenu open={open} onOpenChange={setOpen}>
      <Tooltip>
        <TooltipTrigger asChild>
          <DropdownMenuTrigger asChild>
            <Button {...buttonProps} />
          </DropdownMenuTrigger>
        </TooltipTrigger>
        <TooltipContent>{label}</TooltipContent>
      </Tooltip>
      <DropdownMenuContent align="end" className="w-auto">
        <DropdownMenuRadioGroup
          value={align}
          onValueChange={(value) => onChange(value as ShaftHoleAlign)}
        >
          {alignmentOptions.map((option) => (
            <DropdownMenuRadioItem
              key={option.value}
              value={option.value}
              className="whitespace-nowrap"
            >
              <AlignmentIcon align={option.value} className="size-4" />
              {translate(locale, option.labelKey)}
            </DropdownMenuRadioItem>
          ))}
        </DropdownMenuRadioGroup>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
