export { cn } from "./cn";
export { Button, steadyFocusClasses } from "./button";
export { tabBetweenFields } from "./fieldTab";
export { IconButton } from "./iconButton";
export {
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  DialogTrigger,
} from "./dialog";
export { Input } from "./input";
export { Textarea } from "./textarea";
export { Label } from "./label";
export { ScrollArea } from "./scrollArea";
export { Separator } from "./separator";
export { PanelSeparator, usePanelSync } from "./panelSync";
export { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "./tooltip";
// The calendar and the date library load with the date field's first use (./dateField holds
// the calendar's field itself, ./calendar the month view).
export { DateField } from "./dateFieldParts";
export { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "./select";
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
  MenubarSeparator,
  MenubarShortcut,
  MenubarSub,
  MenubarSubContent,
  MenubarSubTrigger,
  MenubarTrigger,
} from "./menubar";
export { RowTypeToggle } from "./rowTypeToggle";
export { DirectionToggle } from "./directionToggle";
