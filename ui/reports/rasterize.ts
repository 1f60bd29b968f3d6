/**
 * The chart and the diagram go into the reports as images: each SVG text is decoded as an
 * image, drawn on a white canvas at 4 pixels per SVG unit (fewer where that would print finer
 * than 600 pixels per inch) and placed in a box that keeps its aspect ratio. The canvas's
 * pixels are compressed once with the web view's own deflate and go into the document as they
 * are; a web view without it hands over a PNG data address instead.
 *
 * A document built away from the page (the report thread, reportThread.ts) has no canvas: the
 * page makes its images ahead, and the input names each by a key in place of its SVG text
 * (`prepareImage`).
 */
import type { jsPDF } from "jspdf";
import { addFlateImage, contentWidth, ensureSpace, marginX, type FlatePixels } from "./pageModel";

/** The web view gave no 2D canvas (both locales; the same for the chart). */
export const canvasFailedMessage = "无法创建 diagram 画布";
/** The SVG text could not be decoded as an image (both locales; the same for the chart). */
export const imageFailedMessage = "无法渲染尺寸链示意图";

export const rasterScale = 4;
/** The box both reports fit their images in: the content width, at most 90 mm high. */
export const reportImageBox = Object.freeze({ maxWidthMm: contentWidth, maxHeightMm: 90 });
/** The finest raster worth printing: finer detail than this no printer shows. */
export const maxPixelsPerInch = 600;

export interface RasterImage {
  readonly widthPx: number;
  readonly heightPx: number;
  /** The pixels compressed, where the web view can compress. */
  readonly pixels?: FlatePixels;
  /** The PNG data address, where it cannot. */
  readonly dataUrl?: string;
}

export interface ImageBox {
  readonly maxWidthMm: number;
  readonly maxHeightMm: number;
  readonly centered: boolean;
  /** Draws a heading at the top of a page the image had to move to; returns the y below it. */
  readonly onPageBreak?: () => number;
}

export interface FittedSize {
  readonly widthMm: number;
  readonly heightMm: number;
}

const svgNamespace = 'xmlns="http://www.w3.org/2000/svg"';

/** The drawing's size in SVG units: its view box, else its width and height, else 800 × 200. */
export function svgSize(svg: string): { width: number; height: number } {
  const tag = /<svg\b[^>]*>/i.exec(svg)?.[0] ?? "";
  const viewBox = /\bviewBox\s*=\s*["']([^"']*)["']/i.exec(tag)?.[1];
  if (viewBox !== undefined) {
    const parts = viewBox
      .trim()
      .split(/[\s,]+/)
      .map(Number);
    if (parts.length === 4 && parts.every(Number.isFinite) && parts[2] > 0 && parts[3] > 0) {
      return { width: parts[2], height: parts[3] };
    }
  }
  const attribute = (name: string) => {
    const value = new RegExp(
      `\\b${name}\\s*=\\s*["']\\s*([-+]?\\d*\\.?\\d+(?:e[-+]?\\d+)?)`,
      "i",
    ).exec(tag);
    return value === null ? NaN : Number(value[1]);
  };
  const width = attribute("width");
  const height = attribute("height");
  if (width > 0 && height > 0) return { width, height };
  return { width: 800, height: 200 };
}

