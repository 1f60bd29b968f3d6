/**
 * The chain diagram of a long chain, drawn as a picture instead of as elements of the page:
 * thousands of rows made tens of thousands of elements that every layout of the page went
 * through, and that took most of the time to first show a restored chain. The picture is a
 * canvas, laid out and painted as one box. It is rasterised band by band (each band's SVG text
 * from the renderer the reports use, loaded when first needed, drawn in a task of its own, and
 * only while no key or click comes), so that no task holds up the keys and clicks the user
 * makes: as one image of its whole SVG text, 3,000 rows took one task of over a second to build
 * and another to draw, and a click made during it overtook keys typed before it. A new picture
 * replaces the shown one only once it is complete.
 */
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import {
  diagramBands,
  sameDiagramLayout,
  type DiagramLayout,
  type DiagramMetrics,
} from "../core/diagramLayout";
import { translate } from "../core/texts";

/** From this many rows on, the workspace draws the diagram as a picture. */
export const imageDiagramRowCount = 500;
/** How long typing pauses (ms) before the picture shows the edit. */
const redrawAfterMs = 300;
/** Drawing rows rasterised in one task. */
const rowsPerBand = 16;
/** Bands wait until no key, click or wheel has come for this long (ms). */
const inputQuietMs = 150;

/** When the page last handled a key, a press of the pointer or a wheel turn. */
let lastInputAt = -Infinity;
let listening = false;
function listenForInput(): void {
  if (listening || typeof window === "undefined") return;
  listening = true;
  const note = () => {
    lastInputAt = performance.now();
  };
  for (const type of ["keydown", "pointerdown", "wheel"]) {
    window.addEventListener(type, note, { capture: true, passive: true });
  }
}

/** Resolves once no input has come for `inputQuietMs`, or the job is called off. */
async function inputQuiet(job: Job): Promise<void> {
  for (;;) {
    const left = lastInputAt + inputQuietMs - performance.now();
    if (left <= 0 || job.cancelled) return;
    await new Promise((done) => setTimeout(done, left));
  }
}

/** A picture being drawn, and what it will show. */
interface Job {
  cancelled: boolean;
  timer?: ReturnType<typeof setTimeout>;
  readonly layout: DiagramLayout;
  readonly line: string;
  readonly pixelWidth: number;
  readonly pixelHeight: number;
}

function cancel(job: Job | null): void {
  if (job === null) return;
  job.cancelled = true;
  clearTimeout(job.timer);
}

/** Whether two pictures show the same. */
function drawsSame(a: Omit<Job, "cancelled">, b: Omit<Job, "cancelled">): boolean {
  return (
    a.line === b.line &&
    a.pixelWidth === b.pixelWidth &&
    a.pixelHeight === b.pixelHeight &&
    sameDiagramLayout(a.layout, b.layout)
  );
}

interface Picture {
  readonly canvas: HTMLCanvasElement;
  readonly layout: DiagramLayout;
  readonly line: string;
  readonly pixelWidth: number;
  readonly pixelHeight: number;
}

interface Figures {
  readonly worstCaseTolerance: number;
  readonly rssTolerance: number;
}

/**
 * Loads an SVG text into `image` (one image serves every band of a picture); resolves with
 * whether it could be read, and the release of its address.
 */
function loadSvg(
  image: HTMLImageElement,
  svg: string,
): Promise<{ ok: boolean; release: () => void }> {
  return new Promise((resolve) => {
    const url = URL.createObjectURL(new Blob([svg], { type: "image/svg+xml" }));
    const release = () => URL.revokeObjectURL(url);
    image.onload = () => resolve({ ok: true, release });
    image.onerror = () => resolve({ ok: false, release });
    image.src = url;
  });
}

