import { cn, DirectionToggle, Input, steadyFocusClasses } from "../kit";
import {
  cellClasses,
  descriptionClasses,
  fieldClasses,
  valueCells,
  type RowBodyProps,
  type RowLines,
} from "./ChainRowShell";

/** A linear row's one line: part, description, direction and its values. */
export function linearRowBody(body: RowBodyProps): RowLines {
  const { row, locale, text, send, textChange } = body;
  return {
    first: (
      <>
        <td className={cellClasses}>
          <Input
            value={row.partCode}
            onChange={textChange("partCode")}
            aria-label={text("chain.tablePart")}
            className={fieldClasses}
          />
        </td>
        <td className={cellClasses}>
          <Input
            value={row.description}
            onChange={textChange("description")}
            aria-label={text("chain.tableDescription")}
            className={descriptionClasses}
          />
        </td>
        <td className={cn(cellClasses, "text-center")}>
          <DirectionToggle
            locale={locale}
            value={row.direction}
            onChange={(direction) => send({ direction })}
            className={steadyFocusClasses}
          />
        </td>
        {valueCells(
          body,
          "nominalDim",
          text("chain.nominalDimension"),
          "dimTolerance",
          text("chain.dimensionTolerance"),
          "cp",
          "Cp",
        )}
      </>
    ),
  };
}
