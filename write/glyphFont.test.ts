// The built glyph font against the page's script tables: the code points the page draws must be the
// glyphs the font compiler made for the same spellings.
import { describe, expect, it } from 'vitest';
import { MARK, NCODA, PUNCT_CODES, SYL } from '../script';
import { readFontFile } from './testing/nodeCanvas';

interface FontTables {
  cmap: Map<number, number>;
  names: string[];
}

/** Reads the format 4 character map and the version 2 glyph names of a TrueType file. */
function readFont(bytes: Uint8Array): FontTables {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const tables = new Map<string, number>();
  for (let i = 0; i < view.getUint16(4); i++) {
    const rec = 12 + 16 * i;
    const tag = String.fromCharCode(...bytes.subarray(rec, rec + 4));
    tables.set(tag, view.getUint32(rec + 8));
  }
  const cmapAt = tables.get('cmap')!;
  let sub = -1;
  for (let i = 0; i < view.getUint16(cmapAt + 2); i++) {
    const rec = cmapAt + 4 + 8 * i;
    if (view.getUint16(rec) === 3 && view.getUint16(rec + 2) === 1) sub = cmapAt + view.getUint32(rec + 4);
  }
  expect(sub).toBeGreaterThan(0);
  expect(view.getUint16(sub)).toBe(4);
  const segX2 = view.getUint16(sub + 6);
  const ends = sub + 14;
  const starts = ends + segX2 + 2;
  const deltas = starts + segX2;
  const ranges = deltas + segX2;
  const cmap = new Map<number, number>();
  for (let i = 0; i < segX2; i += 2) {
    const start = view.getUint16(starts + i);
    const end = view.getUint16(ends + i);
    const delta = view.getUint16(deltas + i);
    const rangeOffset = view.getUint16(ranges + i);
    for (let cp = start; cp <= end && cp !== 0xffff; cp++) {
      const gid = rangeOffset
        ? view.getUint16(ranges + i + rangeOffset + 2 * (cp - start))
        : (cp + delta) & 0xffff;
      if (gid) cmap.set(cp, gid);
    }
  }
  const postAt = tables.get('post')!;
  expect(view.getUint32(postAt)).toBe(0x00020000);
  const count = view.getUint16(postAt + 32);
  const indices = Array.from({ length: count }, (_, i) => view.getUint16(postAt + 34 + 2 * i));
  const stored: string[] = [];
  for (let p = postAt + 34 + 2 * count; stored.length < Math.max(0, ...indices) - 257;) {
    const len = bytes[p]!;
    stored.push(String.fromCharCode(...bytes.subarray(p + 1, p + 1 + len)));
    p += 1 + len;
  }
  const names = indices.map((i) => (i < 258 ? (i === 0 ? '.notdef' : `#${i}`) : stored[i - 258]!));
  return { cmap, names };
}

describe('the glyph font and the script tables', () => {
  const font = readFont(readFontFile());
  const nameOf = (cp: number) => font.names[font.cmap.get(cp) ?? 0];

  it('has the plain glyph of every SYL code point under its primary spelling', () => {
    const primary = new Map<number, string>();
    for (const [spelling, cp] of SYL) if (!primary.has(cp)) primary.set(cp, spelling);
    expect(primary.size).toBe(457);
    const wrong = [...primary].filter(([cp, s]) => nameOf(cp) !== `mdb_${s.toUpperCase()}`);
    expect(wrong).toEqual([]);
  });

  it('has the coda glyph of every NCODA code point under the same spelling', () => {
    const primary = new Map<number, string>();
    for (const [spelling, cp] of NCODA) if (!primary.has(cp)) primary.set(cp, spelling);
    expect(primary.size).toBe(435);
    const wrong = [...primary].filter(([cp, s]) => nameOf(cp) !== `mdb_nasal_${s.toUpperCase()}`);
    expect(wrong).toEqual([]);
    // Aliases (cha for sha) reach the glyph of their primary spelling.
    expect(nameOf(NCODA.get('cha')!)).toBe('mdb_nasal_SHA');
  });

  it('has the mark, the digits and the punctuation, and no private-use glyph the tables lack', () => {
    expect(nameOf(MARK)).toBe('mdb_nasal_mark');
    for (const [ch, cp] of PUNCT_CODES) {
      expect(font.cmap.has(cp), ch).toBe(true);
      if (cp >= 0xe000) expect(nameOf(cp), ch).toBe(`mandombe_pua_${cp.toString(16).toUpperCase()}`);
    }
    const known = new Set([...SYL.values(), ...NCODA.values(), MARK, ...PUNCT_CODES.values()]);
    const strays = [...font.cmap.keys()].filter((cp) => cp >= 0xe000 && !known.has(cp));
    expect(strays).toEqual([]);
  });
});
