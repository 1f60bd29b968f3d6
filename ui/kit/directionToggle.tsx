import { ArrowLeftIcon, ArrowRightIcon } from "lucide-react";
import { useStore } from "zustand";
import { appStore } from "../core/store";
import { translate } from "../core/texts";
import { Button } from "./button";
import { cn } from "./cn";

/** An empty direction counts as positive. */
export function isPositiveDirection(value: number | null | undefined): boolean {
  return value === null || value === undefined || value >= 0;
}

export function DirectionToggle({
  value,
  onChange,
  className,
}: {
  value: number | null | undefined;
  onChange: (value: 1 | -1) => void;
  className?: string;
}) {
  const locale = useStore(appStore, (state) => state.locale);
  const positive = isPositiveDirection(value);
  const Icon = positive ? ArrowRightIcon : ArrowLeftIcon;
  return (
    <Button
      type="button"
      variant="ghost"
      size="icon-xs"
      aria-label={translate(
        locale,
        positive ? "chain.directionPositiveToggle" : "chain.directionNegativeToggle",
      )}
      title={translate(locale, positive ? "chain.directionPositive" : "chain.directionNegative")}
      className={cn("shadow-none", className)}
      onClick={() => onChange(positive ? -1 : 1)}
    >
      <Icon className="size-4" aria-hidden="true" />
    </Button>
  );
}
