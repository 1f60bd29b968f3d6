import type { ComponentProps } from "react";
import { Button } from "./button";
import { Tooltip, TooltipContent, TooltipTrigger } from "./tooltip";

export type IconButtonProps = Omit<ComponentProps<typeof Button>, "aria-label"> & {
  /** The accessible name, also shown as the tooltip unless a tooltip of its own is given. */
  label: string;
  /** The tooltip, where it says more than the label. */
  tooltip?: string;
  /** Where the tooltip opens. */
  tooltipSide?: ComponentProps<typeof TooltipContent>["side"];
};

/** A ghost button that shows only an icon, named by its label and explained by a tooltip. */
export function IconButton({
  label,
  tooltip = label,
  tooltipSide = "bottom",
  children,
  ...props
}: IconButtonProps) {
  return (
    <Tooltip>
      <TooltipTrigger asChild>
        <Button type="button" variant="ghost" aria-label={label} {...props}>
          {children}
        </Button>
      </TooltipTrigger>
      <TooltipContent side={tooltipSide}>{tooltip}</TooltipContent>
    </Tooltip>
  );
}
