import type { ComponentProps } from "react";
import { Popover as PopoverPrimitive } from "radix-ui";
import { cn } from "./cn";
import { LayerOpenContext, useFocusReturn } from "./focusReturn";

export function Popover(props: ComponentProps<typeof PopoverPrimitive.Root>) {
  return (
    <LayerOpenContext value={props.open}>
      <PopoverPrimitive.Root data-slot="popover" {...props} />
    </LayerOpenContext>
  );
}

export function PopoverTrigger(props: ComponentProps<typeof PopoverPrimitive.Trigger>) {
  return <PopoverPrimitive.Trigger data-slot="popover-trigger" {...props} />;
}

export function PopoverContent({
  className,
  align = "center",
  sideOffset = 4,
  onCloseAutoFocus,
  ...props
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  const returnFocus = useFocusReturn(onCloseAutoFocus);
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        align={align}
        sideOffset={sideOffset}
        className={cn(
          "z-50 flex w-72 flex-col gap-2.5 rounded-none bg-popover p-2.5 text-xs text-popover-foreground",
          "shadow-md ring-1 ring-foreground/10 outline-none",
          "origin-(--radix-popover-content-transform-origin) animate-pop-in data-[state=closed]:animate-pop-out",
          className,
        )}
        {...props}
        onCloseAutoFocus={returnFocus}
      />
    </PopoverPrimitive.Portal>
  );
}
