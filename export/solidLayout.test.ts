import { describe, expect, it } from 'vitest';
import { toGlyphString } from '../script';
import { GAP, ROW_LENGTH, ROW_STEP, clampDepth, finishOf, inSolidRange, layoutSolids } from './solidLayout';

/** Every solid-range code point has an outline one em wide, except those listed. */
const advances =
  (missing: number[] = []) =>
  (cp: number) =>
    missing.includes(cp) ? null : 1;

describe('layoutSolids', () => {
  it('lays 20 zitas out in rows of 7, 7 and 6, named by place', () => {
    const layout = layoutSolids(toGlyphString('ba'.repeat(20)), advances());
    expect(layout.placed.map((p) => p.row)).toEqual([
      ...Array(7).fill(0),
      ...Array(7).fill(1),
      ...Array(6).fill(2),
    ]);
    expect(layout.placed.filter((p) => p.row === 1).map((p) => p.x)).toEqual([0, 1, 2, 3, 4, 5, 6]);
    expect(layout.placed.map((p) => p.name).slice(0, 2)).toEqual(['zita_01', 'zita_02']);
    expect(layout.placed.at(-1)!.name).toBe('zita_20');
    expect(ROW_LENGTH).toBe(7);
    expect(ROW_STEP).toBe(1.6);
    expect(layout.shown).toBe(20);
  });

  const cases: [string, string, { xs: number[]; rows: number[]; names: string[]; shown: number }][] = [
    [
      'a space leaves a gap and is not counted',
      'ba ba',
      { xs: [0, 1 + GAP], rows: [0, 0], names: ['zita_01', 'zita_03'], shown: 2 },
    ],
    [
      'a line feed takes a place in the row and does not start a row',
      'ba\nba',
      { xs: [0, 1 + GAP], rows: [0, 0], names: ['zita_01', 'zita_03'], shown: 2 },
    ],
    [
      'a flagged letter leaves a gap and is counted',
      'baxba',
      { xs: [0, 1 + GAP], rows: [0, 0], names: ['zita_01', 'zita_03'], shown: 3 },
    ],
    [
      'the full stop leaves a gap; digits and commas are solids',
      'ba.1,',
      { xs: [0, 1 + GAP, 2 + GAP], rows: [0, 0, 0], names: ['zita_01', 'zita_03', 'zita_04'], shown: 4 },
    ],
    [
      'spaces count towards the seven of a row (the eighth character, a space, opens row 2)',
      'ba ba ba ba ba',
      {
        xs: [0, 1 + GAP, 2 + 2 * GAP, 3 + 3 * GAP, GAP],
        rows: [0, 0, 0, 0, 1],
        names: ['zita_01', 'zita_03', 'zita_05', 'zita_07', 'zita_09'],
        shown: 5,
      },
    ],
    ['an empty text places nothing', '', { xs: [], rows: [], names: [], shown: 0 }],
  ];
  it.each(cases)('%s', (_name, latin, want) => {
    const layout = layoutSolids(toGlyphString(latin), advances());
    expect(layout.placed.map((p) => p.x)).toEqual(want.xs.map((x) => expect.closeTo(x, 12)));
    expect(layout.placed.map((p) => p.row)).toEqual(want.rows);
    expect(layout.placed.map((p) => p.name)).toEqual(want.names);
    expect(layout.shown).toBe(want.shown);
  });

  it('a code point the font has no outline for leaves a gap', () => {
    const layout = layoutSolids(toGlyphString('ba1ba'), advances([0xe031]));
    expect(layout.placed.map((p) => [p.name, p.x])).toEqual([
      ['zita_01', 0],
      ['zita_03', 1 + GAP],
    ]);
  });

  it('the advance of each solid moves the next one along', () => {
    const layout = layoutSolids('\ue416\ue030\ue416', (cp) => (cp === 0xe030 ? 0.5 : 1.25));
    expect(layout.placed.map((p) => p.x)).toEqual([0, 1.25, 1.75]);
  });

  it('a text beyond the cap lays out only its first part and reports both lengths', () => {
    const glyphs = toGlyphString(Array(10).fill('ba').join(' '));
    expect(glyphs).toHaveLength(19);
    const layout = layoutSolids(glyphs, advances(), 8);
    expect(layout.laidOut).toBe(8);
    expect(layout.total).toBe(19);
    expect(layout.placed.map((p) => p.name)).toEqual(['zita_01', 'zita_03', 'zita_05', 'zita_07']);
    expect(layout.shown).toBe(4);
    const whole = layoutSolids(glyphs, advances(), 19);
    expect([whole.laidOut, whole.total, whole.placed.length]).toEqual([19, 19, 10]);
  });
});

describe('inSolidRange', () => {
  it.each([
    [0xe030, true],
    [0xe03e, true],
    [0xe03f, false],
    [0xe3fe, false],
    [0xe3ff, true],
    [0xe7b2, true],
    [0xe7b3, false],
    [0x2e, false],
    [0x41, false],
  ])('U+%s', (cp, want) => {
    expect(inSolidRange(cp)).toBe(want);
  });
});

describe('finishOf and clampDepth', () => {
  it.each([
    ['brass', 'brass'],
    ['ink', 'ink'],
    ['gold', 'clay'],
    ['toString', 'clay'],
    ['', 'clay'],
  ])('finish %j is %s', (key, label) => {
    expect(finishOf(key).label).toBe(label);
  });

  it.each([
    [0.3, 0.3],
    [1, 1],
    [0.06, 0.06],
    [0.0600000001, 0.06],
    [0.315, 0.32],
    [0.305, 0.3],
    [0.3 + 0.02 * 3, 0.36],
    [5, 1],
    [-1, 0.06],
    [Number.NaN, 0.3],
  ])('depth %s is kept as %s', (value, want) => {
    expect(clampDepth(value)).toBe(want);
  });
});
