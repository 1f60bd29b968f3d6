/**
 * The chain diagram of a long chain, drawn as one image of its SVG text instead of as elements of
 * the page: thousands of rows made tens of thousands of elements that every layout of the page
 * went through, and that took most of the time to first show a restored chain. The image is
 * laid out and painted as one box; its text is built by the renderer the reports use, loaded
 * when first needed.
 */
import { useEffect, useState } from "react";
import { sameDiagramLayout, type DiagramLayout } from "../core/diagramLayout";
import type { Analysis } from "../core/engine";
import type { ChainRow, Specification } from "../core/records";
import { translate } from "../core/texts";

/** From this many rows on, the workspace draws the diagram as an image. */
export const imageDiagramRowCount = 500;
/** How long typing pauses (ms) before the image shows the edit. */
const redrawAfterMs = 300;

export function ChainDiagramImage({
  layout,
  chainRows,
  specification,
  analysis,
  locale,
  width,
  height,
  className,
}: {
  /** The layout of `chainRows`, as the viewer has it: an edit that draws the same keeps the image. */
  layout: DiagramLayout;
  chainRows: readonly ChainRow[];
  specification: Specification;
  analysis: Analysis;
  locale: string;
  width: number;
  height: number;
  className?: string;
}) {
  // The image and what it shows: a layout that draws the same with the same result line keeps it.
  const [image, setImage] = useState<{ url: string; layout: DiagramLayout; line: string } | null>(
    null,
  );
  const line = `${analysis.worstCaseTolerance} ${analysis.rssTolerance} ${locale}`;
  const same = image !== null && image.line === line && sameDiagramLayout(image.layout, layout);
  const drawn = image !== null;
  useEffect(() => {
    if (same) return;
    let current = true;
    // The first image at once; a new one only once typing pauses, since building the text of
    // thousands of rows takes long enough to hold up the keys typed meanwhile.
    const timer = setTimeout(
      () =>
        void import("./chainDiagramSvg").then(({ renderChainDiagramSvg }) => {
          if (!current) return;
          const svg = renderChainDiagramSvg(chainRows, specification, analysis, locale);
          const url =
            svg === undefined
              ? null
              : URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
          setImage(url === null ? null : { url, layout, line });
        }),
      drawn ? redrawAfterMs : 0,
    );
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [chainRows, specification, analysis, locale, layout, line, same, drawn]);
  const url = image?.url ?? null;
  useEffect(
    () => () => setImage((last) => (last !== null && URL.revokeObjectURL(last.url), null)),
    [],
  );
  // Until the image is ready its room is kept, so that nothing around it moves.
  if (url === null) return <div className={className} style={{ width, height }} />;
  return (
    <img
      data-slot="chain-diagram"
      role="img"
      alt={translate(locale, "chain.diagramAriaLabel")}
      src={url}
      width={width}
      height={height}
      className={className}
      draggable={false}
    />
  );
}
