import type { ReactNode } from "react";
import { ArrowUpDownIcon } from "lucide-react";
import { rowAlignment, rowOrder } from "../core/engine";
import type { Locale } from "../core/texts";
import { cn, IconButton, Input, steadyFocusClasses } from "../kit";
import { AlignmentMenu } from "./AlignmentMenu";
import {
  AcrossLinesCell,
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
 * A fit row's two lines, one per member in the row's order, each its member's part,
 * description and values; the alignment menu and the swap button stand between the lines in
 * the direction column, and come after both lines in the keyboard's order.
 */
export function fitRowBody(body: RowBodyProps): RowLines {
  const { row, locale, text, send, textChange } = body;
  const [first, second] =
    rowOrder(row) === "shaft-first" ? [shaftMember, holeMember] : [holeMember, shaftMember];
  // The two part inputs meet at the line between the lines, 4 px apart: the first at the foot
  // of its cell, the second at the top of its own. Each stands in a block of its own height.
  const partCell = (member: Member, placement: string, rowSpan?: number) => (
    <td rowSpan={rowSpan} className={cn(cellClasses, placement)}>
      <div className="flex">
        <Input
          value={row[member.part]}
          onChange={textChange(member.part)}
          aria-label={text(member.partLabelKey)}
          className={fieldClasses}
        />
      </div>
    </td>
  );
  // The member's short label leads its line, so that the part inputs keep the column's width.
  const descriptionCell = (member: Member, rowSpan?: number) => (
    <td rowSpan={rowSpan} className={cellClasses}>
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
  const memberValues = (member: Member, rowSpan?: number) =>
    valueCells(
      body,
      member.nominal,
      text(member.nominalLabelKey),
      member.tolerance,
      text(member.toleranceLabelKey),
      member.cp,
      text(member.cpLabelKey),
      rowSpan,
    );

  return {
    first: (
      <>
        {partCell(first, "align-bottom")}
        {descriptionCell(first)}
        <td className={cellClasses} />
        {memberValues(first)}
      </>
    ),
    second: {
      // The direction column's cell of the row of no height keeps that column for the controls.
      cells: (
        <>
          {partCell(second, "align-top", 2)}
          {descriptionCell(second, 2)}
          <td className="p-0" />
          {memberValues(second, 2)}
        </>
      ),
      controls: (
        <AcrossLinesCell>
          <AlignmentMenu
            align={rowAlignment(row)}
            onChange={(alignment) => send(alignmentPatch(alignment))}
          />
          <IconButton
            label={text("chain.swapHoleShaftOrder")}
            tooltip={text("chain.swapHoleShaftOrderTitle")}
            tooltipSide="top"
            size="icon-xs"
            className={steadyFocusClasses}
            onClick={() => send(swapOrderPatch(row))}
          >
            <ArrowUpDownIcon className="size-3.5" aria-hidden="true" />
          </IconButton>
        </AcrossLinesCell>
      ),
    },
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
