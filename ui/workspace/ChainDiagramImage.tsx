/**
 * The chain diagram of a long chain, drawn as a picture instead of as elements of the page:
 * thousands of rows made tens of thousands of elements that every layout of the page went
 * through. The picture is a box of the drawing's displayed size holding one canvas of only the
 * part of it in view (and half a view more on each side, so that a scroll shows drawn rows at
 * once), drawn straight from the layout (chainDiagramCanvas.ts) band by band, each band a task of
 * a few milliseconds of its own: a scroll or a zoom draws the part then in view, and the memory
 * the picture takes follows the size of the view, not that of the chain. Drawn as one image of
 * its SVG text, 3,000 rows took tasks of over a second and a gigabyte of memory, and fitted
 * whole into the box it was a strip too narrow to show anything.
 *
 * A picture follows an edit once edits pause (longChainPicture.ts: the workspace hands the
 * viewer the edit then, and the picture starts at once) and draws its bands only while no key,
 * click or wheel comes; a new picture replaces the shown one only once complete.
 */
import { useEffect, useLayoutEffect, useRef, type RefObject } from "react";
import {
  diagramBands,
  sameDiagramLayout,
  type DiagramLayout,
  type DiagramMetrics,
} from "../core/diagramLayout";
import { translate } from "../core/texts";
import { pictureInputQuietMs } from "../drawing/longChainPicture";
import {
  drawDiagramBand,
  type DiagramPicture,
  type PixelRect,
} from "../drawing/chainDiagramCanvas";

/** Drawing rows drawn in one task. */
const rowsPerBand = 16;
/** How much is drawn beyond the view on each side, in parts of the view's size. */
const overscan = 0.5;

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

/** Resolves once no input has come for `pictureInputQuietMs`, or the job is called off. */
async function inputQuiet(job: Job): Promise<void> {
  for (;;) {
    const left = lastInputAt + pictureInputQuietMs - performance.now();
    if (left <= 0 || job.cancelled) return;
    await new Promise((done) => setTimeout(done, left));
  }
}

/** What a picture shows, apart from where. */
interface Content {
  readonly layout: DiagramLayout;
  readonly line: string;
  /** The whole picture's size in device pixels. */
  readonly pixelWidth: number;
  readonly pixelHeight: number;
}

/** Whether two pictures show the same. */
function drawsSame(a: Content, b: Content): boolean {
  return (
    a.line === b.line &&
    a.pixelWidth === b.pixelWidth &&
    a.pixelHeight === b.pixelHeight &&
    sameDiagramLayout(a.layout, b.layout)
  );
}

const covers = (outer: PixelRect, inner: PixelRect) =>
  inner.x >= outer.x &&
  inner.y >= outer.y &&
  inner.x + inner.width <= outer.x + outer.width &&
  inner.y + inner.height <= outer.y + outer.height;

/** A picture being drawn: what and which part of it. */
interface Job {
  cancelled: boolean;
  timer?: ReturnType<typeof setTimeout>;
  readonly content: Content;
  readonly region: PixelRect;
}

function cancel(job: Job | null): void {
  if (job === null) return;
  job.cancelled = true;
  clearTimeout(job.timer);
}

/** The canvas shown, what it shows, and the one the next picture is drawn on. */
interface Painter {
  shown: { canvas: HTMLCanvasElement; content: Content; region: PixelRect } | null;
  spare: HTMLCanvasElement | null;
  job: Job | null;
}

/**
 * The part of the box `own` (of `size` CSS pixels) within the client area of `view`, in device
 * pixels of the box (`scale` of them a CSS pixel), widened by `overscan` of it on each side; none
 * when nothing of it is in view.
 */
function partInView(
  own: HTMLElement,
  view: HTMLElement,
  size: { width: number; height: number },
  scale: number,
  widen: number,
): PixelRect | null {
  const box = own.getBoundingClientRect();
  const port = view.getBoundingClientRect();
  const left = port.left + view.clientLeft;
  const top = port.top + view.clientTop;
  const x0 = Math.max(left, box.left) - box.left;
  const y0 = Math.max(top, box.top) - box.top;
  const x1 = Math.min(left + view.clientWidth, box.left + size.width) - box.left;
  const y1 = Math.min(top + view.clientHeight, box.top + size.height) - box.top;
  if (x1 <= x0 || y1 <= y0) return null;
  const dx = (x1 - x0) * widen;
  const dy = (y1 - y0) * widen;
  const pixelWidth = Math.max(Math.round(size.width * scale), 1);
  const pixelHeight = Math.max(Math.round(size.height * scale), 1);
  const x = Math.max(Math.floor((x0 - dx) * scale), 0);
  const y = Math.max(Math.floor((y0 - dy) * scale), 0);
  const right = Math.min(Math.ceil((x1 + dx) * scale), pixelWidth);
  const bottom = Math.min(Math.ceil((y1 + dy) * scale), pixelHeight);
  return { x, y, width: Math.max(right - x, 1), height: Math.max(bottom - y, 1) };
}

/**
 * Draws `region` of the picture on a canvas not yet shown, band by band, each band in a task of
 * its own; false when the job was called off first.
 */
