/**
 * The one rule for a long chain's diagram: from how many rows it is drawn as a picture, on
 * screen and in the reports, and the pauses its picture keeps to on screen, each with the reason
 * it exists. An edit's picture follows once edits have paused for `pictureSettleMs`, and is
 * drawn at once then.
 */

/**
 * From this many rows on, a chain's diagram is drawn as a picture, from its layout band by band
 * on a canvas (on screen by workspace/ChainDiagramImage.tsx, in the reports by
 * reports/reportImages.ts): as SVG elements, thousands of rows made tens of thousands of
 * elements that every layout of the page went through, and as SVG text, one that took seconds
 * to make and to decode.
 */
const pictureRowCount = 500;

/** Whether the diagram of a chain of `rowCount` rows is drawn as a picture. */
export function drawnAsPicture(rowCount: number): boolean {
  return rowCount >= pictureRowCount;
}

/**
 * How long edits pause (ms) before a picture follows them: laying out thousands of rows and
 * placing their labels takes tens of milliseconds, which after a shorter pause would come
 * between two keys of ordinary typing (one every 150 to 250 ms) and hold the second. The
 * workspace hands the diagram an edit once edits have paused this long; the picture then starts
 * at once.
 */
export const pictureSettleMs = 400;

/**
 * A picture's bands are each drawn only once no key, click or wheel has come for this long
 * (ms), so that input never waits behind a band: the first picture of a chain and one drawn for
 * an edit give way to the keys and clicks that come while they are drawn. After an edit's pause,
 * which is longer, it holds nothing back.
 */
export const pictureInputQuietMs = 150;
