import { ArrowLeftIcon, ArrowRightIcon } from "lucide-react";
import { translate, type Locale } from "../core/texts";
import { Button } from "./button";
import { cn } from "./cn";

/** An empty direction counts as positive. */
export function isPositiveDirection(value: number | null | undefined): boolean {
  return value === null || value === undefined || value >= 0;
}

/** A row's direction as an arrow that switches it, in the caller's language. */
export function DirectionToggle({
  locale,
  value,
  onChange,
  className,
}: {
  locale: Locale;
  value: number | null | undefined;
  onChange: (value: 1 | -1) => void;
  className?: string;
}) {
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
