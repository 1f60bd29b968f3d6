import type { ItemType } from "../core/records";
import { translate, type Locale } from "../core/texts";
import { Button, steadyFocusClasses } from "./button";
import { cn } from "./cn";

/** A horizontal line with an arrowhead at each end. */
function LinearIcon() {
  return (
    <svg
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      className="size-3.5"
      aria-hidden="true"
    >
      <path d="M3 12h18" />
      <path d="M7 8l-4 4 4 4" />
      <path d="M17 8l4 4-4 4" />
    </svg>
  );
}

/** A circle holding a smaller filled circle. */
function FitIcon() {
  return (
    <svg
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      className="size-3.5"
      aria-hidden="true"
    >
      <circle cx="12" cy="12" r="9" />
      <circle cx="12" cy="12" r="4" fill="currentColor" stroke="none" />
    </svg>
  );
}

const pressedClasses =
  "aria-pressed:bg-primary/15 aria-pressed:text-primary aria-pressed:hover:bg-primary/20";

const options = [
  { value: "linear", labelKey: "chain.typeLinear", Icon: LinearIcon, className: "" },
  {
    value: "shaft-hole",
    labelKey: "chain.typeShaftHole",
    Icon: FitIcon,
    className: "border-l border-l-border",
  },
] as const;

/** The two row types side by side, the current one pressed, in the caller's language. */
export function RowTypeToggle({
  locale,
  value,
  onChange,
  className,
}: {
  locale: Locale;
  value: ItemType;
  onChange: (value: ItemType) => void;
  className?: string;
}) {
  return (
    <div
      role="group"
      aria-label={translate(locale, "chain.typeGroup")}
      data-slot="row-type-toggle"
      className={cn("inline-flex h-7 items-stretch rounded-none border", className)}
    >
      {options.map(({ value: option, labelKey, Icon, className: optionClass }) => {
        const label = translate(locale, labelKey);
        return (
          <Button
            key={option}
            type="button"
            variant="ghost"
            size="icon-sm"
            aria-label={label}
            title={label}
            aria-pressed={value === option}
            className={cn(
              "size-7 p-0 shadow-none",
              optionClass,
              pressedClasses,
              steadyFocusClasses,
            )}
            onClick={() => onChange(option)}
          >
            <Icon />
          </Button>
        );
      })}
    </div>
  );
}
