import type { ReactNode } from "react";
import { ArrowUpDownIcon } from "lucide-react";
import { rowAlignment, rowOrder } from "../core/engine";
import type { Locale } from "../core/texts";
import { cn, IconButton, Input } from "../kit";
import { AlignmentMenu } from "./AlignmentMenu";
import {
  cellClasses,
  descriptionClasses,
  fieldClasses,
  valueCells,
  type RowBodyProps,
  type RowLines,
} from "./ChainRowShell";
import { holeMember, shaftMember, type Member } from "./rowFields";
import { alignmentPatch, swapOrderPatch } from "./rowPatches";

/**
 * A fit row's two lines, one per member in the row's order: both part inputs share one cell
 * spanning the lines, and the alignment menu and the swap button another.
 */
export function fitRowBody(body: RowBodyProps): RowLines {
  const { row, locale, text, send, textChange } = body;
  const [first, second] =
    rowOrder(row) === "shaft-first" ? [shaftMember, holeMember] : [holeMember, shaftMember];
  const partInput = (member: Member) => (
    <Input
      key={member.part}
      value={row[member.part]}
      onChange={textChange(member.part)}
      aria-label={text(member.partLabelKey)}
      className={fieldClasses}
    />
  );
  // The member's short label leads its line, so that the part inputs keep the column's width.
  const descriptionCell = (member: Member) => (
    <td className={cellClasses}>
      <MemberLine
        locale={locale}
        label={text(member.labelKey)}
        missing={row[member.nominal] === null}
      >
        <Input
          value={row[member.description]}
          onChange={textChange(member.description)}
          aria-label={text(member.descriptionLabelKey)}
          className={descriptionClasses}
        />
      </MemberLine>
    </td>
  );
  const memberValues = (member: Member) =>
    valueCells(
      body,
      member.nominal,
      text(member.nominalLabelKey),
      member.tolerance,
      text(member.toleranceLabelKey),
      member.cp,
      text(member.cpLabelKey),
    );

  return {
    first: (
      <>
        <td rowSpan={2} className={cellClasses}>
          <div className="flex flex-col gap-1">
            {partInput(first)}
            {partInput(second)}
          </div>
        </td>
        {descriptionCell(first)}
        <td rowSpan={2} className={cellClasses}>
          <div className="flex items-center justify-center">
            <AlignmentMenu
              align={rowAlignment(row)}
              onChange={(alignment) => send(alignmentPatch(alignment))}
            />
            <IconButton
              label={text("chain.swapHoleShaftOrder")}
              tooltip={text("chain.swapHoleShaftOrderTitle")}
              tooltipSide="top"
              size="icon-xs"
              onClick={() => send(swapOrderPatch(row))}
            >
              <ArrowUpDownIcon className="size-3.5" aria-hidden="true" />
            </IconButton>
          </div>
        </td>
        {memberValues(first)}
      </>
    ),
    second: (
      <tr>
        {descriptionCell(second)}
        {memberValues(second)}
      </tr>
    ),
  };
}

/**
 * A member's short label (in the destructive colour while its nominal is missing) leading the
 * member's line, then its input.
 */
function MemberLine({
  locale,
  label,
  missing,
  children,
}: {
  locale: Locale;
  label: string;
  missing: boolean;
  children: ReactNode;
}) {
  return (
    <div className="flex items-center gap-1">
      <span
        title={label}
        data-missing={missing || undefined}
        className={cn(
          "shrink-0 truncate text-[10px] font-medium",
          locale === "en-US" ? "w-9 text-left" : "w-3 text-center",
          missing ? "text-destructive" : "text-muted-foreground",
        )}
      >
        {label}
      </span>
      {children}
    </div>
  );
}
