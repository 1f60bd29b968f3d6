/**
 * The chain diagram as a standalone SVG document text at its natural size (520 wide), for the
 * PDF reports to rasterise.
 */
import { renderToStaticMarkup } from "react-dom/server";
import {
  diagramMetrics,
  layoutChainDiagram,
  type DiagramBand,
  type DiagramLayout,
  type DiagramMetrics,
} from "../core/diagramLayout";
import type { Analysis } from "../core/engine";
import type { ChainRow, Specification } from "../core/records";
import { ChainDiagramDrawing } from "./ChainDiagram";

/** The diagram's SVG text; undefined when the chain has no row to draw. */
export function renderChainDiagramSvg(
  chainRows: readonly ChainRow[],
  specification: Specification,
  analysis: Analysis,
  locale = "en-US",
): string | undefined {
  const layout = layoutChainDiagram(chainRows, specification, analysis.nominalGap);
  if (layout.isEmpty) return undefined;
  return renderToStaticMarkup(
    <ChainDiagramDrawing
      layout={layout}
      metrics={diagramMetrics(layout)}
      worstCase={analysis.worstCaseTolerance}
      rss={analysis.rssTolerance}
      locale={locale}
    />,
  );
}

/**
 * The SVG text of an already laid out diagram at `pixelWidth` × `pixelHeight` with only the rows
 * that reach into `band`: a long chain's picture is rasterised band by band, each in a task of
 * its own, by drawing this text clipped to the band. The whole picture's size keeps every mark
 * where the whole text puts it, to the fraction of a pixel.
 */
export function renderChainDiagramBandSvg(
  layout: DiagramLayout,
  metrics: DiagramMetrics,
  analysis: Pick<Analysis, "worstCaseTolerance" | "rssTolerance">,
  locale: string,
  band: DiagramBand,
  pixelWidth: number,
  pixelHeight: number,
): string {
  return renderToStaticMarkup(
    <ChainDiagramDrawing
      layout={layout}
      metrics={metrics}
      worstCase={analysis.worstCaseTolerance}
      rss={analysis.rssTolerance}
      locale={locale}
      band={band}
      width={pixelWidth}
      height={pixelHeight}
    />,
  );
}
