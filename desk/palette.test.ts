import { describe, expect, it } from 'vitest';
import { consonantRows, PUNCT_CELLS, VOWEL_CELLS } from './palette';

const hex = (g: string) => (g === '' ? 'none' : `U+${g.codePointAt(0)!.toString(16).toUpperCase()}`);

describe('palette', () => {
  // Plain spelling, nasal spelling, code point of the glyph shown with the toggle off.
  const GRID = [
    [
      ['d', 'nd', 'U+E402'],
      ['b', 'mb', 'U+E401'],
      ['g', 'ng', 'U+E405'],
      ['f', 'mf', 'U+E404'],
    ],
    [
      ['m', 'nm', 'U+E40A'],
      ['k', 'nk', 'U+E408'],
      ['p', 'mp', 'U+E40D'],
      ['l', 'nl', 'U+E409'],
    ],
    [
      ['v', 'mv', 'U+E412'],
      ['n', 'nn', 'U+E40B'],
      ['t', 'nt', 'U+E410'],
      ['s', 'ns', 'U+E40F'],
    ],
    [
      ['r', 'nr', 'U+E40E'],
      ['w', 'nw', 'U+E413'],
      ['y', 'ny', 'U+E414'],
      ['z', 'nz', 'U+E415'],
    ],
    [
      ['dj', 'ndj', 'none'],
      ['ch', 'nsh', 'none'],
      ['j', 'nj', 'U+E407'],
      ['tch', 'ntsh', 'none'],
    ],
  ];

  it('the consonant grid, toggle off', () => {
    expect(consonantRows(false).map((row) => row.map((c) => [c.insert, hex(c.g)]))).toEqual(
      GRID.map((row) => row.map(([plain, , cp]) => [plain, cp])),
    );
  });

  it('toggle on: nasal spellings, the same glyphs, and the legacy strings where no zita exists', () => {
    const on = consonantRows(true);
    expect(on.map((row) => row.map((c) => c.insert))).toEqual(GRID.map((row) => row.map(([, n]) => n)));
    const off = consonantRows(false);
    for (let r = 0; r < 4; r++) expect(on[r]!.map((c) => c.g)).toEqual(off[r]!.map((c) => c.g));
    expect([on[4]![0]!.g, on[4]![1]!.g, on[4]![3]!.g]).toEqual(['-c', 'x+', '_q']);
  });

  it('labels are small under a glyph, larger alone (the Nzanza cells without a zita)', () => {
    expect(consonantRows(false)[4]!.map((c) => c.small)).toEqual([false, false, true, false]);
  });

  it('vowels in the order a e i o u with their zita', () => {
    expect(VOWEL_CELLS.map((c) => [c.insert, hex(c.g)])).toEqual([
      ['a', 'U+E400'],
      ['e', 'U+E403'],
      ['i', 'U+E406'],
      ['o', 'U+E40C'],
      ['u', 'U+E411'],
    ]);
  });

  it('digits and punctuation in order; the full stop is the ordinary one', () => {
    expect(PUNCT_CELLS.map((c) => c.insert).join(' ')).toBe('0 1 2 3 4 5 6 7 8 9 , ! ? ; : .');
    expect(PUNCT_CELLS.at(-1)).toMatchObject({ insert: '.', g: '.' });
  });
});