async function drawRegion(
  job: Job,
  canvas: HTMLCanvasElement,
  picture: DiagramPicture,
  waitForQuiet: boolean,
): Promise<boolean> {
  const { content, region } = job;
  canvas.width = region.width;
  canvas.height = region.height;
  const context = canvas.getContext("2d");
  if (context === null) return false;
  const size = { width: content.pixelWidth, height: content.pixelHeight };
  const bands = diagramBands(picture.metrics, content.pixelHeight, rowsPerBand, {
    from: region.y,
    to: region.y + region.height,
  });
  for (const band of bands) {
    // Keys and clicks first: the bands of an edit's picture wait while the user types or clicks.
    if (waitForQuiet) await inputQuiet(job);
    else await new Promise((done) => setTimeout(done));
    if (job.cancelled) return false;
    drawDiagramBand(context, picture, size, region, band);
  }
  return !job.cancelled;
}

export function ChainDiagramImage({
  layout,
  metrics,
  worstCase,
  rss,
  locale,
  width,
  height,
  viewport,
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
  /** The scroll box the picture is seen through. */
  viewport: RefObject<HTMLElement | null>;
  className?: string;
}) {
  const boxRef = useRef<HTMLDivElement>(null);
  const painter = useRef<Painter>({ shown: null, spare: null, job: null });
  const scale = (typeof window === "undefined" ? 1 : window.devicePixelRatio) || 1;
  const pixelWidth = Math.max(Math.round(width * scale), 1);
  const pixelHeight = Math.max(Math.round(height * scale), 1);
  // What the picture shows: the same layout with the same result line at the same size keeps it.
  const line = `${worstCase} ${rss} ${locale}`;
  const now = {
    picture: { layout, metrics, worstCase, rss, locale },
    pixelWidth,
    pixelHeight,
    scale,
  };
  const latest = useRef(now);

  // Draws the part in view when what is shown does not cover it. `edit`: the picture's content
  // or size may have changed (an edit, a new chain, a zoom), rather than only the part in view.
  const paint = useRef<(edit: boolean) => void>(() => {});
  const draw = (edit: boolean) => {
    const own = boxRef.current;
    const view = viewport.current;
    if (own === null || view === null) return;
    const state = painter.current;
    const inView = partInView(own, view, { width, height }, scale, 0);
    if (inView === null) return;
    const content: Content = { layout, line, pixelWidth, pixelHeight };
    const { shown, job: going } = state;
    const shownSame = shown !== null && drawsSame(shown.content, content);
    if (shownSame && covers(shown.region, inView)) {
      cancel(going);
      state.job = null;
      return;
    }
    // A picture on its way that shows the same, where it is needed, goes on.
    if (
      going !== null &&
      !going.cancelled &&
      drawsSame(going.content, content) &&
      covers(going.region, inView)
    ) {
      return;
    }
    cancel(going);
    const region = partInView(own, view, { width, height }, scale, overscan) ?? inView;
    const job: Job = { cancelled: false, content, region };
    state.job = job;
    const picture = latest.current.picture;
    // The bands of an edit's picture and of the first one give way to input, so that the keys
    // are not shared with the drawing; the part a scroll or a zoom brings into view is drawn at
    // once.
    const forEdit =
      edit &&
      shown !== null &&
      (shown.content.line !== line || !sameDiagramLayout(shown.content.layout, layout));
    job.timer = setTimeout(() => {
      const canvas = state.spare ?? document.createElement("canvas");
      state.spare = null;
      void drawRegion(job, canvas, picture, forEdit || shown === null).then((complete) => {
        if (!complete || job.cancelled || state.job !== job) {
          state.spare ??= canvas;
          return;
        }
        state.job = null;
        state.spare = state.shown?.canvas ?? null;
        state.shown = { canvas, content, region };
        place();
        boxRef.current?.replaceChildren(canvas);
      });
    });
  };

  // The shown canvas over the part it holds; a picture drawn at another size stretches to the
  // new one until the picture for that size replaces it.
  const place = () => {
    const shown = painter.current.shown;
    if (shown === null) return;
    const { pixelWidth: nowWidth, pixelHeight: nowHeight, scale: ratio } = latest.current;
    const across = nowWidth / shown.content.pixelWidth / ratio;
    const down = nowHeight / shown.content.pixelHeight / ratio;
    Object.assign(shown.canvas.style, {
      position: "absolute",
      display: "block",
      left: `${shown.region.x * across}px`,
      top: `${shown.region.y * down}px`,
      width: `${shown.region.width * across}px`,
      height: `${shown.region.height * down}px`,
    });
  };

  useLayoutEffect(() => {
    latest.current = now;
    paint.current = draw;
    place();
  });
  useEffect(() => {
    listenForInput();
    paint.current(true);
  }, [layout, metrics, line, pixelWidth, pixelHeight]);
  // A scroll or a resize of the box brings another part into view.
  useEffect(() => {
    const view = viewport.current;
    if (view === null) return;
    let frame = 0;
    const onMove = () => {
      if (frame !== 0) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        paint.current(false);
      });
    };
    view.addEventListener("scroll", onMove, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(onMove);
    observer?.observe(view);
    return () => {
      cancelAnimationFrame(frame);
      view.removeEventListener("scroll", onMove);
      observer?.disconnect();
    };
  }, [viewport]);
  useEffect(() => () => cancel(painter.current.job), []);
  return (
    <div
      ref={boxRef}
      data-slot="chain-diagram"
      role="img"
      aria-label={translate(locale, "chain.diagramAriaLabel")}
      className={className}
      style={{ position: "relative", width, height }}
    />
  );
}
