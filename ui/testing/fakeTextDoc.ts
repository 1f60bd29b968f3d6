/**
 * A stand-in for the PDF writer's text measures in layout tests: every Latin character is 0.2 mm
 * per point of the font size wide, a Chinese one twice that; the font and colour calls do
 * nothing.
 */
import type { jsPDF } from "jspdf";

export function fakeTextDoc(): jsPDF {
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
    splitTextToSize: (text: string, width: number) => {
      const lines: string[] = [];
      let line = "";
      for (const character of text) {
        if (line !== "" && measure(line + character) > width) {
          lines.push(line);
          line = "";
        }
        line += character;
      }
      return [...lines, line];
    },
  } as unknown as jsPDF;
}
