// The geometry of the square picture: photo cover size and clamps, text block offset, line wrapping
// and the band behind the lines. Pure: text widths come from a measure function.

/** Canvas side in pixels. */
export const R = 1080;
/** Margin around the text block. */
export const MARGIN = (9 * R) / 100;
/** Widest line. */
export const TEXT_WIDTH = R - 2 * MARGIN;
/** How far the text block's centre may move from the canvas centre, in each direction. */
export const TEXT_LIMIT = (42 * R) / 100;
/** Line height as a multiple of the glyph size. */
export const LINE_HEIGHT = 1.35;
export const SIZE = { min: 40, max: 220, step: 2, start: 90 } as const;
export const ZOOM = { min: 1, max: 3, step: 0.02 } as const;

export interface Point {
  x: number;
  y: number;
}
export interface Size {
  w: number;
  h: number;
}

const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** Drawn size of a photo: at zoom 1 it just covers the canvas. */
export function coverSize(photo: Size, zoom: number): Size {
  const s = Math.max(R / photo.w, R / photo.h) * zoom;
  return { w: photo.w * s, h: photo.h * s };
}

/** Keeps a photo of drawn size `size` covering the canvas. */
export function clampPhoto(p: Point, size: Size): Point {
  return { x: clamp(p.x, Math.min(0, R - size.w), 0), y: clamp(p.y, Math.min(0, R - size.h), 0) };
}

export function clampText(p: Point): Point {
  return { x: clamp(p.x, -TEXT_LIMIT, TEXT_LIMIT), y: clamp(p.y, -TEXT_LIMIT, TEXT_LIMIT) };
}

/** The photo centred on the canvas at `size`. */
export function centred(size: Size): Point {
  return { x: (R - size.w) / 2, y: (R - size.h) / 2 };
}

/** The new photo position after a resize from `before` to `after`: the point under the canvas centre stays put. */
export function zoomAround(p: Point, before: Size, after: Size): Point {
  const fx = (R / 2 - p.x) / before.w;
  const fy = (R / 2 - p.y) / before.h;
  return clampPhoto({ x: R / 2 - fx * after.w, y: R / 2 - fy * after.h }, after);
}

/** Canvas pixels per displayed pixel (1 when the canvas has no measurable width). */
export function dragScale(displayWidth: number): number {
  return displayWidth > 0 && Number.isFinite(displayWidth) ? R / displayWidth : 1;
}

/**
 * Splits `text` at single spaces into lines no wider than `limit` (a single wider word keeps a line
 * of its own). Line widths are the sum of the words' widths and the spaces between; only a line whose
 * sum comes within a pixel of the limit is measured whole, so that the result is the one measuring
 * every candidate line would give, at the cost of one measurement per distinct word.
 */
export function wrapLines(text: string, limit: number, measure: (s: string) => number): string[] {
  if (text === '') return [];
  const widths = new Map<string, number>();
  const width = (w: string) => {
    let v = widths.get(w);
    if (v === undefined) widths.set(w, (v = measure(w)));
    return v;
  };
  const space = width(' ');
  const lines: string[] = [];
  let line = '';
  let lineWidth = 0;
  for (const word of text.split(' ')) {
    if (line === '') {
      line = word;
      lineWidth = width(word);
      continue;
    }
    const candidate = `${line} ${word}`;
    let w = lineWidth + space + width(word);
    if (Math.abs(w - limit) < 1) w = measure(candidate);
    if (w > limit) {
      lines.push(line);
      line = word;
      lineWidth = width(word);
    } else {
      line = candidate;
      lineWidth = w;
    }
  }
  if (line !== '') lines.push(line);
  return lines;
}

export interface TextBlock {
  /** Centre of the block. */
  cx: number;
  cy: number;
  /** Line height. */
  l: number;
  /** Block height. */
  u: number;
}

export function textBlock(lines: number, size: number, offset: Point): TextBlock {
  const l = LINE_HEIGHT * size;
  return { cx: R / 2 + offset.x, cy: R / 2 + offset.y, l, u: lines * l };
}

/** Centre y of line `i`. */
export function lineY(b: TextBlock, i: number): number {
  return b.cy - b.u / 2 + b.l * (i + 0.5);
}

/** The band behind the lines over a photo: full width, from its top, of its height. */
export function band(b: TextBlock): { y: number; h: number } {
  return { y: b.cy - b.u / 2 - 0.4 * MARGIN, h: b.u + 0.8 * MARGIN };
}

/** Indices [first, last) of the lines that can touch the canvas; the rest are never drawn. */
export function visibleLines(b: TextBlock, count: number): [number, number] {
  const top = b.cy - b.u / 2;
  const first = Math.max(0, Math.floor((0 - top) / b.l) - 1);
  const last = Math.min(count, Math.ceil((R - top) / b.l) + 1);
  return [first, Math.max(first, last)];
}

/**
 * Whether the glyph font draws `ch` in the picture: its own code points, the space, line breaks and
 * the full stop. Anything else in a glyph string is a letter with no zita or a literal character,
 * which the glyph font would show as an unrelated component shape; those go in the serif face.
 */
export function inGlyphFace(ch: string): boolean {
  const cp = ch.codePointAt(0)!;
  return (
    (cp >= 0xe000 && cp <= 0xf8ff) || ch === ' ' || ch === '\n' || ch === '\r' || ch === '\t' || ch === '.'
  );
}

export interface FaceRun {
  text: string;
  glyph: boolean;
}

/** `text` cut into runs of one face each. */
export function faceRuns(text: string): FaceRun[] {
  const runs: FaceRun[] = [];
  for (const ch of text) {
    const glyph = inGlyphFace(ch);
    const last = runs.at(-1);
    if (last && last.glyph === glyph) last.text += ch;
    else runs.push({ text: ch, glyph });
  }
  return runs;
}
