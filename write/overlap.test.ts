import { describe, expect, it } from 'vitest';
import { inkCounts, inkSamples, overlapScore, sampleCounts, traceResult, type InkCounts } from './overlap';

/** An RGBA raster of `pixels` pixels with full alpha at the given pixel indices. */
function raster(pixels: number, inked: number[], alpha = 255): Uint8ClampedArray {
  const r = new Uint8ClampedArray(pixels * 4);
  for (const p of inked) r[p * 4 + 3] = alpha;
  return r;
}

describe('inkCounts and sampleCounts', () => {
  // Only even pixels are sampled; alpha must exceed 40.
  const cases: { name: string; glyph: Uint8ClampedArray; drawn: Uint8ClampedArray; want: InkCounts }[] = [
    {
      name: 'odd pixels are not sampled',
      glyph: raster(64, [0, 2, 4, 6]),
      drawn: raster(64, [0, 1, 2, 8]),
      want: { glyph: 4, drawn: 3, both: 2 },
    },
    {
      name: 'alpha 40 is no ink, 41 is',
      glyph: raster(64, [0, 2], 40),
      drawn: raster(64, [0, 2], 41),
      want: { glyph: 0, drawn: 2, both: 0 },
    },
    {
      name: 'samples beyond the 32nd land in the next word',
      glyph: raster(200, [64, 66, 130, 198]),
      drawn: raster(200, [64, 130, 196, 198]),
      want: { glyph: 4, drawn: 4, both: 3 },
    },
  ];
  it.each(cases)('$name', ({ glyph, drawn, want }) => {
    expect(inkCounts(glyph, drawn)).toEqual(want);
    // The packed form counts the same.
    expect(sampleCounts(inkSamples(glyph), inkSamples(drawn))).toEqual(want);
  });
});

describe('overlapScore', () => {
  const cases: { counts: InkCounts; score: number }[] = [
    { counts: { glyph: 4, drawn: 3, both: 2 }, score: 50 * 0.6 + (200 / 3) * 0.4 },
    { counts: { glyph: 10, drawn: 10, both: 10 }, score: 100 },
    { counts: { glyph: 0, drawn: 10, both: 0 }, score: 0 },
    { counts: { glyph: 10, drawn: 0, both: 0 }, score: 0 },
    // Coverage counts more than precision: covering half the glyph with no stray ink scores 70,
    // covering all of it with half the drawing outside scores 80.
    { counts: { glyph: 10, drawn: 5, both: 5 }, score: 70 },
    { counts: { glyph: 10, drawn: 20, both: 10 }, score: 80 },
  ];
  it.each(cases)('$counts gives $score', ({ counts, score }) => {
    expect(overlapScore(counts)).toBeCloseTo(score, 10);
  });
});

describe('traceResult', () => {
  const cases: { name: string; counts: InkCounts; want: ReturnType<typeof traceResult> }[] = [
    {
      // 70 % and 57 % weigh 64.8, which rounds to the pass mark.
      name: 'rounding the weighed score passes 64.8',
      counts: { glyph: 1000, drawn: 1228, both: 700 },
      want: { cov: 70, prec: 57, score: 65, pass: true },
    },
    {
      // 64.5 % coverage rounds up to 65; 64.4 % to 64.
      name: 'halves round up',
      counts: { glyph: 200, drawn: 129, both: 129 },
      want: { cov: 65, prec: 100, score: 79, pass: true },
    },
    {
      name: 'just below the mark',
      counts: { glyph: 100, drawn: 100, both: 64 },
      want: { cov: 64, prec: 64, score: 64, pass: false },
    },
    {
      // Unrounded, 64.4 % and 65.38 % would weigh 64.79 and pass; rounded first they weigh
      // 64 × 0.6 + 65 × 0.4 = 64.4, which fails.
      name: 'weighs the rounded percentages',
      counts: { glyph: 1000, drawn: 985, both: 644 },
      want: { cov: 64, prec: 65, score: 64, pass: false },
    },
    { name: 'nothing traced', counts: { glyph: 100, drawn: 0, both: 0 }, want: null },
    { name: 'glyph without ink', counts: { glyph: 0, drawn: 5, both: 0 }, want: null },
  ];
  it.each(cases)('$name', ({ counts, want }) => {
    expect(traceResult(counts)).toEqual(want);
  });
});
