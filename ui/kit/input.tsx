import { memo, type ComponentProps } from "react";
import { cn } from "./cn";

/** Shared look of the one-line and multi-line text fields. */
export const fieldClasses = [
  "w-full min-w-0 rounded-none border border-input bg-transparent px-2.5 text-xs",
  "transition-[color,box-shadow] outline-none dark:bg-input/30",
  "placeholder:text-muted-foreground selection:bg-primary selection:text-primary-foreground",
  "focus-visible:border-ring focus-visible:ring-1 focus-visible:ring-ring/50",
  "disabled:pointer-events-none disabled:cursor-not-allowed disabled:opacity-50",
  "aria-invalid:border-destructive aria-invalid:ring-1 aria-invalid:ring-destructive/20",
  "dark:aria-invalid:ring-destructive/40",
];

/**
 * A one-line text field; drawn again only when one of its props changes (a row of a long table
 * redraws only the fields whose values changed).
 */
export const Input = memo(function Input({ className, type, ...props }: ComponentProps<"input">) {
  return (
    <input
      type={type}
      data-slot="input"
      className={cn(
        fieldClasses,
        "h-8 py-1 file:inline-flex file:h-6 file:border-0 file:bg-transparent file:text-xs file:font-medium",
        className,
      )}
      {...props}
    />
  );
});
