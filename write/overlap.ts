// Ink overlap between a glyph raster and a drawing raster: the one measure behind the recogniser's
// ranking and the trace check. Both look at the alpha byte of every second pixel (byte indices 3, 11,
// 19, …), count a sample as ink above alpha 40, and weigh glyph coverage 0.6 and the drawing's share
// on the glyph 0.4.

/** RGBA bytes, rows top to bottom; only the alpha bytes are read. */
export type AlphaRaster = ArrayLike<number>;

export const INK_ALPHA = 40;
export const COVERAGE_WEIGHT = 0.6;
export const PRECISION_WEIGHT = 0.4;
/** The trace check's pass mark, in rounded percent. */
export const TRACE_PASS_SCORE = 65;

/** Sampled ink of the glyph, of the drawing, and of both at once. */
export interface InkCounts {
  glyph: number;
  drawn: number;
  both: number;
}

/** Counts ink over every second pixel of two rasters (the shorter one's length bounds the walk). */
export function inkCounts(glyph: AlphaRaster, drawn: AlphaRaster): InkCounts {
  let g = 0;
  let s = 0;
  let b = 0;
  const n = Math.min(glyph.length, drawn.length);
  for (let i = 3; i < n; i += 8) {
    const gi = glyph[i]! > INK_ALPHA;
    const si = drawn[i]! > INK_ALPHA;
    if (gi) g++;
    if (si) s++;
    if (gi && si) b++;
  }
  return { glyph: g, drawn: s, both: b };
}

/** The unrounded score 0 to 100; 0 when either side has no ink. */
export function overlapScore({ glyph, drawn, both }: InkCounts): number {
  if (glyph === 0 || drawn === 0) return 0;
  return ((100 * both) / glyph) * COVERAGE_WEIGHT + ((100 * both) / drawn) * PRECISION_WEIGHT;
}

export interface TraceResult {
  /** Rounded percent of the glyph's ink that the tracing covers. */
  cov: number;
  /** Rounded percent of the tracing's ink that lies on the glyph. */
  prec: number;
  /** cov and prec weighed, rounded again. */
  score: number;
  pass: boolean;
}

/**
 * The trace check's result: both percentages rounded (halves up) before they are weighed, and the
 * weighed score rounded again; null when either side has no ink.
 */
export function traceResult({ glyph, drawn, both }: InkCounts): TraceResult | null {
  if (glyph === 0 || drawn === 0) return null;
  const cov = Math.round((100 * both) / glyph);
  const prec = Math.round((100 * both) / drawn);
  const score = Math.round(cov * COVERAGE_WEIGHT + prec * PRECISION_WEIGHT);
  return { cov, prec, score, pass: score >= TRACE_PASS_SCORE };
}

/** The sampled pixels of a raster that hold ink, packed 32 to a word, and how many there are. */
export interface InkSamples {
  bits: Uint32Array;
  count: number;
}

export function inkSamples(raster: AlphaRaster): InkSamples {
  const bits = new Uint32Array(((raster.length >> 3) + 31) >> 5);
  let count = 0;
  for (let i = 3, k = 0; i < raster.length; i += 8, k++)
    if (raster[i]! > INK_ALPHA) {
      bits[k >> 5]! |= 1 << (k & 31);
      count++;
    }
  return { bits, count };
}

function popcount(v: number): number {
  v -= (v >>> 1) & 0x55555555;
  v = (v & 0x33333333) + ((v >>> 2) & 0x33333333);
  return (((v + (v >>> 4)) & 0x0f0f0f0f) * 0x01010101) >>> 24;
}

/** inkCounts for two packed sample sets of rasters of the same size. */
export function sampleCounts(glyph: InkSamples, drawn: InkSamples): InkCounts {
  let both = 0;
  const n = Math.min(glyph.bits.length, drawn.bits.length);
  for (let w = 0; w < n; w++) both += popcount(glyph.bits[w]! & drawn.bits[w]!);
  return { glyph: glyph.count, drawn: drawn.count, both };
}
