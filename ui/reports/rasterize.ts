/**
 * The chart and the diagram go into the reports as PNG images: each SVG text is decoded as an
 * image, drawn on a white canvas at 4 pixels per SVG unit and placed in a box that keeps its
 * aspect ratio.
 */
import type { jsPDF } from "jspdf";
import { contentWidth, ensureSpace, marginX } from "./pageModel";

/** The web view gave no 2D canvas (both locales; the same for the chart). */
export const canvasFailedMessage = "无法创建 diagram 画布";
/** The SVG text could not be decoded as an image (both locales; the same for the chart). */
export const imageFailedMessage = "无法渲染尺寸链示意图";

export const rasterScale = 4;

export interface RasterImage {
  readonly dataUrl: string;
  readonly widthPx: number;
  readonly heightPx: number;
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

/** Decodes the SVG text and paints it on a white canvas of `scale` pixels per unit, as PNG. */
export async function rasterizeSvg(svg: string, scale = rasterScale): Promise<RasterImage> {
  const text = svg.includes("xmlns=") ? svg : svg.replace(/<svg\b/i, `<svg ${svgNamespace}`);
  const image = await decodeSvg(text);
  const { width, height } = svgSize(text);
  const canvas = document.createElement("canvas");
  canvas.width = Math.max(1, Math.round(width * scale));
  canvas.height = Math.max(1, Math.round(height * scale));
  const context = canvas.getContext("2d");
  if (context === null) throw new Error(canvasFailedMessage);
  context.fillStyle = "#ffffff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.imageSmoothingEnabled = true;
  context.imageSmoothingQuality = "high";
  context.drawImage(image, 0, 0, canvas.width, canvas.height);
  return { dataUrl: canvas.toDataURL("image/png"), widthPx: canvas.width, heightPx: canvas.height };
}

/** The largest size within the box that keeps the image's aspect ratio. */
export function fitImageBox(
  image: RasterImage,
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
  doc.addImage(image.dataUrl, "PNG", x, top, size.widthMm, size.heightMm, undefined, "FAST");
  return top + size.heightMm;
}

/** Rasterises the SVG text and places it; returns the y below the image. */
export async function placeImage(
  doc: jsPDF,
  svg: string,
  y: number,
  scale: number,
  box: ImageBox,
): Promise<number> {
  return placeRasterImage(doc, await rasterizeSvg(svg, scale), y, box);
}
