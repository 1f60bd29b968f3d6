import type { ComponentProps } from "react";

type LayoutIconProps = ComponentProps<"svg"> & { active?: boolean };

function IconFrame({ children, active: _active, ...props }: LayoutIconProps) {
  return (
    <svg
      viewBox="0 0 16 16"
      width={16}
      height={16}
      fill="none"
      stroke="currentColor"
      strokeWidth={1}
      aria-hidden="true"
      {...props}
    >
      {children}
    </svg>
  );
}

/** The window frame shared by the three panel icons. */
function Frame() {
  return <rect x={1.5} y={2.5} width={13} height={11} rx={1.5} />;
}

function paneFill(active: boolean | undefined) {
  return active ? "currentColor" : "none";
}

export function LeftSidebarIcon({ active, ...props }: LayoutIconProps) {
  return (
    <IconFrame {...props}>
      <Frame />
      <line x1={5.5} y1={2.5} x2={5.5} y2={13.5} />
      <rect x={2.5} y={3.5} width={2.5} height={9} rx={0.25} fill={paneFill(active)} />
    </IconFrame>
  );
}

export function BottomPanelIcon({ active, ...props }: LayoutIconProps) {
  return (
    <IconFrame {...props}>
      <Frame />
      <line x1={1.5} y1={9.5} x2={14.5} y2={9.5} />
      <rect x={2.5} y={10.5} width={11} height={2.5} rx={0.25} fill={paneFill(active)} />
    </IconFrame>
  );
}

export function ResultsSummaryIcon({ active, ...props }: LayoutIconProps) {
  return (
    <IconFrame {...props}>
      <Frame />
      <line x1={10.5} y1={2.5} x2={10.5} y2={13.5} />
      <rect x={11.5} y={3.5} width={2.5} height={9} rx={0.25} fill={paneFill(active)} />
    </IconFrame>
  );
}

export function ResetLayoutIcon(props: LayoutIconProps) {
  return (
    <IconFrame {...props}>
      <rect x={2.5} y={3} width={4} height={10} rx={1.25} />
      <rect x={7.5} y={3} width={6} height={4.25} rx={1.25} />
      <rect x={7.5} y={8.75} width={6} height={4.25} rx={1.25} />
    </IconFrame>
  );
}
