/**
 * A 2D context for tests that records what is drawn: every fill and stroke with its path and
 * style, every text, and the clip and transform each was drawn under.
 */

export type PathStep = readonly [op: string, ...values: number[]];

export interface Mark {
  readonly kind: "fill" | "stroke" | "fillText" | "strokeText" | "clearRect";
  readonly color: string;
  readonly lineWidth: number;
  readonly dash: readonly number[];
  readonly alpha: number;
  readonly path: readonly PathStep[];
  readonly text?: string;
  readonly x?: number;
  readonly y?: number;
  readonly font?: string;
  readonly align?: string;
  readonly baseline?: string;
  readonly transform: readonly number[];
  /** The last clip rectangle set (device pixels when set under the identity), if any. */
  readonly clip: readonly PathStep[] | null;
}

interface State {
  fillStyle: string;
  strokeStyle: string;
  lineWidth: number;
  lineJoin: string;
  miterLimit: number;
  globalAlpha: number;
  font: string;
  textAlign: string;
  textBaseline: string;
  dash: number[];
  transform: number[];
  clip: PathStep[] | null;
}

export function recordingContext() {
  const marks: Mark[] = [];
  let path: PathStep[] = [];
  let state: State = {
    fillStyle: "#000000",
    strokeStyle: "#000000",
    lineWidth: 1,
    lineJoin: "miter",
    miterLimit: 10,
    globalAlpha: 1,
    font: "10px sans-serif",
    textAlign: "start",
    textBaseline: "alphabetic",
    dash: [],
    transform: [1, 0, 0, 1, 0, 0],
    clip: null,
  };
  const stack: State[] = [];
  const mark = (kind: Mark["kind"], extra: Partial<Mark> = {}) =>
    marks.push({
      kind,
      color: kind === "fill" || kind === "fillText" ? state.fillStyle : state.strokeStyle,
      lineWidth: state.lineWidth,
      dash: [...state.dash],
      alpha: state.globalAlpha,
      path,
      font: state.font,
      align: state.textAlign,
      baseline: state.textBaseline,
      transform: [...state.transform],
      clip: state.clip,
      ...extra,
    });
  const context = {
    marks,
    save: () => void stack.push({ ...state, dash: [...state.dash] }),
    restore: () => void (state = stack.pop() ?? state),
    setTransform: (...values: number[]) => void (state.transform = values),
    getTransform: () => {
      const [a, b, c, d, e, f] = state.transform;
      return { a, b, c, d, e, f };
    },
    beginPath: () => void (path = []),
    closePath: () => void path.push(["closePath"]),
    moveTo: (x: number, y: number) => void path.push(["moveTo", x, y]),
    lineTo: (x: number, y: number) => void path.push(["lineTo", x, y]),
    arc: (...values: number[]) => void path.push(["arc", ...values]),
    arcTo: (...values: number[]) => void path.push(["arcTo", ...values]),
    rect: (...values: number[]) => void path.push(["rect", ...values]),
    clip: () => void (state.clip = path),
    fill: () => mark("fill"),
    stroke: () => mark("stroke"),
    clearRect: (...values: number[]) => mark("clearRect", { path: [["rect", ...values]] }),
    fillText: (text: string, x: number, y: number) => mark("fillText", { text, x, y, path: [] }),
    strokeText: (text: string, x: number, y: number) =>
      mark("strokeText", { text, x, y, path: [] }),
    setLineDash: (dash: number[]) => void (state.dash = [...dash]),
    measureText: (text: string) => ({ width: text.length * 5 }),
  };
  for (const key of [
    "fillStyle",
    "strokeStyle",
    "lineWidth",
    "lineJoin",
    "miterLimit",
    "globalAlpha",
    "font",
    "textAlign",
    "textBaseline",
  ] as const) {
    Object.defineProperty(context, key, {
      get: () => state[key],
      set: (value: never) => void (state[key] = value),
      enumerable: true,
    });
  }
  return context as typeof context & CanvasRenderingContext2D;
}
