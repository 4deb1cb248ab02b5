// Handwriting recogniser: splits pen strokes into glyph groups and word breaks, draws each group into
// a small raster and ranks every syllable glyph against it by pixel overlap with the glyph font's own
// drawing of that glyph. No trained model: the templates are the font, drawn once.
import { loadGlyphFont } from '../app/glyphFont';
import { buildCandidates, type Candidate } from './candidates';
import { shapePaths, type ShapeData } from './glyphShapes';
import { inkCounts, inkSamples, overlapScore, sampleCounts, type InkSamples } from './overlap';
import { shapeTemplates, type ShapeTemplates } from './shapeMatch';
import { runNow, runSliced, type Work } from './work';

export interface Point {
  x: number;
  y: number;
}

/** One pen-down to pen-up trace. */
export interface PenStroke {
  points: Point[];
  startT: number;
  endT: number;
  minX: number;
  maxX: number;
}

export { buildCandidates, type Candidate };

export interface GroupingThresholds {
  pauseMs: number;
  xGapPx: number;
  wordPauseMs: number;
  wordGapPx: number;
}

export interface GroupResult {
  ranked: Candidate[];
  pick: number;
  spaceBefore: boolean;
}

/** RGBA bytes of a RASTER × RASTER surface, rows top to bottom. */
export type Raster = Uint8Array | Uint8ClampedArray;

/**
 * The few drawing operations the recogniser needs from a 2D surface: the page's off-screen canvas,
 * or a Node canvas in tests and benchmarks.
 */
