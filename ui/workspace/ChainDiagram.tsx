/**
 * The diagram of a chain from its rows, specification and analysis: its layout and metrics kept
 * while they stay the same, drawn by ChainDiagramDrawing.
 */
import { useMemo } from "react";
import { diagramWidth, layoutChainDiagram } from "../core/diagramLayout";
import type { Analysis } from "../core/engine";
import type { ChainRow, Specification } from "../core/records";
import { ChainDiagramDrawing } from "../drawing/ChainDiagramDrawing";
import { chainDiagramMetrics } from "../drawing/chainDiagramModel";

export interface ChainDiagramProps {
  chainRows: readonly ChainRow[];
  specification: Specification;
  analysis: Analysis;
  locale?: string;
  width?: number;
  height?: number;
  viewWidth?: number;
}

/** The diagram of a chain; nothing when no row is drawn. */
export function ChainDiagram({
  chainRows,
  specification,
  analysis,
  locale = "en-US",
  width,
  height,
  viewWidth = diagramWidth,
}: ChainDiagramProps) {
  const layout = useMemo(
    () => layoutChainDiagram(chainRows, specification, analysis.nominalGap),
    [chainRows, specification, analysis.nominalGap],
  );
  const metrics = useMemo(() => chainDiagramMetrics(layout, viewWidth), [layout, viewWidth]);
  if (layout.isEmpty) return null;
  return (
    <ChainDiagramDrawing
      layout={layout}
      metrics={metrics}
      worstCase={analysis.worstCaseTolerance}
      rss={analysis.rssTolerance}
      locale={locale}
      width={width}
      height={height}
    />
  );
}
