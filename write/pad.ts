/**
 * The handwriting pad's state: strokes drawn by one pointer at a time, conversions that only land if
 * the drawing is still the one they read, and glyph picks the user cycles through.
 */
import { joinPicks, type GroupResult, type PenStroke, type Point } from './recognizer';

export interface PadState {
  readonly strokes: readonly PenStroke[];
  /** The pointer drawing the current stroke, or null between strokes. */
  readonly pointer: number | null;
  readonly results: readonly GroupResult[] | null;
  /** A conversion is pending (waiting for the paint, or for the recogniser's model). */
  readonly busy: boolean;
  /** Grows at every change of the strokes; a conversion carries the version it read. */
  readonly version: number;
}

export const EMPTY_PAD: PadState = Object.freeze({
  strokes: [],
  pointer: null,
  results: null,
  busy: false,
  version: 0,
});

/** Pen down: a new stroke of one point, unless another pointer is already drawing. Results go. */
export function penDown(s: PadState, pointer: number, p: Point, t: number): PadState {
  if (s.pointer !== null && s.pointer !== pointer) return s;
  const stroke: PenStroke = { points: [p], startT: t, endT: t, minX: p.x, maxX: p.x };
  return { strokes: [...s.strokes, stroke], pointer, results: null, busy: false, version: s.version + 1 };
}

/** Pen move: extends the current stroke, only for the pointer that started it. */
export function penMove(s: PadState, pointer: number, p: Point, t: number): PadState {
  const last = s.strokes[s.strokes.length - 1];
  if (s.pointer !== pointer || !last) return s;
  const stroke: PenStroke = {
    points: [...last.points, p],
    startT: last.startT,
    endT: t,
    minX: Math.min(last.minX, p.x),
    maxX: Math.max(last.maxX, p.x),
  };
  return { ...s, strokes: [...s.strokes.slice(0, -1), stroke], version: s.version + 1 };
}

/** Pen up, cancel, lost capture or leaving the canvas: the stroke of that pointer ends. */
export function penUp(s: PadState, pointer: number): PadState {
  return s.pointer === pointer ? { ...s, pointer: null } : s;
}

export function clearPad(s: PadState): PadState {
  return { ...EMPTY_PAD, version: s.version + 1 };
}

export function undoStroke(s: PadState): PadState {
  return {
    strokes: s.strokes.slice(0, -1),
    pointer: null,
    results: null,
    busy: false,
    version: s.version + 1,
  };
}

/** Asks for a conversion: busy, when there is something to convert and none is pending already. */
export function askConvert(s: PadState): PadState {
  return s.strokes.length === 0 || s.busy || s.results ? s : { ...s, busy: true };
}

/**
 * A conversion's answer for the strokes of version `read`: it lands only when the strokes are still
 * those (✕, ↶ or a new stroke in between drop it) and a conversion is still asked for.
 */
export function landConvert(s: PadState, read: number, results: GroupResult[]): PadState {
  if (!s.busy || s.version !== read) return s;
  return { ...s, busy: false, results };
}

/** Tapping a glyph's chip: its next best guess, back to the best after the last. */
export function cyclePick(s: PadState, index: number): PadState {
  if (!s.results) return s;
  const results = s.results.map((r, i) =>
    i === index && r.ranked.length > 0 ? { ...r, pick: (r.pick + 1) % r.ranked.length } : r,
  );
  return { ...s, results };
}

/** The Latin the results read as ('' without results). */
export function padText(s: PadState): string {
  return s.results ? joinPicks(s.results as GroupResult[]) : '';
}

/** The main button: Convert before results, Insert with them; when it can be pressed. */
export function mainButton(s: PadState): { insert: boolean; enabled: boolean } {
  if (s.results) return { insert: true, enabled: padText(s) !== '' };
  return { insert: false, enabled: s.strokes.length > 0 && !s.busy };
}
