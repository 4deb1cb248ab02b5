// Turning a notebook's strokes into text: each page's stroke files in reading order, each file's
// strokes split into lines, each line recognised with grouping distances scaled to the writing's size
// (the notebook has no timing the recogniser could use, so the pause tests are off).
import { rankShapes } from '../readHandwriting';
import {
  groupStrokes,
  joinPicks,
  startsNewWord,
  type Candidate,
  type GroupResult,
  type GroupingThresholds,
  type PenStroke,
  type Point,
  type RecognizerModel,
} from '../recognizer';
import { NOTE_LIMITS, noteFiles, type NoteLimits } from './noteFile';
import { runSliced, type SliceOptions, type Work } from '../work';

/** One page's recognised text. */
export interface PageText {
  pageUUID: string;
  text: string;
}

/** The writing size taken when no stroke has any height, and the size the pad's distances suit. */
const PAD_WRITING_SIZE = 110;
const MIN_SCALE = 0.25;
const MAX_SCALE = 4;
const PAD_GLYPH_GAP = 30;
const PAD_WORD_GAP = 85;
/** Files whose mean heights differ by no more than this many writing sizes share a row. */
const ROW_TOLERANCE = 0.6;
/** A stroke lying wholly this many writing sizes below the line so far, and not right of it, opens
 *  a new line. Strokes of one glyph touch or overlap in height, so a clear gap is asked for. */
const LINE_GAP = 0.2;

/** Pen strokes for the recogniser: no timing, horizontal extent from the points. */
export function toRecognizerStrokes(strokes: readonly (readonly Point[])[]): PenStroke[] {
  return strokes.map((points) => {
    let minX = Infinity;
    let maxX = -Infinity;
    for (const p of points) {
      if (p.x < minX) minX = p.x;
      if (p.x > maxX) maxX = p.x;
    }
    return { points: points as Point[], startT: 0, endT: 0, minX, maxX };
  });
}

interface YRange {
  minY: number;
  maxY: number;
}

function yRange(points: readonly Point[]): YRange {
  let minY = Infinity;
  let maxY = -Infinity;
  for (const p of points) {
    if (p.y < minY) minY = p.y;
    if (p.y > maxY) maxY = p.y;
  }
  return { minY, maxY };
}

/** The size of the writing: the median height of the strokes that have one (the upper middle for
 *  an even count), or the pad's size when none has. */
export function medianStrokeHeight(strokes: readonly PenStroke[]): number {
  const heights: number[] = [];
  for (const s of strokes) {
    const { minY, maxY } = yRange(s.points);
    if (maxY - minY > 0) heights.push(maxY - minY);
  }
  if (heights.length === 0) return PAD_WRITING_SIZE;
  const sorted = Float64Array.from(heights).sort();
  return sorted[Math.floor(sorted.length / 2)]!;
}

/** Grouping distances scaled to the writing's size (between a quarter and four times the pad's);
 *  pauses never split, since the notebook keeps no usable timing. */
export function scaledThresholds(strokes: readonly PenStroke[]): GroupingThresholds {
  const f = Math.min(MAX_SCALE, Math.max(MIN_SCALE, medianStrokeHeight(strokes) / PAD_WRITING_SIZE));
  return { pauseMs: Infinity, xGapPx: PAD_GLYPH_GAP * f, wordPauseMs: Infinity, wordGapPx: PAD_WORD_GAP * f };
}

/**
 * Splits strokes, in drawing order, into lines: a stroke that lies wholly below the line so far (by a
 * clear gap) and starts left of its right edge opens the next line. Strokes without points stay in
 * the current line.
 */
export function splitLines(strokes: readonly PenStroke[], writingSize: number): PenStroke[][] {
  const gap = LINE_GAP * writingSize;
  const lines: PenStroke[][] = [];
  let right = -Infinity;
  let bottom = -Infinity;
  for (const s of strokes) {
    const { minY, maxY } = yRange(s.points);
    const line = lines[lines.length - 1];
    if (!line || (s.minX < right && minY > bottom + gap)) {
      lines.push([s]);
      right = s.maxX;
      bottom = maxY;
    } else {
      line.push(s);
      right = Math.max(right, s.maxX);
      bottom = Math.max(bottom, maxY);
    }
  }
  return lines;
}

/** A stable merge sort; it also copes with a comparison that is not transitive, and sorts the same
 *  way in every web view. */
