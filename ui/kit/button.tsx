import { cva, type VariantProps } from "class-variance-authority";
import type { ComponentProps } from "react";
import { Slot } from "radix-ui";
import { cn } from "./cn";

/**
 * Keyboard focus shown in the border's colour alone, at once, with a box shadow that is the same
 * value at rest and in focus (not merely as invisible), and the weight of the text around: in
 * this window WebKit repaints the whole row of panels, from the explorer to the window's foot,
 * for any change of an element's box shadow and for any change of style of a button set in a
 * weight of its own, in each frame of a transition, where a change of colour repaints the
 * element alone. The border takes its colour without a transition, so that a Tab shows in the
 * first frame. For the controls that the keyboard crosses field by field: the chain table's text
 * fields and buttons.
 */
export const steadyFocusClasses =
  "ring-0 ring-transparent focus-visible:ring-0 focus-visible:ring-transparent font-normal transition-[color,box-shadow]";

export const buttonVariants = cva(
  [
    "inline-flex shrink-0 items-center justify-center rounded-none border border-transparent bg-clip-padding",
    "text-xs font-medium whitespace-nowrap transition-all outline-none select-none",
    "focus-visible:border-ring focus-visible:ring-1 focus-visible:ring-ring/50",
    "active:not-aria-[haspopup]:translate-y-px",
    "disabled:pointer-events-none disabled:opacity-50",
    "aria-invalid:border-destructive aria-invalid:ring-1 aria-invalid:ring-destructive/20",
    "dark:aria-invalid:ring-destructive/40",
    "[&_svg]:pointer-events-none [&_svg]:shrink-0",
  ],
  {
    variants: {
      variant: {
        default: "bg-primary text-primary-foreground hover:bg-primary/80",
        outline: [
          "border-border bg-background hover:bg-muted hover:text-foreground",
          "aria-expanded:bg-muted aria-expanded:text-foreground",
          "dark:border-input dark:bg-input/30 dark:hover:bg-input/50",
        ],
        secondary:
          "bg-secondary text-secondary-foreground hover:bg-[color-mix(in_oklab,var(--secondary),var(--foreground)_5%)]",
        ghost: [
          "hover:bg-muted hover:text-foreground aria-expanded:bg-muted aria-expanded:text-foreground",
          "dark:hover:bg-muted/50",
        ],
        destructive: [
          "bg-destructive/10 text-destructive hover:bg-destructive/20",
          "focus-visible:border-destructive/40 focus-visible:ring-destructive/20",
          "dark:bg-destructive/20 dark:hover:bg-destructive/30 dark:focus-visible:ring-destructive/40",
        ],
        link: "text-primary underline-offset-4 hover:underline",
      },
      size: {
        default: [
          "h-8 gap-1.5 px-2.5 has-[>svg:first-child]:pl-2 has-[>svg:last-child]:pr-2",
          "[&_svg:not([class*='size-'])]:size-4",
        ],
        xs: [
          "h-6 gap-1 px-2 has-[>svg:first-child]:pl-1.5 has-[>svg:last-child]:pr-1.5",
          "[&_svg:not([class*='size-'])]:size-3",
        ],
        sm: [
          "h-7 gap-1 px-2.5 has-[>svg:first-child]:pl-1.5 has-[>svg:last-child]:pr-1.5",
          "[&_svg:not([class*='size-'])]:size-3.5",
        ],
        lg: [
          "h-9 gap-1.5 px-2.5 has-[>svg:first-child]:pl-2 has-[>svg:last-child]:pr-2",
          "[&_svg:not([class*='size-'])]:size-4",
        ],
        icon: "size-8 [&_svg:not([class*='size-'])]:size-4",
        "icon-xs": "size-6 [&_svg:not([class*='size-'])]:size-3",
        "icon-sm": "size-7 [&_svg:not([class*='size-'])]:size-4",
        "icon-lg": "size-9 [&_svg:not([class*='size-'])]:size-4",
      },
    },
    defaultVariants: { variant: "default", size: "default" },
  },
);

export type ButtonProps = ComponentProps<"button"> &
  VariantProps<typeof buttonVariants> & {
    /** Render the single child element in place of a button, handing it the button's props. */
    asChild?: boolean;
  };

export function Button({
  className,
  variant = "default",
  size = "default",
  asChild = false,
  ...props
}: ButtonProps) {
  const Comp = asChild ? Slot.Root : "button";
  return (
    <Comp
      data-slot="button"
      data-variant={variant}
      data-size={size}
      className={cn(buttonVariants({ variant, size }), className)}
      {...props}
    />
  );
}
