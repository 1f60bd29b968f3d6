/**
 * Label widths measured in the face a view draws them in, where the page can measure (a canvas);
 * the estimate of the chart geometry elsewhere (a test's DOM).
 */
import { estimatedLabelWidth, type LabelMeasure } from "../core/chartGeometry";
import { maxChainRows } from "../core/projectFlows";

/** The face a label is drawn in: a CSS font family list and a weight. */
export interface LabelFont {
  readonly family: string;
  readonly weight?: number;
}

/** The face of the report chart's labels. */
export const chartLabelFont: LabelFont = Object.freeze({ family: "sans-serif" });

type MeasuringContext = Pick<CanvasRenderingContext2D, "font" | "measureText">;
let measuringContext: MeasuringContext | null | undefined;
const measuredWidths = new Map<string, number>();
/**
 * How many measured widths are kept before all are let go at once: every label of the longest
 * chain's diagram (`maxChainRows` rows, one label each), so that a drawing of it measures none
 * of them again, and twice as many more for the labels its edits make and the other texts
 * measured (the limits', the chart's, the tries of a shortened label), rounded up to a power of
 * two (32,768).
 */
const measuredWidthsKept = 2 ** Math.ceil(Math.log2(3 * maxChainRows));

/** A 2D context to measure texts with; none where the page has no canvas (a test's DOM). */
function labelMeasurer(): MeasuringContext | null {
  if (measuringContext !== undefined) return measuringContext;
  measuringContext = null;
  try {
    if (typeof document !== "undefined" && !/jsdom/i.test(globalThis.navigator?.userAgent ?? "")) {
      measuringContext = document.createElement("canvas").getContext("2d");
    } else if (typeof OffscreenCanvas !== "undefined") {
      measuringContext = new OffscreenCanvas(1, 1).getContext("2d");
    }
  } catch {
    measuringContext = null;
  }
  return measuringContext;
}

/**
 * How wide a label is drawn, in drawing units (one unit a CSS pixel at font size `fontSize`):
 * measured in the given face where the page can measure, else the estimate above. Widths are
 * kept once the page's fonts have loaded (before that a fallback face may be measured).
 */
export function labelWidth(text: string, fontSize: number, font: LabelFont = chartLabelFont) {
  const context = labelMeasurer();
  if (context === null) return estimatedLabelWidth(text, fontSize);
  const css = `${font.weight ?? 400} ${fontSize}px ${font.family}`;
  const key = `${css}\u0000${text}`;
  const kept = measuredWidths.get(key);
  if (kept !== undefined) return kept;
  context.font = css;
  const width = context.measureText(text).width;
  if (!Number.isFinite(width) || width <= 0) return estimatedLabelWidth(text, fontSize);
  const fonts = typeof document === "undefined" ? undefined : document.fonts;
  if (fonts === undefined || fonts.status === "loaded") {
    if (measuredWidths.size >= measuredWidthsKept) measuredWidths.clear();
    measuredWidths.set(key, width);
  }
  return width;
}

/** A measure of texts in one face, for the chart's label placing. */
export function measureIn(font: LabelFont): LabelMeasure {
  return (text, fontSize) => labelWidth(text, fontSize, font);
}
