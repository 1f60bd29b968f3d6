import { useMemo } from "react";
import { commitWorkingCopy } from "../core/records";
import {
  useActiveChainId,
  useChainRows,
  useHeader,
  useLocale,
  useProject,
  useSpecification,
} from "./storeHooks";
import { translate } from "../core/texts";
import {
  Button,
  cn,
  Dialog,
  DialogContent,
  DialogDescription,
  DialogFooter,
  DialogHeader,
  DialogTitle,
  ScrollArea,
} from "../kit";
import type { OutcomeLabel } from "../drawing/format";
import {
  countOutcomes,
  isCentredSummaryColumn,
  projectSummaryColumns,
  projectSummaryRows,
  type ProjectSummaryKey,
} from "../drawing/projectSummary";

export interface ProjectSummaryDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
}

const badgeColors: Record<OutcomeLabel, string> = {
  OK: "bg-green-500/15 text-green-600 dark:text-green-400",
  NOK: "bg-red-500/15 text-red-600 dark:text-red-400",
  NA: "bg-muted text-muted-foreground",
};

/** Centred columns whose figures are set in the monospaced face. */
const textualCentredKeys: ReadonlySet<ProjectSummaryKey> = new Set(["axis", "outcome"]);

function OutcomeBadge({ outcome }: { outcome: OutcomeLabel }) {
  return (
    <span
      data-slot="outcome-badge"
      data-outcome={outcome}
      className={cn(
        "inline-flex rounded-full px-2 py-0.5 text-[11px] font-semibold",
        badgeColors[outcome],
      )}
    >
      {outcome}
    </span>
  );
}

/**
 * The dialog's content: it observes the store and works the summary out only while it is
 * mounted, that is while the dialog is open, not on every keystroke while it is closed.
 */
function ProjectSummaryContent({ onOpenChange }: Pick<ProjectSummaryDialogProps, "onOpenChange">) {
  const project = useProject();
  const activeChainId = useActiveChainId();
  const header = useHeader();
  const specification = useSpecification();
  const chainRows = useChainRows();
  const locale = useLocale();

  const columns = useMemo(() => projectSummaryColumns(locale), [locale]);
  const rows = useMemo(() => {
    // The working copy may hold edits not yet written back: show the project as it would be.
    const current = commitWorkingCopy(project, activeChainId, {
      header,
      specification,
      chainRows,
    });
    return projectSummaryRows(current, locale);
  }, [project, activeChainId, header, specification, chainRows, locale]);
  const counts = countOutcomes(rows);

  return (
    <>
      <DialogHeader className="border-b px-6 py-4">
        <DialogTitle>{translate(locale, "projectSummary.title")}</DialogTitle>
        <DialogDescription>{translate(locale, "projectSummary.description")}</DialogDescription>
      </DialogHeader>
      <ScrollArea className="min-h-0 flex-1">
        <div className="px-6 py-4">
          {rows.length === 0 ? (
            <p className="text-sm text-muted-foreground">
              {translate(locale, "projectSummary.empty")}
            </p>
          ) : (
            <div className="overflow-x-auto border">
              <table data-slot="project-summary-table" className="w-full min-w-[960px] text-xs">
                <thead className="border-b bg-muted/40">
                  <tr>
                    {columns.map((column) => (
                      <th
                        key={column.key}
                        scope="col"
                        className={cn(
                          "p-2 font-semibold text-muted-foreground",
                          isCentredSummaryColumn(column.key) ? "text-center" : "text-left",
                        )}
                      >
                        {column.label}
                      </th>
                    ))}
                  </tr>
                </thead>
                <tbody>
                  {rows.map((row) => (
                    <tr key={row.chainId} className="border-b last:border-b-0">
                      {columns.map((column) => {
                        const centred = isCentredSummaryColumn(column.key);
                        return (
                          <td
                            key={column.key}
                            className={cn(
                              "p-2 align-top",
                              centred ? "text-center" : "text-left",
                              centred && !textualCentredKeys.has(column.key) && "font-mono",
                            )}
                          >
                            {column.key === "outcome" ? (
                              <OutcomeBadge outcome={row.outcome} />
                            ) : (
                              row[column.key]
                            )}
                          </td>
                        );
                      })}
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          )}
        </div>
      </ScrollArea>
      <DialogFooter className="border-t px-6 py-4 sm:items-center sm:justify-between">
        <p className="text-xs text-muted-foreground">
          {translate(locale, "projectSummary.counts", { ...counts })}
        </p>
        <Button size="sm" onClick={() => onOpenChange(false)}>
          {translate(locale, "common.close")}
        </Button>
      </DialogFooter>
    </>
  );
}

/** The key results of every chain of the project in one table, counted by verdict. */
export function ProjectSummaryDialog({ open, onOpenChange }: ProjectSummaryDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange}>
      <DialogContent
        data-slot="project-summary-dialog"
        className="flex max-h-[90vh] max-w-lg flex-col gap-0 p-0 sm:max-w-5xl"
      >
        <ProjectSummaryContent onOpenChange={onOpenChange} />
      </DialogContent>
    </Dialog>
  );
}
