/**
 * The report thread: a worker that builds the reports' documents (reportBuild.ts), so that the
 * window answers while a long chain's report is made. It starts when a report is first prepared
 * or made and is kept for the rest of the run, with the PDF writer and the report font it has
 * loaded. The page sends it a report's input, makes the report's images meanwhile
 * (reportImages.ts) and gets the document's bytes back. Where the web view gives no worker, or
 * the worker stops, the same build runs on the page's own thread.
 */
import type { ChainReportInput } from "./chainReport";
import {
  fromThreadFailure,
  reportThreadHandler,
  toThreadFailure,
  type ReportRequest,
  type ThreadAnswer,
  type ThreadRequest,
} from "./reportBuild";
import { imagesOf, nextTask, type ReportImageJob } from "./reportImages";

interface Thread {
  post(request: ThreadRequest, transfer?: Transferable[]): void;
}

interface PendingBuild {
  readonly resolve: (bytes: Uint8Array) => void;
  readonly reject: (failure: unknown) => void;
}

let thread: Thread | undefined;
const pending = new Map<number, PendingBuild>();
let jobs = 0;

function settle(answer: ThreadAnswer): void {
  const build = pending.get(answer.job);
  if (build === undefined) return;
  pending.delete(answer.job);
  if (answer.type === "built") build.resolve(answer.bytes);
  else build.reject(fromThreadFailure(answer.failure));
}

/** The page's own thread in the report thread's place: the same handler, a task later. */
function pageThread(): Thread {
  const handle = reportThreadHandler((answer) => settle(answer));
  return { post: (request) => void setTimeout(() => handle(request), 0) };
}

function workerThread(): Thread | undefined {
  if (typeof Worker === "undefined") return undefined;
  let worker: Worker;
  try {
    worker = new Worker(new URL("./reportWorker.ts", import.meta.url), { type: "module" });
  } catch (error) {
    console.warn("The report thread could not start; reports are built on the page:", error);
    return undefined;
  }
  worker.onmessage = (event: MessageEvent<ThreadAnswer>) => settle(event.data);
  worker.onerror = (event) => {
    // The builds under way fail with the report's own failure text; the next run on the page.
    console.warn("The report thread stopped; reports are built on the page:", event.message);
    worker.terminate();
    thread = pageThread();
    for (const [job, build] of pending) {
      pending.delete(job);
      build.reject(event.message || "the report thread stopped");
    }
  };
  return { post: (request, transfer = []) => worker.postMessage(request, transfer) };
}

function reportThread(): Thread {
  thread ??= workerThread() ?? pageThread();
  return thread;
}

/** Starts the report thread, which loads the writer and the font ahead of a report. */
export function prepareReportThread(): void {
  reportThread();
}

/**
 * The report's document as bytes, built in the report thread with the images the page makes
 * meanwhile, one after the other in the order the document takes them. A failure of the build
 * or of an image ends it with that failure.
 */
export function reportBytes(request: ReportRequest): Promise<Uint8Array> {
  jobs += 1;
  const job = jobs;
  const images: ReportImageJob[] = [];
  const away = (input: ChainReportInput, index: number) => {
    const made = imagesOf(input, `report-image:${job}:${index}`);
    images.push(...made.images);
    return made.input;
  };
  const sent: ReportRequest =
    request.kind === "chain"
      ? { kind: "chain", input: away(request.input, 0) }
      : { kind: "project", input: { ...request.input, chains: request.input.chains.map(away) } };
  const target = reportThread();
  const bytes = new Promise<Uint8Array>((resolve, reject) => {
    pending.set(job, { resolve, reject });
  });
  target.post({ type: "build", job, images: images.map(({ key }) => key), ...sent });
  void sendImages(target, job, images);
  return bytes;
}

/** Makes the images of a build and sends them, until one fails or the build has ended. */
async function sendImages(target: Thread, job: number, images: readonly ReportImageJob[]) {
  for (const { key, make } of images) {
    await nextTask();
    if (!pending.has(job)) return;
    try {
      const image = await make();
      target.post(
        { type: "image", job, key, image },
        image.pixels ? [image.pixels.data.buffer] : [],
      );
    } catch (failure) {
      target.post({ type: "image", job, key, failure: toThreadFailure(failure) });
      return;
    }
  }
}