export interface DrawingSurface {
  font: string;
  textAlign: string;
  textBaseline: string;
  fillStyle: unknown;
  strokeStyle: unknown;
  lineWidth: number;
  lineCap: string;
  lineJoin: string;
  measureText(text: string): { width: number };
  fillText(text: string, x: number, y: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  stroke(): void;
  getImageData(x: number, y: number, w: number, h: number): { data: Raster };
}

/** Gives a fresh, fully transparent surface of the given size. */
export type Rasterizer = (width: number, height: number) => DrawingSurface;

export interface RecognizerModel {
  candidates: Candidate[];
  masks: Raster[];
  /** The surface maker the templates were drawn with; group rasters are drawn the same way. */
  rasterize: Rasterizer;
  /** The candidates' skeletons prepared for shape comparison, when their data was at hand. */
  shapes?: ShapeTemplates;
}

/**
 * What loading needs from its host: a surface maker, the signal that fonts are loaded, and where the
 * glyph skeletons come from (without them, or when they fail to load, reading ranks by overlap alone).
 */
export interface RecognizerHost {
  rasterize: Rasterizer;
  fontsReady: () => Promise<unknown>;
  shapes?: () => Promise<ShapeData>;
}

export const RASTER = 120;
export const GLYPH_FONT = 'MandombeSingle';
const GLYPH_SIZE = 0.9 * RASTER;
const GLYPH_MAX_WIDTH = 0.78 * RASTER;
const STROKE_SPAN = 0.72 * RASTER;
const STROKE_WIDTH = Math.max(4, 0.1 * RASTER);

export const defaultThresholds: GroupingThresholds = Object.freeze({
  pauseMs: 650,
  xGapPx: 30,
  wordPauseMs: 1500,
  wordGapPx: 85,
});

/** The page's surfaces: an off-screen canvas, or a detached canvas element where that is missing. */
export const pageRasterizer: Rasterizer = (width, height) => {
  const canvas =
    typeof OffscreenCanvas === 'function'
      ? new OffscreenCanvas(width, height)
      : Object.assign(document.createElement('canvas'), { width, height });
  return canvas.getContext('2d', { willReadFrequently: true }) as unknown as DrawingSurface;
};

const pageHost: RecognizerHost = {
  rasterize: pageRasterizer,
  // The glyph font itself, not only document.fonts.ready, which resolves at once while nothing has
  // asked for the font yet: templates drawn then would be the fallback face's.
  fontsReady: () => loadGlyphFont(),
  // Made from the font build's skeletons when the page is built (write/glyphShapesPlugin.ts).
  shapes: () => import('virtual:velmora-glyph-shapes').then((m) => m.default),
};

function readRaster(ctx: DrawingSurface): Raster {
  return ctx.getImageData(0, 0, RASTER, RASTER).data;
}

/** The glyph as the glyph font draws it, centred in the raster. */
export function glyphMask(glyph: string, rasterize: Rasterizer = pageRasterizer): Raster {
  const ctx = rasterize(RASTER, RASTER);
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  let size = GLYPH_SIZE;
  ctx.font = `${size}px ${GLYPH_FONT}`;
  const width = ctx.measureText(glyph).width || 1;
  if (width > GLYPH_MAX_WIDTH) {
    size = Math.floor((GLYPH_SIZE * GLYPH_MAX_WIDTH) / width);
    ctx.font = `${size}px ${GLYPH_FONT}`;
  }
  ctx.fillStyle = '#000';
  ctx.fillText(glyph, RASTER / 2, RASTER / 2);
  return readRaster(ctx);
}

/** One glyph group's strokes, scaled so the longer side of their box spans the same share of the raster. */
export function strokeMask(strokes: readonly PenStroke[], rasterize: Rasterizer = pageRasterizer): Raster {
  const ctx = rasterize(RASTER, RASTER);
  let minX = Infinity;
  let maxX = -Infinity;
  let minY = Infinity;
  let maxY = -Infinity;
  for (const s of strokes)
    for (const p of s.points) {
      minX = Math.min(minX, p.x);
      maxX = Math.max(maxX, p.x);
      minY = Math.min(minY, p.y);
      maxY = Math.max(maxY, p.y);
    }
  if (minX === Infinity) return readRaster(ctx);
  const w = Math.max(1, maxX - minX);
  const h = Math.max(1, maxY - minY);
  const s = STROKE_SPAN / Math.max(w, h);
  const ox = RASTER / 2 - ((minX + maxX) / 2) * s;
  const oy = RASTER / 2 - ((minY + maxY) / 2) * s;
  ctx.lineWidth = STROKE_WIDTH;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = '#000';
  for (const stroke of strokes)
    penPath(
      ctx,
      stroke.points.map((p) => ({ x: p.x * s + ox, y: p.y * s + oy })),
    );
  return readRaster(ctx);
}

/** Whether every point of a stroke lies on its first: a tap, however many times it was sampled. */
export function isDot(points: readonly Point[]): boolean {
  const first = points[0];
  return first !== undefined && points.every((p) => p.x === first.x && p.y === first.y);
}

/**
 * Strokes one pen trace, in surface units, as a path of its own with the surface's current line
 * settings. A tap (one point, or points that all coincide) gets a tenth of a unit of length so that
 * round caps paint a disc: a path of no length paints nothing. Nothing is drawn for no points.
 */
export function penPath(
  ctx: Pick<DrawingSurface, 'beginPath' | 'moveTo' | 'lineTo' | 'stroke'>,
  points: readonly Point[],
): void {
  const first = points[0];
  if (!first) return;
  ctx.beginPath();
  ctx.moveTo(first.x, first.y);
  for (const p of points) ctx.lineTo(p.x, p.y);
  if (isDot(points)) ctx.lineTo(first.x + 0.1, first.y);
  ctx.stroke();
}

/** Overlap of two rasters: glyph coverage weighs 0.6, the drawing's share on the glyph 0.4. */
export function maskScore(glyph: Raster, drawn: Raster): number {
  return overlapScore(inkCounts(glyph, drawn));
}

function groupLeft(group: readonly PenStroke[]): number {
  let left = Infinity;
  for (const s of group) left = Math.min(left, s.minX);
  return left;
}

function groupRight(group: readonly PenStroke[]): number {
  let right = -Infinity;
  for (const s of group) right = Math.max(right, s.maxX);
  return right;
}

/** Splits strokes, in drawing order, into glyph groups by pause and horizontal gap. */
export function groupStrokes(
  strokes: readonly PenStroke[],
  thresholds: GroupingThresholds = defaultThresholds,
): PenStroke[][] {
  const groups: PenStroke[][] = [];
  for (const stroke of strokes) {
    const group = groups[groups.length - 1];
    if (group) {
      const pause = stroke.startT - group[group.length - 1]!.endT;
      const gap = stroke.minX - groupRight(group);
      if (pause <= thresholds.pauseMs && gap <= thresholds.xGapPx) {
        group.push(stroke);
        continue;
      }
    }
    groups.push([stroke]);
  }
  return groups;
}

/**
 * Whether group i starts a new word: a long pause after the group before it, or a wide gap between
 * that group's rightmost point and this group's leftmost one.
 */
export function startsNewWord(
  groups: readonly (readonly PenStroke[])[],
  index: number,
  thresholds: GroupingThresholds = defaultThresholds,
): boolean {
  if (index <= 0) return false;
  const before = groups[index - 1];
  const group = groups[index];
  const first = group?.[0];
  if (!before || !group || !first) return false;
  const pause = first.startT - before[before.length - 1]!.endT;
  // The gap runs to the group's leftmost point: a glyph's first stroke often starts well inside it.
  const gap = groupLeft(group) - groupRight(before);
  return pause > thresholds.wordPauseMs || gap > thresholds.wordGapPx;
}

// Template samples are worked out once per template raster and kept as long as the raster lives.
const templateSamples = new WeakMap<Raster, InkSamples>();

function samplesOf(raster: Raster): InkSamples {
  let s = templateSamples.get(raster);
  if (!s) {
    s = inkSamples(raster);
    templateSamples.set(raster, s);
  }
  return s;
}

/**
 * Draws every candidate's template, and prepares its skeleton for shape comparison when given, as a
 * job that pauses after each candidate.
 */
export function* modelWork(rasterize: Rasterizer, shapes?: ShapeData | null): Work<RecognizerModel> {
  const candidates = buildCandidates();
  const masks: Raster[] = [];
  const templates: ShapeTemplates | undefined = shapes
    ? { full: [], coarse: [], grids: [], height: [], width: [] }
    : undefined;
  for (const c of candidates) {
    const mask = glyphMask(c.glyph, rasterize);
    masks.push(mask);
    // The samples the overlap ranking reads, worked out now rather than all at the first ranking.
    samplesOf(mask);
    if (shapes && templates) {
      const one = shapeTemplates([shapePaths(shapes, c.glyph)], shapes.unitsPerEm);
      templates.full.push(one.full[0]!);
      templates.coarse.push(one.coarse[0]!);
      templates.grids.push(one.grids[0]!);
      templates.height.push(one.height[0]!);
      templates.width.push(one.width[0]!);
    }
    yield;
  }
  const model: RecognizerModel = { candidates, masks, rasterize };
  if (templates) model.shapes = templates;
  return model;
}

/** The whole model at once (Node tests and benchmarks). */
export function buildModel(rasterize: Rasterizer, shapes?: ShapeData | null): RecognizerModel {
  return runNow(modelWork(rasterize, shapes));
}

/** Longest stretch of the page's model build between two pauses, so that the page keeps drawing. */
export const MODEL_SLICE_MS = 8;

const loaded = new WeakMap<RecognizerHost, Promise<RecognizerModel>>();

/**
 * The recogniser's model, built at most once per host (once per page with the page's host): the
 * templates are drawn after pending font loads finish, so the glyph font is drawn, not a fallback.
 * The drawing runs in slices of a few milliseconds with the thread given back between them.
 */
export function loadRecognizer(host: RecognizerHost = pageHost): Promise<RecognizerModel> {
  let pending = loaded.get(host);
  if (!pending) {
    const shapes = host.shapes?.().catch(() => null) ?? Promise.resolve(null);
    pending = Promise.resolve()
      .then(() => host.fontsReady())
      .then(() => shapes)
      .then((data) => runSliced(modelWork(host.rasterize, data), { sliceMs: MODEL_SLICE_MS }));
    loaded.set(host, pending);
  }
  return pending;
}

/**
 * The five best candidates for one glyph group, best first; equal scores keep list order. The score
 * is maskScore's, with the samples of each raster packed into bit sets.
 */
export function rankCandidates(model: RecognizerModel, group: readonly PenStroke[]): Candidate[] {
  const drawn = inkSamples(strokeMask(group, model.rasterize));
  const scores = new Float64Array(model.candidates.length);
  for (let i = 0; i < scores.length; i++)
    scores[i] = overlapScore(sampleCounts(samplesOf(model.masks[i]!), drawn));
  const order = Array.from(scores.keys()).sort((x, y) => scores[y]! - scores[x]!);
  return order.slice(0, 5).map((i) => model.candidates[i]!);
}

export function recognizeStrokes(
  model: RecognizerModel,
  strokes: readonly PenStroke[],
  thresholds: GroupingThresholds = defaultThresholds,
): GroupResult[] {
  const groups = groupStrokes(strokes, thresholds);
  return groups.map((group, i) => ({
    ranked: rankCandidates(model, group),
    pick: 0,
    spaceBefore: startsNewWord(groups, i, thresholds),
  }));
}

/** The Latin text of the picked candidates; a space only where a word break was found. */
export function joinPicks(results: readonly GroupResult[]): string {
  let text = '';
  for (const r of results) {
    if (r.spaceBefore) text += ' ';
    text += r.ranked[r.pick]?.latin ?? '';
  }
  return text;
}

/** A stroke record from points and times, with its horizontal extent. */
export function penStroke(points: Point[], startT = 0, endT = startT): PenStroke {
  let minX = Infinity;
  let maxX = -Infinity;
  for (const p of points) {
    minX = Math.min(minX, p.x);
    maxX = Math.max(maxX, p.x);
  }
  return { points, startT, endT, minX, maxX };
}
