/**
 * Trace practice: the sequence of zita to trace, the guide's size and placement, pointer points in
 * canvas units, and the check that scores a tracing by ink overlap with the glyph.
 */
import { GROUPS, VOWELS, composeSyllable, type Vowel } from '../script';
import { inkSamples, sampleCounts, traceResult, type InkSamples, type TraceResult } from '../write/overlap';
import {
  GLYPH_FONT,
  penPath,
  type DrawingSurface,
  type Point,
  type Raster,
  type Rasterizer,
} from '../write/recognizer';

/** Side of the tracing area and of the check's rasters, in canvas units. */
export const TRACE_SIZE = 320;
export const TRACE_LINE = 17;
const GLYPH_START = 240;
const GLYPH_MAX_WIDTH = 0.78 * TRACE_SIZE;

export interface TraceEntry {
  readonly consonant: string;
  readonly vowel: Vowel;
  /** The glyph to trace. */
  readonly g: string;
  /** Its Latin spelling. */
  readonly latin: string;
}

/** Every plain consonant-vowel zita: groups in order, their consonants in order, vowels i u e o a. */
export const traceList: readonly TraceEntry[] = Object.freeze(
  GROUPS.flatMap((group) =>
    group.cons.flatMap((consonant) =>
      VOWELS.map((vowel) => {
        const { g, latin } = composeSyllable(consonant, vowel, false);
        return Object.freeze({ consonant, vowel, g, latin });
      }),
    ),
  ),
);

/**
 * The list position for a stored sequence index: ((⌊t⌋ mod n) + n) mod n, so a negative, fractional or
 * huge stored value still picks an entry. A value that is not a finite number counts as 0.
 */
export function traceIndex(traceI: number): number {
  const n = traceList.length;
  if (!Number.isFinite(traceI)) return 0;
  return ((Math.floor(traceI) % n) + n) % n;
}

export function traceEntry(traceI: number): TraceEntry {
  return traceList[traceIndex(traceI)]!;
}

/** The glyph's font size: 240 px, or smaller so that its advance stays within 0.78 of the area. */
export function traceGlyphSize(advanceAt240: number): number {
  const w = advanceAt240 > 0 ? advanceAt240 : 1;
  return w > GLYPH_MAX_WIDTH ? Math.floor((GLYPH_START * GLYPH_MAX_WIDTH) / w) : GLYPH_START;
}

/**
 * Draws the glyph centred on the area, in the current fill style, and returns the font size used.
 * The vertical centre is the middle of the em box.
 */
export function drawGuide(ctx: DrawingSurface, g: string): number {
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.font = `${GLYPH_START}px ${GLYPH_FONT}`;
  const size = traceGlyphSize(ctx.measureText(g).width);
  ctx.font = `${size}px ${GLYPH_FONT}`;
  ctx.fillText(g, TRACE_SIZE / 2, TRACE_SIZE / 2);
  return size;
}

/** Draws the strokes, each a path of its own, 17 units wide with round ends, in the current stroke style. */
export function drawStrokes(ctx: DrawingSurface, strokes: readonly (readonly Point[])[]): void {
  ctx.lineWidth = TRACE_LINE;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  for (const s of strokes) penPath(ctx, s);
}

/** Where the canvas is on screen, as getBoundingClientRect gives it. */
export interface CanvasBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * A pointer position in canvas units, each axis scaled by its own displayed size; null while the
 * canvas has no size (hidden or collapsed), where there is nothing to draw on.
 */
export function canvasPoint(clientX: number, clientY: number, box: CanvasBox): Point | null {
  if (!(box.width > 0) || !(box.height > 0)) return null;
  return {
    x: ((clientX - box.left) * TRACE_SIZE) / box.width,
    y: ((clientY - box.top) * TRACE_SIZE) / box.height,
  };
}

/** The glyphs' sampled ink per rasteriser, drawn once per glyph and kept (the list has 100 entries). */
const glyphInk = new WeakMap<Rasterizer, Map<string, InkSamples>>();

function raster(rasterize: Rasterizer, draw: (ctx: DrawingSurface) => void): Raster {
  const ctx = rasterize(TRACE_SIZE, TRACE_SIZE);
  ctx.fillStyle = '#000';
  ctx.strokeStyle = '#000';
  draw(ctx);
  return ctx.getImageData(0, 0, TRACE_SIZE, TRACE_SIZE).data;
}

/** The glyph alone, in black, as the check sees it. */
export function traceGlyphRaster(g: string, rasterize: Rasterizer): Raster {
  return raster(rasterize, (ctx) => drawGuide(ctx, g));
}

/** The strokes alone, in black, as the check sees them. */
export function traceStrokeRaster(strokes: readonly (readonly Point[])[], rasterize: Rasterizer): Raster {
  return raster(rasterize, (ctx) => drawStrokes(ctx, strokes));
}

/**
 * Scores a tracing against its glyph: null when either has no ink. The glyph's samples are kept per
 * rasteriser and glyph, so a second check of the same zita draws only the strokes.
 */
export function checkTrace(
  g: string,
  strokes: readonly (readonly Point[])[],
  rasterize: Rasterizer,
): TraceResult | null {
  if (strokes.every((s) => s.length === 0)) return null;
  let kept = glyphInk.get(rasterize);
  if (!kept) glyphInk.set(rasterize, (kept = new Map()));
  let glyph = kept.get(g);
  if (!glyph) {
    glyph = inkSamples(traceGlyphRaster(g, rasterize));
    // Nothing is kept while the font draws no ink (not loaded yet): the next check draws again.
    if (glyph.count > 0) kept.set(g, glyph);
  }
  return traceResult(sampleCounts(glyph, inkSamples(traceStrokeRaster(strokes, rasterize))));
}

/**
 * The strokes of one tracing as pointers draw them. Only the pointer that started a stroke extends it;
 * a second pointer is ignored until the first one is lifted, cancelled or loses its capture.
 */
export class StrokeRecorder {
  strokes: Point[][] = [];
  private active: number | null = null;

  get drawing(): boolean {
    return this.active !== null;
  }

  /** Starts a stroke; false when another pointer is drawing. */
  down(pointerId: number, p: Point): boolean {
    if (this.active !== null && this.active !== pointerId) return false;
    this.active = pointerId;
    this.strokes = [...this.strokes, [p]];
    return true;
  }

  /** Extends the current stroke; false for any pointer but the one drawing. */
  move(pointerId: number, p: Point): boolean {
    const last = this.strokes[this.strokes.length - 1];
    if (this.active !== pointerId || !last) return false;
    last.push(p);
    return true;
  }

  /** Ends the stroke (lifted, left the canvas, cancelled, capture lost); the points so far stay. */
  end(pointerId: number): boolean {
    if (this.active !== pointerId) return false;
    this.active = null;
    return true;
  }

  undo(): void {
    this.active = null;
    this.strokes = this.strokes.slice(0, -1);
  }

  clear(): void {
    this.active = null;
    this.strokes = [];
  }
}
