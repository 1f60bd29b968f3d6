/**
 * The frame of the shell's dialogs: a column without gaps of its own, at most 28rem wide from a
 * 40rem window up, in three bands (header, body, footer) divided by borders.
 */
import type { ComponentProps } from "react";
import { cn, DialogContent, DialogFooter, DialogHeader } from "../kit";

/** The inputs of the shell's dialogs: the open flag and the callback with the new state. */
export interface DialogOpenProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

export function ShellDialogContent({ className, ...props }: ComponentProps<typeof DialogContent>) {
  return (
    <DialogContent className={cn("flex flex-col gap-0 p-0 sm:max-w-md", className)} {...props} />
  );
}

export function ShellDialogHeader({ className, ...props }: ComponentProps<typeof DialogHeader>) {
  return <DialogHeader className={cn("border-b px-6 py-4", className)} {...props} />;
}

export function ShellDialogBody({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="dialog-body" className={cn("px-6 py-5", className)} {...props} />;
}

export function ShellDialogFooter({ className, ...props }: ComponentProps<typeof DialogFooter>) {
  return <DialogFooter className={cn("border-t px-6 py-4", className)} {...props} />;
}
