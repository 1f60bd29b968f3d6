/**
 * The parts of `DateField` that show before its calendar has loaded: the trigger's look, the
 * Today button, and the field itself, which loads the calendar and the date library on first
 * use (a chain information dialog opened for the first time), not with the page.
 */
import { lazy, Suspense, type ComponentProps } from "react";
import { CalendarIcon } from "lucide-react";
import { Button } from "./button";
import { cn } from "./cn";
import type { DateFieldProps } from "./dateField";

/** The trigger button's look; its text is muted only while there is no value at all. */
export function dateTriggerClass(value: string): string {
  return cn(
    "h-8 min-w-0 flex-1 justify-start text-left font-normal",
    value === "" && "text-muted-foreground",
  );
}

/** The trigger's content: the calendar icon and the date or the placeholder. */
export function DateTriggerText({ text }: { text: string }) {
  return (
    <>
      <CalendarIcon className="size-3.5" aria-hidden="true" />
      <span className="truncate">{text}</span>
    </>
  );
}

export function TodayButton(props: ComponentProps<typeof Button>) {
  return (
    <Button type="button" variant="outline" size="sm" className="h-8 px-2.5 text-xs" {...props} />
  );
}

const LoadedDateField = lazy(() => import("./dateField").then((m) => ({ default: m.DateField })));

/** Shown for the moment the field's module takes to load: the same trigger, not yet active. */
function DateFieldLoading({
  id,
  value,
  placeholder = "Select date",
  todayLabel = "Today",
  className,
  showToday = false,
}: DateFieldProps) {
  const text = /^\d{4}-\d{2}-\d{2}$/.test(value) ? value : placeholder;
  return (
    <div data-slot="date-field" className={cn("flex w-full items-center gap-1.5", className)}>
      <Button id={id} type="button" variant="outline" className={dateTriggerClass(value)}>
        <DateTriggerText text={text} />
      </Button>
      {showToday && <TodayButton>{todayLabel}</TodayButton>}
    </div>
  );
}

export function DateField(props: DateFieldProps) {
  return (
    <Suspense fallback={<DateFieldLoading {...props} />}>
      <LoadedDateField {...props} />
    </Suspense>
  );
}