function decodeSvg(svg: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(imageFailedMessage));
    image.src = `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
  });
}

/**
 * Pixels per SVG unit for a drawing of `width` units printed `printedWidthMm` wide: `scale`,
 * or less where that would exceed 600 pixels per inch on paper.
 */
export function rasterScaleFor(width: number, printedWidthMm: number, scale = rasterScale): number {
  const finest = ((printedWidthMm / 25.4) * maxPixelsPerInch) / width;
  return Math.min(scale, finest);
}

/** The canvas's pixels as RGB rows (its white ground leaves no transparency to keep). */
export function rgbPixels(
  context: Pick<CanvasRenderingContext2D, "getImageData">,
  width: number,
  height: number,
): Uint8Array {
  const rgba = context.getImageData(0, 0, width, height).data;
  const count = rgba.length / 4;
  // Room for whole 32-bit words; the RGB bytes are the first three per pixel of it.
  const rgbWords = new Uint32Array(Math.ceil((count * 3) / 4));
  const rgb = new Uint8Array(rgbWords.buffer, 0, count * 3);
  const words = new Uint32Array(rgba.buffer, rgba.byteOffset, count);
  // Whole pixels are read as 32-bit words; where red sits in one depends on the byte order.
  if (new Uint8Array(new Uint32Array([1]).buffer)[0] === 1) {
    // Four pixels (red lowest in each word) make three words of RGB, written whole.
    const whole = count - (count % 4);
    for (let pixel = 0, to = 0; pixel < whole; pixel += 4, to += 3) {
      const p1 = words[pixel + 1];
      const p2 = words[pixel + 2];
      rgbWords[to] = (words[pixel] & 0xffffff) | (p1 << 24);
      rgbWords[to + 1] = ((p1 >>> 8) & 0xffff) | (p2 << 16);
      rgbWords[to + 2] = ((p2 >>> 16) & 0xff) | (words[pixel + 3] << 8);
    }
    for (let pixel = whole, to = whole * 3; pixel < count; pixel += 1, to += 3) {
      const word = words[pixel];
      rgb[to] = word;
      rgb[to + 1] = word >>> 8;
      rgb[to + 2] = word >>> 16;
    }
  } else {
    for (let pixel = 0, to = 0; pixel < count; pixel += 1, to += 3) {
      const word = words[pixel];
      rgb[to] = word >>> 24;
      rgb[to + 1] = word >>> 16;
      rgb[to + 2] = word >>> 8;
    }
  }
  return rgb;
}

/** The bytes as a zlib stream, compressed by the web view. */
async function deflate(bytes: Uint8Array): Promise<Uint8Array> {
  const compressor = new CompressionStream("deflate");
  const writer = compressor.writable.getWriter();
  void writer.write(bytes as Uint8Array<ArrayBuffer>);
  void writer.close();
  return new Uint8Array(await new Response(compressor.readable).arrayBuffer());
}

/** True where the web view has a deflate compressor of its own. */
export function canCompress(): boolean {
  return typeof CompressionStream === "function";
}

/** Images made ahead of a build, by the key that stands in its input in place of SVG text. */
const preparedImages = new Map<string, Promise<RasterImage>>();

/**
 * Lets `rasterizeSvg` answer `key` with the image that `image` gives, until the returned
 * function is called.
 */
export function prepareImage(key: string, image: Promise<RasterImage>): () => void {
  preparedImages.set(key, image);
  return () => {
    if (preparedImages.get(key) === image) preparedImages.delete(key);
  };
}

/**
 * A canvas and its 2D context for a drawing of `width` × `height` units at `scale` pixels per
 * unit; given the box it will be printed in, fewer where it would print finer than 600 pixels
 * per inch.
 */
export function rasterCanvas(
  width: number,
  height: number,
  scale = rasterScale,
  box?: Pick<ImageBox, "maxWidthMm" | "maxHeightMm">,
): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const pixelsPerUnit =
    box === undefined
      ? scale
      : rasterScaleFor(
          width,
          fitImageBox({ widthPx: width, heightPx: height }, box).widthMm,
          scale,
        );
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(width * pixelsPerUnit));
  canvas.height = Math.max(1, Math.round(height * pixelsPerUnit));
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (context === null) throw new Error(canvasFailedMessage);
  return { canvas, context };
}

/** The canvas's pixels as an image for the document: compressed, or as a PNG address. */
export async function canvasImage(
  canvas: HTMLCanvasElement,
  context: Pick<CanvasRenderingContext2D, "getImageData">,
): Promise<RasterImage> {
  const size = { widthPx: canvas.width, heightPx: canvas.height };
  if (!canCompress()) return { ...size, dataUrl: canvas.toDataURL("image/png") };
  const data = await deflate(rgbPixels(context, canvas.width, canvas.height));
  return { ...size, pixels: { data, width: canvas.width, height: canvas.height } };
}

/**
 * Decodes the SVG text and paints it on a white canvas of `scale` pixels per unit; given the
 * box it will be printed in, fewer where the drawing would print finer than 600 pixels per inch.
 * A key of `prepareImage` gives the image made for it.
 */
export async function rasterizeSvg(
  svg: string,
  scale = rasterScale,
  box?: Pick<ImageBox, "maxWidthMm" | "maxHeightMm">,
): Promise<RasterImage> {
  const prepared = preparedImages.get(svg);
  if (prepared !== undefined) return prepared;
  const text = svg.includes("xmlns=") ? svg : svg.replace(/<svg\b/i, `<svg ${svgNamespace}`);
  const image = await decodeSvg(text);
  const { width, height } = svgSize(text);
  const { canvas, context } = rasterCanvas(width, height, scale, box);
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  return canvasImage(canvas, context);
}

/** The largest size within the box that keeps the image's aspect ratio. */
export function fitImageBox(
  image: Pick<RasterImage, "widthPx" | "heightPx">,
  box: Pick<ImageBox, "maxWidthMm" | "maxHeightMm">,
): FittedSize {
  const ratio = image.heightPx / image.widthPx;
  let widthMm = box.maxWidthMm;
  let heightMm = widthMm * ratio;
  if (heightMm > box.maxHeightMm) {
    heightMm = box.maxHeightMm;
    widthMm = heightMm / ratio;
  }
  return { widthMm, heightMm };
}

/**
 * Places a rasterised image at y (on a new page when it does not fit, below the box's heading
 * there); returns the y below it.
 */
export function placeRasterImage(doc: jsPDF, image: RasterImage, y: number, box: ImageBox): number {
  const size = fitImageBox(image, box);
  const pages = doc.getNumberOfPages();
  let top = ensureSpace(doc, y, size.heightMm);
  if (doc.getNumberOfPages() !== pages && box.onPageBreak !== undefined) {
    top = ensureSpace(doc, box.onPageBreak(), size.heightMm);
  }
  const x = box.centered ? marginX + (contentWidth - size.widthMm) / 2 : marginX;
  if (image.pixels !== undefined) {
    addFlateImage(doc, image.pixels, x, top, size.widthMm, size.heightMm);
  } else if (image.dataUrl !== undefined) {
    doc.addImage(image.dataUrl, "PNG", x, top, size.widthMm, size.heightMm, undefined, "FAST");
  }
  return top + size.heightMm;
}
