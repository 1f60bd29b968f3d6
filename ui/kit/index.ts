export { cn } from "./cn";
export { Button, buttonVariants, type ButtonProps } from "./button";
export { IconButton, type IconButtonProps } from "./iconButton";
export {
  Dialog,
  DialogClose,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogOverlay,
  DialogPortal,
  DialogTitle,
  DialogTrigger,
} from "./dialog";
export { Input } from "./input";
export { Textarea } from "./textarea";
export { Label } from "./label";
export { ScrollArea, ScrollBar } from "./scrollArea";
export { Separator } from "./separator";
export { PanelSeparator, usePanelSync } from "./panelSync";
export { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "./tooltip";
export { Popover, PopoverContent, PopoverTrigger } from "./popover";
// The calendar and the date library load with the date field's first use (./dateField holds
// the calendar's field itself, ./calendar the month view).
export { DateField } from "./dateFieldParts";
export type { DateFieldProps } from "./dateField";
export {
  Select,
  SelectContent,
  SelectGroup,
  SelectItem,
  SelectScrollDownButton,
  SelectScrollUpButton,
  SelectTrigger,
  SelectValue,
} from "./select";
export {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuTrigger,
} from "./dropdownMenu";
export {
  Menubar,
  MenubarContent,
  MenubarItem,
  MenubarMenu,
  MenubarPortal,
  MenubarSeparator,
  MenubarShortcut,
  MenubarSub,
  MenubarSubContent,
  MenubarSubTrigger,
  MenubarTrigger,
} from "./menubar";
export { RowTypeToggle, type RowType } from "./rowTypeToggle";
export { DirectionToggle, isPositiveDirection } from "./directionToggle";
