/**
 * The report thread's side of a build: it takes a report's input, builds the document with the
 * PDF writer and the report font it holds for the rest of the run, and answers with the bytes.
 * The images come from the page as it makes them (reportImages.ts), named in the input by keys
 * in place of their SVG text; the document waits for each where it places it. It runs in the
 * report thread's worker (reportWorker.ts), or on the page where the web view gives no worker.
 */
import { buildChainReport, type ChainReportInput } from "./chainReport";
import { PdfExportError } from "./exportPdf";
import { documentBytes } from "./pageModel";
import { buildProjectReport, type ProjectReportInput } from "./projectReport";
import { prepareImage, type RasterImage } from "./rasterize";

/** A failure as it crosses between the threads: an error's name and message, or a text. */
export type ThreadFailure =
  | { readonly name: string; readonly message: string; readonly cause?: string }
  | { readonly text: string };

export type ReportRequest =
  | { readonly kind: "chain"; readonly input: ChainReportInput }
  | { readonly kind: "project"; readonly input: ProjectReportInput };

/** What the page asks of the report thread. */
export type ThreadRequest =
  /** Build a report; `images` are the keys of the images the page sends for it. */
  | ({
      readonly type: "build";
      readonly job: number;
      readonly images: readonly string[];
    } & ReportRequest)
  /** An image of a build, or why the page could not make it. */
  | {
      readonly type: "image";
      readonly job: number;
      readonly key: string;
      readonly image?: RasterImage;
      readonly failure?: ThreadFailure;
    };

/** What the report thread answers: a build's bytes, or its failure. */
export type ThreadAnswer =
  | { readonly type: "built"; readonly job: number; readonly bytes: Uint8Array }
  | { readonly type: "failed"; readonly job: number; readonly failure: ThreadFailure };

export function toThreadFailure(failure: unknown): ThreadFailure {
  if (!(failure instanceof Error)) return { text: String(failure) };
  const cause = failure.cause === undefined ? undefined : String(failure.cause);
  return {
    name: failure.name,
    message: failure.message,
    ...(cause === undefined ? {} : { cause }),
  };
}

/**
 * The failure again on this side: an error of the same name and message (a `PdfExportError`
 * one again, so that it passes as it is), or the text.
 */
export function fromThreadFailure(failure: ThreadFailure): unknown {
  if ("text" in failure) return failure.text;
  const options = failure.cause === undefined ? {} : { cause: failure.cause };
  if (failure.name === "PdfExportError") return new PdfExportError(failure.message, options);
  const error = new Error(failure.message, options);
  error.name = failure.name;
  return error;
}

interface AwaitedImage {
  readonly resolve: (image: RasterImage) => void;
  readonly reject: (failure: unknown) => void;
}

/**
 * The report thread's handler of requests: it answers through `reply`, handing over the bytes'
 * buffer where `reply` can move it (`transfer`).
 */
export function reportThreadHandler(
  reply: (answer: ThreadAnswer, transfer: Transferable[]) => void,
): (request: ThreadRequest) => void {
  const awaited = new Map<string, AwaitedImage>();
  const imageKey = (job: number, key: string) => `${job}\u0000${key}`;

  async function build(request: Extract<ThreadRequest, { type: "build" }>): Promise<void> {
    const releases = request.images.map((key) => {
      const image = new Promise<RasterImage>((resolve, reject) => {
        awaited.set(imageKey(request.job, key), { resolve, reject });
      });
      // A build that fails before it takes the image leaves the image's failure unobserved.
      image.catch(() => undefined);
      return prepareImage(key, image);
    });
    try {
      const doc =
        request.kind === "chain"
          ? await buildChainReport(request.input)
          : await buildProjectReport(request.input);
      const bytes = documentBytes(doc);
      reply({ type: "built", job: request.job, bytes }, [bytes.buffer]);
    } catch (failure) {
      reply({ type: "failed", job: request.job, failure: toThreadFailure(failure) }, []);
    } finally {
      for (const release of releases) release();
      for (const key of request.images) awaited.delete(imageKey(request.job, key));
    }
  }

  return (request) => {
    switch (request.type) {
      case "build":
        void build(request);
        return;
      case "image": {
        const waiting = awaited.get(imageKey(request.job, request.key));
        if (waiting === undefined) return;
        if (request.image !== undefined) waiting.resolve(request.image);
        else waiting.reject(fromThreadFailure(request.failure ?? { text: "no image" }));
        return;
      }
    }
  };
}
