import type { ReactNode } from "react";
import { CircleHelpIcon, LinkIcon } from "lucide-react";
import { appStore, defaultHelpTopic } from "../core/store";
import { useAppStore } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { cn, IconButton } from "../kit";

function ActivityButton({
  label,
  active,
  onClick,
  children,
}: {
  label: string;
  active: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <IconButton
      label={label}
      tooltipSide="right"
      aria-current={active ? "page" : undefined}
      data-active={active}
      onClick={onClick}
      className={cn(
        "relative size-10 rounded-none p-0 text-muted-foreground hover:text-foreground",
        "[&_svg:not([class*='size-'])]:size-5",
        active &&
          "text-primary before:absolute before:inset-y-0 before:left-0 before:w-0.5 before:bg-primary hover:text-primary",
      )}
    >
      {children}
    </IconButton>
  );
}

/** The narrow column at the window's left edge: the explorer and the help. */
export function ActivityBar() {
  const activeView = useAppStore((state) => state.activeView);
  const sidebarVisible = useAppStore((state) => state.sidebarVisible);
  const locale = useAppStore((state) => state.locale);

  const onExplorer = () => {
    const { setActiveView, setSidebarVisible } = appStore.getState();
    if (activeView === "explorer" && sidebarVisible) {
      setSidebarVisible(false);
    } else {
      setActiveView("explorer");
      setSidebarVisible(true);
    }
  };
  const onHelp = () => appStore.getState().setActiveHelpTopic(defaultHelpTopic);

  return (
    <div
      data-slot="activity-bar"
      className="flex w-12 shrink-0 flex-col items-center gap-1 border-r bg-muted/30 py-2"
    >
      <ActivityButton
        label={translate(locale, "activity.explorer")}
        active={activeView === "explorer"}
        onClick={onExplorer}
      >
        <LinkIcon aria-hidden="true" />
      </ActivityButton>
      <ActivityButton
        label={translate(locale, "activity.help")}
        active={activeView === "help"}
        onClick={onHelp}
      >
        <CircleHelpIcon aria-hidden="true" />
      </ActivityButton>
    </div>
  );
}
