import { describe, expect, it } from 'vitest';
import { fontMetrics, ttfMetrics, type SkeletonFile } from './skeletons';

/** A font file holding only a table directory and the head and hhea fields that are read. */
function tinyFont(unitsPerEm: number, ascender: number, descender: number, lineGap: number): Uint8Array {
  const bytes = new Uint8Array(12 + 2 * 16 + 54 + 36);
  const v = new DataView(bytes.buffer);
  v.setUint32(0, 0x00010000);
  v.setUint16(4, 2);
  const tables: [string, number][] = [
    ['hhea', 12 + 32 + 54],
    ['head', 12 + 32],
  ];
  tables.forEach(([tag, at], i) => {
    for (let k = 0; k < 4; k++) bytes[12 + 16 * i + k] = tag.charCodeAt(k);
    v.setUint32(12 + 16 * i + 8, at);
  });
  v.setUint16(12 + 32 + 18, unitsPerEm);
  v.setInt16(12 + 32 + 54 + 4, ascender);
  v.setInt16(12 + 32 + 54 + 6, descender);
  v.setInt16(12 + 32 + 54 + 8, lineGap);
  return bytes;
}

describe('font metrics', () => {
  it('reads the em from head and the signed vertical metrics from hhea', () => {
    expect(ttfMetrics(tinyFont(1000, 800, -200, 90))).toEqual({
      unitsPerEm: 1000,
      ascender: 800,
      descender: -200,
      lineGap: 90,
      middleY: 300,
    });
  });

  it('prefers the metrics the skeleton file carries', () => {
    const file: SkeletonFile = { unitsPerEm: 1000, ascender: 700, descender: -300, weight: 1, glyphs: [] };
    expect(fontMetrics(file)).toEqual({
      unitsPerEm: 1000,
      ascender: 700,
      descender: -300,
      lineGap: 0,
      middleY: 200,
    });
  });

  it('refuses a skeleton file whose em differs from the built font', () => {
    const file: SkeletonFile = { unitsPerEm: 3, weight: 1, glyphs: [] };
    expect(() => fontMetrics(file)).toThrow(/rebuild the font/);
  });
});
