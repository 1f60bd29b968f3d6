/**
 * The reports' images, made on the page for a document built in the report thread: for every
 * chain of a report in order, its diagram and then its chart, each a task (or, for a long chain,
 * a few tasks) of its own between which the page answers input. A short chain's diagram and the
 * chart are decoded from their SVG text; a long chain's diagram is drawn from its layout band by
 * band, as the workspace draws it: decoding its SVG text held the page for seconds.
 */
import { diagramBands } from "../core/diagramLayout";
import { drawChainDiagram, type DiagramPicture } from "../drawing/chainDiagramCanvas";
import type { ChainReportInput } from "./chainReport";
import {
  canvasImage,
  rasterCanvas,
  rasterizeSvg,
  rasterScale,
  reportImageBox,
  type RasterImage,
} from "./rasterize";

/** Drawing rows of a picture drawn at a time, and how long a task draws before it yields. */
const rowsPerBand = 16;
const sliceMs = 8;

/** Lets the page's other tasks (input first of all) run. */
export const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * A long chain's diagram as an image of the size its SVG text would have been rasterised to,
 * drawn on white and stretched to the whole canvas as the SVG image is, band by band, yielding
 * whenever a task has drawn for a few milliseconds.
 */
export async function rasterizePicture(picture: DiagramPicture): Promise<RasterImage> {
  const { metrics } = picture;
  const { canvas, context } = rasterCanvas(
    metrics.width,
    metrics.height,
    rasterScale,
    reportImageBox,
  );
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  let since = performance.now();
  for (const band of diagramBands(metrics, canvas.height, rowsPerBand)) {
    if (performance.now() - since >= sliceMs) {
      await nextTask();
      since = performance.now();
    }
    context.save();
    context.beginPath();
    context.rect(0, band.y, canvas.width, band.height);
    context.clip();
    context.setTransform(canvas.width / metrics.width, 0, 0, canvas.height / metrics.height, 0, 0);
    drawChainDiagram(context, picture, band);
    context.restore();
  }
  return canvasImage(canvas, context);
}

/** One image a report needs: the key that stands for it in the input, and how it is made. */
export interface ReportImageJob {
  readonly key: string;
  readonly make: () => Promise<RasterImage>;
}

/**
 * The chain's input as it goes to the report thread: its diagram and chart named by keys in
 * place of their SVG text (and the picture), and the images to make for those keys, in the
 * order the document takes them.
 */
export function imagesOf(
  input: ChainReportInput,
  keyPrefix: string,
): { input: ChainReportInput; images: ReportImageJob[] } {
  const { diagramPicture, diagramSvg, distributionChartSvg, ...rest } = input;
  const images: ReportImageJob[] = [];
  const keyFor = (name: string, make: () => Promise<RasterImage>) => {
    const key = `${keyPrefix}:${name}`;
    images.push({ key, make });
    return key;
  };
  const fromSvg = (svg: string) => () => rasterizeSvg(svg, rasterScale, reportImageBox);
  let diagram: string | undefined;
  if (diagramPicture !== undefined) {
    diagram = keyFor("diagram", () => rasterizePicture(diagramPicture));
  } else if (diagramSvg !== undefined) {
    diagram = keyFor("diagram", fromSvg(diagramSvg));
  }
  const chart =
    distributionChartSvg === undefined ? undefined : keyFor("chart", fromSvg(distributionChartSvg));
  return {
    input: {
      ...rest,
      ...(diagram === undefined ? {} : { diagramSvg: diagram }),
      ...(chart === undefined ? {} : { distributionChartSvg: chart }),
    },
    images,
  };
}
