import { useEffect, useRef, useState, type ReactNode } from "react";
import { checkForUpdates, type UpdateCheckResult } from "./updateCheck";
import { UpdateDialog } from "./UpdateDialog";

/**
 * Renders its content and checks for a newer release once, quietly, when first shown: only an
 * update opens the dialog; an up-to-date or failed check shows nothing.
 */
export function StartupUpdateCheck({ children }: { children?: ReactNode }) {
  const [result, setResult] = useState<UpdateCheckResult | null>(null);
  const started = useRef(false);

  useEffect(() => {
    // Once per run, also when a development render mounts the effect twice.
    if (started.current) return;
    started.current = true;
    void checkForUpdates().then((outcome) => {
      if (outcome.status === "update-available") setResult(outcome);
    });
  }, []);

  return (
    <>
      {children}
      <UpdateDialog
        open={result !== null}
        onOpenChange={(open) => {
          if (!open) setResult(null);
        }}
        result={result}
      />
    </>
  );
}
