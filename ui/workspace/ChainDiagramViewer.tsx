/**
 * The chain diagram in the workspace's lower panel: scaled to fit the panel (to its width, the
 * panel scrolling, where the whole drawing fitted would be too small to read), with zoom buttons,
 * Ctrl + wheel zoom and a reset; a placeholder while the chain has nothing to draw.
 */
import { RotateCcw, ZoomIn, ZoomOut } from "lucide-react";
import { memo, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import {
  diagramWidth,
  layoutChainDiagram,
  maxZoom,
  minZoom,
  steppedZoom,
  viewerFitFactor,
} from "../core/diagramLayout";
import type { Analysis } from "../core/engine";
import type { ChainRow, Specification } from "../core/records";
import { useLocale } from "./storeHooks";
import { translate } from "../core/texts";
import { Button, cn } from "../kit";
import { useAfterFirstFrame } from "./afterFirstFrame";
import { ChainDiagramDrawing } from "../drawing/ChainDiagramDrawing";
import { chainDiagramMetrics } from "../drawing/chainDiagramModel";
import { drawnAsPicture } from "../drawing/longChainPicture";
import { ChainDiagramImage } from "./ChainDiagramImage";

export interface ChainDiagramViewerProps {
  chainRows: readonly ChainRow[];
  specification: Specification;
  analysis: Analysis;
  className?: string;
}

interface Size {
  readonly width: number;
  readonly height: number;
}

/** Room the scroll box's inner box takes around the drawing (4 px padding on each side). */
const innerPadding = 8;
/** Size changes smaller than this in both directions are ignored. */
const resizeThreshold = 2;

function ZoomButton(props: {
  label: string;
  disabled: boolean;
  onClick: () => void;
  children: React.ReactNode;
}) {
  return (
    <Button
      type="button"
      variant="ghost"
      size="icon-xs"
      aria-label={props.label}
      title={props.label}
      disabled={props.disabled}
      onClick={props.onClick}
    >
      {props.children}
    </Button>
  );
}

/** Redrawn only when one of its inputs is replaced (not on the urgent pass of a deferred edit). */
export const ChainDiagramViewer = memo(function ChainDiagramViewer({
  chainRows,
  specification,
  analysis,
  className,
}: ChainDiagramViewerProps) {
  const locale = useLocale();
  const [zoom, setZoom] = useState(1);
  const [size, setSize] = useState<Size | null>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  // At start the drawing follows the first frame, at the size the box has then.
  const drawNow = useAfterFirstFrame();

  const nominalGap = analysis.nominalGap;
  const layout = useMemo(
    () => layoutChainDiagram(chainRows, specification, nominalGap),
    [chainRows, specification, nominalGap],
  );
  const metrics = useMemo(() => chainDiagramMetrics(layout, diagramWidth), [layout]);
  const isEmpty = layout.isEmpty;
  const picture = drawnAsPicture(chainRows.length);

  // The scroll box exists only while there is a drawing: measure it when it appears, then on
  // every resize that moves an edge by 2 px or more. The resize observer reports the first size
  // once the box has been laid out, so measuring forces no layout of its own; without an
  // observer the box is measured at once.
  useLayoutEffect(() => {
    const box = scrollRef.current;
    if (box === null) return;
    const take = (width: number, height: number) =>
      setSize((last) =>
        last === null ||
        Math.abs(last.width - width) >= resizeThreshold ||
        Math.abs(last.height - height) >= resizeThreshold
          ? { width, height }
          : last,
      );
    if (typeof ResizeObserver === "undefined") {
      take(box.clientWidth, box.clientHeight);
      return;
    }
    const observer = new ResizeObserver(() => take(box.clientWidth, box.clientHeight));
    observer.observe(box);
    return () => observer.disconnect();
  }, [isEmpty]);

  // Ctrl + wheel zooms instead of scrolling; the listener must not be passive to stop the scroll.
  useEffect(() => {
    const box = scrollRef.current;
    if (box === null) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      setZoom((current) => steppedZoom(current, event.deltaY > 0 ? -1 : 1));
    };
    box.addEventListener("wheel", onWheel, { passive: false });
    return () => box.removeEventListener("wheel", onWheel);
  }, [isEmpty]);

  // A zoom keeps the point in the middle of the view where it was.
  const zoomSeen = useRef(zoom);
  useLayoutEffect(() => {
    const box = scrollRef.current;
    const ratio = zoom / zoomSeen.current;
    zoomSeen.current = zoom;
    if (box === null || ratio === 1) return;
    const middle = (offset: number, view: number) => (offset + view / 2) * ratio - view / 2;
    box.scrollLeft = Math.max(middle(box.scrollLeft, box.clientWidth), 0);
    box.scrollTop = Math.max(middle(box.scrollTop, box.clientHeight), 0);
  }, [zoom]);

  const title = (
    <div className="text-xs font-medium">{translate(locale, "chain.diagramTitle")}</div>
  );

  if (isEmpty) {
    return (
      <div data-slot="chain-diagram-viewer" className={cn("flex flex-col gap-2", className)}>
        {title}
        <div className="flex min-h-[120px] items-center justify-center border border-dashed border-border bg-background/50 text-xs text-muted-foreground">
          {translate(locale, "chain.diagramEmpty")}
        </div>
      </div>
    );
  }

  const measured = size ?? { width: 0, height: 0 };
  const room = {
    width: Math.max(measured.width - innerPadding, 0),
    height: Math.max(measured.height - innerPadding, 0),
  };
  const factor = viewerFitFactor(room, metrics.height, metrics.width) * zoom;
  return (
    <div
      data-slot="chain-diagram-viewer"
      className={cn("flex h-full min-h-0 flex-col gap-1", className)}
    >
      <div className="flex shrink-0 items-center justify-between gap-2">
        {title}
        <div className="flex items-center gap-1">
          <ZoomButton
            label={translate(locale, "chain.zoomOut")}
            disabled={zoom <= minZoom}
            onClick={() => setZoom((current) => steppedZoom(current, -1))}
          >
            <ZoomOut />
          </ZoomButton>
          <span className="min-w-9 text-center font-mono text-[10px] text-muted-foreground">
            {`${Math.round(zoom * 100)}%`}
          </span>
          <ZoomButton
            label={translate(locale, "chain.zoomIn")}
            disabled={zoom >= maxZoom}
            onClick={() => setZoom((current) => steppedZoom(current, 1))}
          >
            <ZoomIn />
          </ZoomButton>
          <ZoomButton
            label={translate(locale, "chain.resetZoom")}
            disabled={zoom === 1}
            onClick={() => setZoom(1)}
          >
            <RotateCcw />
          </ZoomButton>
        </div>
      </div>
      <div className="min-h-0 flex-1">
        <div
          ref={scrollRef}
          data-chain-diagram=""
          className="size-full overflow-auto border border-border bg-background [scrollbar-gutter:stable]"
        >
          <div className="flex min-h-full w-max min-w-full p-1">
            {/* The drawing's colours are fixed for a light ground: it keeps a white sheet of its
                own in the dark theme too. */}
            {/* A picture waits for a box with room: unmeasured, a long chain would be
                rasterised at its natural size, tens of thousands of pixels high. */}
            {drawNow && room.width > 0 && room.height > 0 && picture && (
              <ChainDiagramImage
                layout={layout}
                metrics={metrics}
                className="m-auto shrink-0 bg-white"
                worstCase={analysis.worstCaseTolerance}
                rss={analysis.rssTolerance}
                locale={locale}
                width={metrics.width * factor}
                height={metrics.height * factor}
                viewport={scrollRef}
              />
            )}
            {drawNow && size !== null && !picture && (
              <ChainDiagramDrawing
                className="m-auto shrink-0 bg-white"
                layout={layout}
                metrics={metrics}
                worstCase={analysis.worstCaseTolerance}
                rss={analysis.rssTolerance}
                locale={locale}
                width={metrics.width * factor}
                height={metrics.height * factor}
              />
            )}
          </div>
        </div>
      </div>
    </div>
  );
});