export function mergeSort<T>(items: readonly T[], cmp: (a: T, b: T) => number): T[] {
  if (items.length < 2) return [...items];
  const mid = items.length >> 1;
  const left = mergeSort(items.slice(0, mid), cmp);
  const right = mergeSort(items.slice(mid), cmp);
  const out: T[] = [];
  let i = 0;
  let j = 0;
  while (i < left.length && j < right.length)
    out.push(cmp(right[j]!, left[i]!) < 0 ? right[j++]! : left[i++]!);
  while (i < left.length) out.push(left[i++]!);
  while (j < right.length) out.push(right[j++]!);
  return out;
}

interface Placed {
  strokes: PenStroke[];
  x: number;
  y: number;
}

/** A stroke file's position: the mean of its strokes' box centres (strokes without points left out). */
function place(strokes: PenStroke[]): Placed {
  let sx = 0;
  let sy = 0;
  let n = 0;
  for (const s of strokes) {
    if (s.points.length === 0) continue;
    const { minY, maxY } = yRange(s.points);
    sx += (s.minX + s.maxX) / 2;
    sy += (minY + maxY) / 2;
    n++;
  }
  return n === 0 ? { strokes, x: 0, y: 0 } : { strokes, x: sx / n, y: sy / n };
}

/** Ranks one glyph group: the handwriting reader's shape ranking by default, or a caller's. */
export type RankGroup = (model: RecognizerModel, group: readonly PenStroke[]) => Candidate[];

/** One line's text with the best guesses; pauses after each glyph. */
function* readLine(
  model: RecognizerModel,
  strokes: readonly PenStroke[],
  thresholds: GroupingThresholds,
  rank: RankGroup,
): Work<string> {
  const groups = groupStrokes(strokes, thresholds);
  const results: GroupResult[] = [];
  for (let i = 0; i < groups.length; i++) {
    const group = groups[i]!;
    // A group without ink scores 0 against every glyph, so its ranking is the candidates' first five;
    // taking them directly keeps a file of many empty strokes cheap.
    const ranked = group.some((s) => s.points.length > 0) ? rank(model, group) : model.candidates.slice(0, 5);
    results.push({ ranked, pick: 0, spaceBefore: startsNewWord(groups, i, thresholds) });
    yield;
  }
  return joinPicks(results);
}

export interface ImportOptions extends SliceOptions {
  rank?: RankGroup;
  limits?: NoteLimits;
}

/** The whole import as a job that pauses between glyphs and between pieces of the archive. */
export function* importWork(
  bytes: Uint8Array,
  model: RecognizerModel,
  rank: RankGroup = rankShapes,
  limits: NoteLimits = NOTE_LIMITS,
): Work<PageText[]> {
  const files = yield* noteFiles(bytes, limits);
  const pages = new Map<string, Placed[]>();
  for (const f of files) {
    const placed = place(toRecognizerStrokes(f.strokes));
    const page = pages.get(f.pageUUID);
    if (page) page.push(placed);
    else pages.set(f.pageUUID, [placed]);
    yield;
  }
  const out: PageText[] = [];
  for (const [pageUUID, placed] of pages) {
    const tolerance = medianStrokeHeight(placed.flatMap((p) => p.strokes)) * ROW_TOLERANCE;
    const ordered = mergeSort(placed, (a, b) => (Math.abs(a.y - b.y) > tolerance ? a.y - b.y : a.x - b.x));
    const texts: string[] = [];
    for (const { strokes } of ordered) {
      if (strokes.length === 0) continue;
      const thresholds = scaledThresholds(strokes);
      for (const line of splitLines(strokes, medianStrokeHeight(strokes)))
        texts.push(yield* readLine(model, line, thresholds, rank));
    }
    out.push({ pageUUID, text: texts.join(' ') });
    yield;
  }
  return out;
}

/**
 * Reads a notebook file's bytes into one text per page. Runs in slices so that the page keeps
 * drawing; an abort signal stops it at the next pause. Fails with a NoteError for a file it cannot
 * read or one over the limits.
 */
export function importNote(
  bytes: Uint8Array,
  model: RecognizerModel,
  options: ImportOptions = {},
): Promise<PageText[]> {
  const { rank, limits, ...slicing } = options;
  return runSliced(importWork(bytes, model, rank, limits), slicing);
}
