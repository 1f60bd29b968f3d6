/**
 * Text in the reports' fonts. The writer sets each text call in one font and leaves out, without
 * a trace, every character that font has no glyph for. So a document's texts are cut into runs,
 * each set in the first of the fonts that has its characters; a character none of them has is
 * printed as the replacement mark "�", and white space as a plain blank. The document measures
 * and draws its texts run by run (`installFontRuns`), so that wrapping, the tables' cell widths and
 * the alignment of a text all count each run at the width of its own font.
 */
import type { jsPDF } from "jspdf";

/** The mark printed for a character that no font of the document has. */
export const replacementMark = "\ufffd";

/** A piece of a text set in one font. */
export interface FontRun {
  readonly text: string;
  readonly family: string;
}

/** Whether a font has a glyph for a code point. */
export type GlyphTest = (family: string, codePoint: number) => boolean;

/**
 * The text as runs of `families`, each character in the first family that has it; one that
 * none has becomes the replacement mark, in the first family that has that mark.
 */
export function fontRuns(text: string, families: readonly string[], has: GlyphTest): FontRun[] {
  const runs: { text: string; family: string }[] = [];
  const markFamily = families.find((family) => has(family, replacementMark.codePointAt(0) ?? 0));
  for (const character of text) {
    const code = character.codePointAt(0) ?? 0;
    let shown = character;
    let family = families.find((each) => has(each, code));
    if (family === undefined) {
      shown = /\s/.test(character) ? " " : replacementMark;
      family = shown === " " ? families[0] : (markFamily ?? families[0]);
    }
    const last = runs[runs.length - 1];
    if (last?.family === family) last.text += shown;
    else runs.push({ text: shown, family });
  }
  return runs;
}

interface FontEntry {
  readonly fontName: string;
  readonly fontStyle: string;
  readonly metadata?: { cmap?: { unicode?: { codeMap?: Record<number, number> } } };
}

interface WriterInternals {
  getFont(family?: string, style?: string): FontEntry;
  getFontSize(): number;
  readonly scaleFactor: number;
}

type TextOptions = Record<string, unknown> & { align?: string };

/**
 * Makes the document measure (`getStringUnitWidth`, and with it `getTextWidth`) and draw
 * (`text`) its texts in runs of `families` (registered fonts, style "normal"), the current
 * font first. A text that the current font holds whole is measured and drawn as before.
 */
export function installFontRuns(doc: jsPDF, families: readonly string[]): void {
  const internal = doc.internal as unknown as WriterInternals;
  const codeMaps = new Map(
    families.map((family) => [
      family,
      internal.getFont(family, "normal").metadata?.cmap?.unicode?.codeMap ?? {},
    ]),
  );
  // The writer's own tables are indexed by UTF-16 unit: a code point beyond them has no glyph.
  const has: GlyphTest = (family, code) =>
    code <= 0xffff && (codeMaps.get(family)?.[code] ?? 0) !== 0;
  const runsOf = (text: string): FontRun[] => {
    const current = doc.getFont().fontName;
    const order = families.includes(current)
      ? [current, ...families.filter((family) => family !== current)]
      : families;
    return fontRuns(text, order, has);
  };
  /** True when the current font has every character of the text (most texts): one run. */
  const whole = (text: string) => {
    const codeMap = codeMaps.get(doc.getFont().fontName);
    if (codeMap === undefined) return true;
    for (let i = 0; i < text.length; i += 1) {
      if ((codeMap[text.charCodeAt(i)] ?? 0) === 0) return false;
    }
    return true;
  };

  const unitWidth = doc.getStringUnitWidth.bind(doc);
  const runUnitWidth = (run: FontRun, options?: Record<string, unknown>) =>
    unitWidth(run.text, { ...options, font: internal.getFont(run.family, "normal") });
  doc.getStringUnitWidth = (text: string, options?: Record<string, unknown>) => {
    // The writer's own measures name their font: those stay as they are.
    if (options?.font !== undefined || whole(String(text))) return unitWidth(text, options);
    return runsOf(String(text)).reduce((sum, run) => sum + runUnitWidth(run, options), 0);
  };

  const draw = doc.text.bind(doc) as (
    text: string | string[],
    x: number,
    y: number,
    options?: TextOptions,
    transform?: unknown,
  ) => jsPDF;
  doc.text = ((
    text: string | string[],
    x: number,
    y: number,
    options?: TextOptions,
    transform?: unknown,
  ) => {
    const lines = (Array.isArray(text) ? text : [text]).flatMap((line) =>
      String(line).split(/\r\n|\r|\n/),
    );
    if (lines.every(whole)) return draw(text, x, y, options, transform);
    const runsPerLine = lines.map(runsOf);
    const { fontName, fontStyle } = doc.getFont();
    const size = internal.getFontSize();
    const leading = doc.getLineHeight() / internal.scaleFactor;
    const millimetres = (units: number) => (units * size) / internal.scaleFactor;
    runsPerLine.forEach((runs, index) => {
      const widths = runs.map((run) => millimetres(runUnitWidth(run)));
      const width = widths.reduce((sum, each) => sum + each, 0);
      const align = options?.align;
      let left = align === "right" ? x - width : align === "center" ? x - width / 2 : x;
      runs.forEach((run, k) => {
        doc.setFont(run.family, "normal");
        draw(run.text, left, y + index * leading, { ...options, align: "left" }, transform);
        left += widths[k];
      });
    });
    doc.setFont(fontName, fontStyle);
    return doc;
  }) as typeof doc.text;
}
