/**
 * The window of a long text that is edited in a text area. A browser lays a text area's whole text out
 * again at every key, so at 100,000 characters each key costs a frame or more. A long text is therefore
 * edited through a window: whole paragraphs around the caret sit in the text area, and the paragraphs
 * before and after it are shown around it as plain blocks, which the browser lays out only where they
 * are seen. Texts up to `WHOLE_UP_TO` characters are edited whole, as a plain text area would.
 *
 * A window starts at the start of a paragraph and ends at the end of one, so the text reads and wraps
 * exactly as it would in one box: the line feed before the window (at `start - 1`) and the one after
 * it (at `end`) are the seams, and belong to neither side's blocks.
 */
import { commonEnd, commonStart } from './textDiff';

export interface TextWindow {
  /** Offset of the window's first character: 0 or just after a line feed. */
  start: number;
  /** Offset just past the window's last character: the text's length or a line feed's offset. */
  end: number;
}

/** Texts up to this length are edited whole. */
export const WHOLE_UP_TO = 8_000;
/** Characters kept on each side of the selection, at least (whole paragraphs: often more). */
export const MARGIN = 1_500;
/** A window that grew past this length (typing, pasting, select all) is cut down at the next check. */
export const WINDOW_MAX = 12_000;
/** Paragraphs outside the window are drawn in blocks of about this many characters. */
export const CHUNK = 2_000;

/** The window that holds [from, to] and `MARGIN` characters either side, in whole paragraphs. */
export function windowAround(text: string, from: number, to: number = from): TextWindow {
  const len = text.length;
  if (len <= WHOLE_UP_TO) return { start: 0, end: len };
  const lo = Math.max(0, Math.min(from, to, len) - MARGIN);
  const hi = Math.min(len, Math.max(from, to, 0) + MARGIN);
  const start = lo === 0 ? 0 : text.lastIndexOf('\n', lo - 1) + 1;
  const nl = hi === len ? -1 : text.indexOf('\n', hi);
  return { start, end: nl < 0 ? len : nl };
}

/**
 * Whether `w` still serves a selection [from, to] in `text`: it holds the selection with `MARGIN / 2`
 * characters to spare on each side that is not the text's own start or end, and has not grown past
 * `WINDOW_MAX` (a text short enough to be edited whole is always served by the whole window).
 */
export function windowServes(text: string, w: TextWindow, from: number, to: number = from): boolean {
  const len = text.length;
  if (!isWindow(text, w)) return false;
  if (len <= WHOLE_UP_TO) return w.start === 0 && w.end === len;
  if (w.end - w.start > WINDOW_MAX) return false;
  const spare = MARGIN / 2;
  const lo = Math.min(from, to);
  const hi = Math.max(from, to);
  return (w.start === 0 || lo - w.start >= spare) && (w.end === len || w.end - hi >= spare);
}

/** Whether `w` is a window of `text`: inside it, on paragraph seams. */
export function isWindow(text: string, w: TextWindow): boolean {
  return (
    w.start >= 0 &&
    w.start <= w.end &&
    w.end <= text.length &&
    (w.start === 0 || text.charCodeAt(w.start - 1) === 10) &&
    (w.end === text.length || text.charCodeAt(w.end) === 10)
  );
}

/** The whole text from a window's new content and the unchanged text around the window. */
export function joinWindow(text: string, w: TextWindow, inside: string): string {
  return text.slice(0, w.start) + inside + text.slice(w.end);
}

/**
 * After `text` became `next` (an edit made outside the window's text area, or anywhere), the window
 * of `next` that keeps as much of `w` as it can: the same window moved by the change when the change
 * lies inside it, else the window around the end of what changed.
 */
export function windowAfterChange(text: string, next: string, w: TextWindow): TextWindow {
  if (next.length <= WHOLE_UP_TO) return { start: 0, end: next.length };
  const max = Math.min(text.length, next.length);
  const p = commonStart(text, next);
  const q = Math.min(commonEnd(text, next), max - p);
  // The old text's [p, text.length - q) became the new text's [p, next.length - q).
  if (isWindow(text, w) && p >= w.start && text.length - q <= w.end) {
    const moved = { start: w.start, end: w.end + next.length - text.length };
    if (isWindow(next, moved)) return moved;
  }
  const at = next.length - q;
  return windowAround(next, at);
}

/** A block of whole paragraphs outside the window: its offset in the text and its text. */
export interface TextChunk {
  at: number;
  text: string;
  /** Lines it takes at `perLine` characters a line, for the room it is given before it is laid out. */
  lines: number;
}

/**
 * The text [from, to) (whole paragraphs, no seam line feed at either end) as blocks of about `CHUNK`
 * characters, cut only at line feeds, which fall between blocks. `perLine` is how many characters a
 * line holds, for the estimate of each block's height.
 */
export function chunksOf(text: string, from: number, to: number, perLine: number): TextChunk[] {
  const out: TextChunk[] = [];
  if (from > to) return out;
  const per = Math.max(1, perLine);
  let at = from;
  let lines = 0;
  let p = from;
  for (;;) {
    const nl = text.indexOf('\n', p);
    const end = nl < 0 || nl >= to ? to : nl;
    lines += Math.max(1, Math.ceil((end - p) / per));
    if (end === to) {
      out.push({ at, text: text.slice(at, to), lines });
      return out;
    }
    if (end - at >= CHUNK) {
      out.push({ at, text: text.slice(at, end), lines });
      at = end + 1;
      lines = 0;
    }
    p = end + 1;
  }
}

/**
 * What a block's text element holds so that it shows exactly the block's lines in `pre-wrap`: a line
 * feed at the very end of a block is not drawn as a line of its own, so every block ends in one more.
 */
export function shownChunkText(chunk: string): string {
  return `${chunk}\n`;
}