/** The whole picture on a canvas not yet shown; null when the job was called off first. */
async function drawPicture(
  job: Job,
  layout: DiagramLayout,
  metrics: DiagramMetrics,
  figures: Figures,
  locale: string,
  pixelWidth: number,
  pixelHeight: number,
): Promise<HTMLCanvasElement | null> {
  const { renderChainDiagramBandSvg } = await import("./chainDiagramSvg");
  const canvas = document.createElement("canvas");
  canvas.width = pixelWidth;
  canvas.height = pixelHeight;
  Object.assign(canvas.style, { display: "block", width: "100%", height: "100%" });
  const context = canvas.getContext("2d");
  if (context === null) return null;
  const image = new Image();
  for (const band of diagramBands(metrics, pixelHeight, rowsPerBand)) {
    // Keys and clicks first: a band is drawn only while the user does not type or click.
    await inputQuiet(job);
    if (job.cancelled) return null;
    // Loading the band's image ends the task: each band is built, read and drawn apart.
    const loaded = await loadSvg(
      image,
      renderChainDiagramBandSvg(layout, metrics, figures, locale, band, pixelWidth, pixelHeight),
    );
    // The band's rows of pixels of the whole-size text, to the same rows of the canvas.
    const { y, height } = band;
    if (loaded.ok && !job.cancelled) {
      context.drawImage(image, 0, y, pixelWidth, height, 0, y, pixelWidth, height);
    }
    loaded.release();
  }
  image.removeAttribute("src");
  return job.cancelled ? null : canvas;
}

export function ChainDiagramImage({
  layout,
  metrics,
  worstCase,
  rss,
  locale,
  width,
  height,
  className,
}: {
  /** The layout the viewer has: an edit that draws the same keeps the picture. */
  layout: DiagramLayout;
  metrics: DiagramMetrics;
  worstCase: number;
  rss: number;
  locale: string;
  /** Displayed size in CSS pixels. */
  width: number;
  height: number;
  className?: string;
}) {
  const boxRef = useRef<HTMLDivElement>(null);
  const [picture, setPicture] = useState<Picture | null>(null);
  const pending = useRef<Job | null>(null);
  const scale = (typeof window === "undefined" ? 1 : window.devicePixelRatio) || 1;
  const pixelWidth = Math.max(Math.round(width * scale), 1);
  const pixelHeight = Math.max(Math.round(height * scale), 1);
  // What the picture shows: the same layout with the same result line at the same size keeps it.
  const line = `${worstCase} ${rss} ${locale}`;
  const same = picture !== null && drawsSame(picture, { layout, line, pixelWidth, pixelHeight });
  const drawn = picture !== null;
  useEffect(() => {
    listenForInput();
    // A picture on its way that shows the same goes on (an edit of a text, say); one that
    // shows something else is called off.
    const target = { layout, line, pixelWidth, pixelHeight };
    const going = pending.current;
    if (going !== null && !going.cancelled && !same && drawsSame(going, target)) return;
    cancel(pending.current);
    pending.current = null;
    if (same) return;
    const job: Job = { cancelled: false, ...target };
    pending.current = job;
    // The first picture at once; a new one only once typing pauses, so that an edit's keys are
    // not shared with the rasterising.
    job.timer = setTimeout(
      () =>
        void drawPicture(
          job,
          layout,
          metrics,
          { worstCaseTolerance: worstCase, rssTolerance: rss },
          locale,
          pixelWidth,
          pixelHeight,
        ).then((canvas) => {
          if (job.cancelled) return;
          pending.current = null;
          if (canvas !== null) setPicture({ canvas, layout, line, pixelWidth, pixelHeight });
        }),
      drawn ? redrawAfterMs : 0,
    );
  }, [layout, metrics, worstCase, rss, locale, line, same, drawn, pixelWidth, pixelHeight]);
  useEffect(() => () => cancel(pending.current), []);
  // Until a picture is ready its room is kept, so that nothing around it moves; a shown picture
  // stretches to a new size until the picture for that size replaces it.
  useLayoutEffect(() => {
    if (picture !== null) boxRef.current?.replaceChildren(picture.canvas);
  }, [picture]);
  return (
    <div
      ref={boxRef}
      data-slot="chain-diagram"
      role="img"
      aria-label={translate(locale, "chain.diagramAriaLabel")}
      className={className}
      style={{ width, height }}
    />
  );
}
