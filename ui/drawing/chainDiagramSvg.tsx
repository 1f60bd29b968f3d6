/**
 * The chain diagram as a standalone SVG document text at its natural size (520 wide), for the
 * PDF reports to rasterise.
 */
import { renderToStaticMarkup } from "react-dom/server";
import { layoutChainDiagram } from "../core/diagramLayout";
import type { Analysis } from "../core/engine";
import type { ChainRow, Specification } from "../core/records";
import { ChainDiagramDrawing } from "./ChainDiagramDrawing";
import { chainDiagramMetrics } from "./chainDiagramModel";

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
      metrics={chainDiagramMetrics(layout)}
      worstCase={analysis.worstCaseTolerance}
      rss={analysis.rssTolerance}
      locale={locale}
    />,
  );
}
