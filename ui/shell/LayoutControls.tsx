import type { ComponentType, ReactNode } from "react";
import { useAppStore } from "../workspace/storeHooks";
import { translate } from "../core/texts";
import { cn, IconButton } from "../kit";
import {
  BottomPanelIcon,
  LeftSidebarIcon,
  ResetLayoutIcon,
  ResultsSummaryIcon,
} from "./layoutIcons";

function LayoutButton({
  label,
  active,
  onClick,
  icon: Icon,
}: {
  label: string;
  active: boolean;
  onClick: () => void;
  icon: ComponentType<{ active?: boolean; className?: string }>;
}): ReactNode {
  return (
    <IconButton
      label={label}
      size="icon-sm"
      aria-pressed={active}
      onClick={onClick}
      className={cn(
        "text-muted-foreground hover:bg-muted/60 hover:text-foreground",
        active && "text-foreground",
      )}
    >
      <Icon active={active} className="size-4" />
    </IconButton>
  );
}

/** The layout buttons at the right end of the top bar. */
export function LayoutControls() {
  const locale = useAppStore((state) => state.locale);
  const activeView = useAppStore((state) => state.activeView);
  const sidebarVisible = useAppStore((state) => state.sidebarVisible);
  const bottomPanelOpen = useAppStore((state) => state.bottomPanelOpen);
  const previewOpen = useAppStore((state) => state.previewOpen);
  const resetLayout = useAppStore((state) => state.resetLayout);
  const toggleSidebar = useAppStore((state) => state.toggleSidebar);
  const toggleBottomPanel = useAppStore((state) => state.toggleBottomPanel);
  const togglePreview = useAppStore((state) => state.togglePreview);
  const inHelp = activeView === "help";

  return (
    <div data-slot="layout-controls" className="flex items-center gap-0.5 pr-1">
      <LayoutButton
        label={translate(locale, "layout.reset")}
        active={false}
        onClick={resetLayout}
        icon={ResetLayoutIcon}
      />
      {!inHelp && (
        <>
          <LayoutButton
            label={translate(locale, "layout.toggleSidebar")}
            active={sidebarVisible}
            onClick={toggleSidebar}
            icon={LeftSidebarIcon}
          />
          <LayoutButton
            label={translate(locale, "layout.toggleBottomPanel")}
            active={bottomPanelOpen}
            onClick={toggleBottomPanel}
            icon={BottomPanelIcon}
          />
          <LayoutButton
            label={translate(locale, "layout.togglePreview")}
            active={previewOpen}
            onClick={togglePreview}
            icon={ResultsSummaryIcon}
          />
        </>
      )}
    </div>
  );
}
