/**
 * When a chain's diagram is drawn as a picture instead of as elements: on screen by the viewer
 * (workspace/ChainDiagramImage.tsx) and in the reports, from its layout band by band.
 */

/** From this many rows on, the diagram is drawn as a picture. */
export const imageDiagramRowCount = 500;
