/**
 * A stand-in for the PDF writer's text measures in layout tests: every Latin character is 0.2 mm
 * per point of the font size wide, a Chinese one twice that; the font and colour calls do
 * nothing, and the texts drawn are recorded in `drawn`, a line at a time, when it is given.
 */
import type { jsPDF } from "jspdf";

/** A line of text as drawn: its x and baseline, and its width. */
export interface DrawnLine {
  readonly text: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
}

export function fakeTextDoc(drawn?: DrawnLine[]): jsPDF {
  let size = 9;
  const widthOf = (character: string) =>
    size * (/[\u2e80-\u9fff\uff00-\uffef]/.test(character) ? 0.4 : 0.2);
  const measure = (text: string) =>
    Array.from(text).reduce((total, character) => total + widthOf(character), 0);
  return {
    setFont: () => undefined,
    setTextColor: () => undefined,
    setFontSize: (next: number) => void (size = next),
    getTextWidth: measure,
    text: (text: string | string[], x: number, y: number) => {
      const lines = Array.isArray(text) ? text : [text];
      lines.forEach((line, index) => {
        drawn?.push({ text: line, x, y: y + index * size * 0.4, width: measure(line) });
      });
    },
  } as unknown as jsPDF;
}
