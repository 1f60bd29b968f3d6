import { appActions } from "../core/store";
import { useLocale, useProjectName } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { NameDialog } from "./ProjectNameDialog";
import type { DialogOpenProps } from "./shellDialog";

/** Renames the project; the name is stored exactly as typed, blanks included. */
export function ProjectSettingsDialog({ open, onOpenChange }: DialogOpenProps) {
  const locale = useLocale();
  const projectName = useProjectName();
  return (
    <NameDialog
      open={open}
      onOpenChange={onOpenChange}
      fieldId="project-settings-name"
      initialName={projectName}
      texts={{
        title: translate(locale, "projectSettings.title"),
        description: translate(locale, "projectSettings.description"),
        label: translate(locale, "projectSettings.name"),
      }}
      onConfirm={(name) => appActions.setProjectName(name)}
    />
  );
}
