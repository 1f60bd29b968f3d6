/**
 * The report thread's worker: it builds the reports' documents away from the page's thread, so
 * that the window answers while a long chain's report is made (reportBuild.ts does the work).
 */
import { prepareReportDocument } from "./pageModel";
import { reportThreadHandler, type ThreadRequest } from "./reportBuild";

interface WorkerScope {
  postMessage(message: unknown, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<ThreadRequest>) => void) | null;
}

const scope = self as unknown as WorkerScope;
const handle = reportThreadHandler((answer, transfer) => scope.postMessage(answer, transfer));
scope.onmessage = (event) => handle(event.data);
// The thread starts when a report is intended or made: what its first document waits for, the
// PDF writer and the font, loads at once.
void prepareReportDocument();
