import { useState } from "react";
import { format, isValid, parse } from "date-fns";
import { enUS, zhCN } from "react-day-picker/locale";
import { Button } from "./button";
import { Calendar } from "./calendar";
import { cn } from "./cn";
import { dateTriggerClass, DateTriggerText, TodayButton } from "./dateFieldParts";
import { Popover, PopoverContent, PopoverTrigger } from "./popover";

const datePattern = "yyyy-MM-dd";

/** Reads a "yyyy-MM-dd" text; the empty text and any impossible date give no date. */
export function parseDateText(text: string): Date | undefined {
  if (text === "") return undefined;
  const date = parse(text, datePattern, new Date());
  return isValid(date) ? date : undefined;
}

/** Writes a date as "yyyy-MM-dd" in local time. */
export function formatDateText(date: Date): string {
  return format(date, datePattern);
}

export type DateFieldProps = {
  /** Given to the trigger button. */
  id?: string;
  /** A "yyyy-MM-dd" text or the empty text. */
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  locale?: string;
  todayLabel?: string;
  className?: string;
  showToday?: boolean;
};

export function DateField({
  id,
  value,
  onChange,
  placeholder = "Select date",
  locale = "en-US",
  todayLabel = "Today",
  className,
  showToday = false,
}: DateFieldProps) {
  const date = parseDateText(value);
  const english = locale === "en-US";
  // The calendar shows the chosen month; moving between months is the calendar's own state.
  const [month, setMonth] = useState<Date | undefined>(date);
  const [open, setOpen] = useState(false);

  return (
    <div data-slot="date-field" className={cn("flex w-full items-center gap-1.5", className)}>
      <Popover
        modal
        open={open}
        onOpenChange={(next) => {
          if (next) setMonth(parseDateText(value));
          setOpen(next);
        }}
      >
        <PopoverTrigger asChild>
          <Button id={id} type="button" variant="outline" className={dateTriggerClass(value)}>
            <DateTriggerText text={date ? formatDateText(date) : placeholder} />
          </Button>
        </PopoverTrigger>
        <PopoverContent align="start" className="w-auto p-0">
          <Calendar
            mode="single"
            selected={date}
            month={month}
            onMonthChange={setMonth}
            locale={english ? enUS : zhCN}
            weekStartsOn={english ? 0 : 1}
            onSelect={(day) => onChange(day ? formatDateText(day) : "")}
          />
        </PopoverContent>
      </Popover>
      {showToday && (
        <TodayButton onClick={() => onChange(formatDateText(new Date()))}>{todayLabel}</TodayButton>
      )}
    </div>
  );
}
