/**
 * The two-way link between a group of resizable panels and the visibility flags that decide them
 * (the store's): the flags, and a layout reset, move the panels, and a drag of a panel down to its
 * hidden size or out of it sets its flag. With the separator the groups draw between panels.
 */
import { useLayoutEffect, useRef, type ComponentProps, type RefObject } from "react";
import {
  Separator,
  type GroupImperativeHandle,
  type PanelImperativeHandle,
  type PanelSize,
} from "react-resizable-panels";
import { cn } from "./cn";

/** One panel of the group whose visibility follows a flag. */
export interface SyncedPanel {
  readonly panelRef: RefObject<PanelImperativeHandle | null>;
  /** The flag as this render has it. */
  readonly shown: boolean;
  /** The flag as it stands when a size notification comes. */
  readonly isShown: () => boolean;
  /** At or below this size (px) the panel counts as hidden. */
  readonly hiddenSize: number;
  readonly setShown: (shown: boolean) => void;
}

export interface PanelSyncOptions {
  readonly groupRef: RefObject<GroupImperativeHandle | null>;
  /** The layout a reset gives the group. */
  readonly defaultLayout: Readonly<Record<string, number>>;
  /** Raised by every reset of the layout; each new value lays the group out anew. */
  readonly resetNonce: number;
  readonly panels: readonly SyncedPanel[];
  /** While set, every panel is collapsed and no size is taken for a flag (the help view). */
  readonly suspended?: boolean;
}

function setExpanded(panel: PanelImperativeHandle, expanded: boolean) {
  if (expanded) {
    if (panel.isCollapsed()) panel.expand();
  } else if (!panel.isCollapsed()) {
    panel.collapse();
  }
}

/** Links the panels to their flags; gives the `onResize` handler of each panel, in order. */
export function usePanelSync({
  groupRef,
  defaultLayout,
  resetNonce,
  panels,
  suspended = false,
}: PanelSyncOptions): ((size: PanelSize) => void)[] {
  // Raised while the panels are moved to match the flags, so that the size notifications of
  // those moves are not taken for the user's.
  const applying = useRef(false);
  const applyRound = useRef(0);
  const appliedNonce = useRef(0);
  const wasSuspended = useRef(suspended);
  const suspendedNow = useRef(suspended);
  const latestPanels = useRef(panels);
  const shownFlags = panels.map((panel) => panel.shown).join(" ");

  useLayoutEffect(() => {
    latestPanels.current = panels;
  });

  // Flags to panels, before the frame is drawn.
  useLayoutEffect(() => {
    applying.current = true;
    const round = ++applyRound.current;
    const resuming = wasSuspended.current && !suspended;
    wasSuspended.current = suspended;
    suspendedNow.current = suspended;
    const targets = latestPanels.current.map((each) => ({
      panel: each.panelRef.current,
      shown: each.shown,
    }));
    if (suspended) {
      try {
        for (const { panel } of targets) if (panel) setExpanded(panel, false);
      } catch {
        // A panel that refuses an operation keeps its size.
      }
      applying.current = false;
      return;
    }
    const apply = () => {
      // A later round has already laid out newer flags.
      if (applyRound.current !== round) return;
      try {
        if (resetNonce > appliedNonce.current) {
          groupRef.current?.setLayout({ ...defaultLayout });
          appliedNonce.current = resetNonce;
        }
        for (const { panel, shown } of targets) if (panel) setExpanded(panel, shown);
      } catch {
        // A panel that refuses an operation keeps its size; the rest of this round is skipped.
      }
      // Size notifications arrive from a resize observer after layout; two frames later they
      // have all been delivered.
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          if (applyRound.current === round) applying.current = false;
        }),
      );
    };
    // Panels whose collapsed size changes with the suspension (the results summary's 32-px
    // strip) get it back in a render of the group's own right after this one, which fits it in
    // by shrinking the first panel; so the sizes are set once that render is done (a microtask:
    // still before the frame is drawn).
    if (resuming) queueMicrotask(apply);
    else apply();
  }, [suspended, shownFlags, resetNonce, groupRef, defaultLayout]);

  return panels.map((panel) => (size: PanelSize) => {
    if (applying.current || suspendedNow.current) return;
    const hidden = size.inPixels <= panel.hiddenSize;
    if (hidden === panel.isShown()) panel.setShown(!hidden);
  });
}

/**
 * The 1-px line between two panels of a group laid out in `orientation`, tinted while hovered or
 * focused and while dragged.
 */
export function PanelSeparator({
  orientation,
  className,
  ...props
}: ComponentProps<typeof Separator> & { orientation: "horizontal" | "vertical" }) {
  return (
    <Separator
      className={cn(
        orientation === "horizontal" ? "w-px" : "h-px",
        "shrink-0 bg-border outline-none transition-colors",
        "data-[separator=hover]:bg-primary/40 data-[separator=focus]:bg-primary/40",
        "data-[separator=active]:bg-primary",
        className,
      )}
      {...props}
    />
  );
}
