import { appActions } from "../core/store";
import { useLocale } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { NameDialog } from "./ProjectNameDialog";
import type { DialogOpenProps } from "./shellDialog";

/** Creates a blank project under the typed name (the store trims it; blank gives the untitled name). */
export function NewProjectDialog({ open, onOpenChange }: DialogOpenProps) {
  const locale = useLocale();
  return (
    <NameDialog
      open={open}
      onOpenChange={onOpenChange}
      fieldId="new-project-name"
      initialName=""
      texts={{
        title: translate(locale, "newProject.title"),
        description: translate(locale, "newProject.description"),
        label: translate(locale, "newProject.name"),
      }}
      onConfirm={(name) => appActions.newProject(name)}
    />
  );
}
