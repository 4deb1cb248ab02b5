import { describe, expect, it } from 'vitest';
import { NCODA, SYL } from '../script';
import {
  currentQuestion,
  optionMark,
  pickDistractors,
  quizItems,
  strideWalk,
  tableRows,
  unitDone,
  type Question,
} from './quiz';

const cp = (spelling: string): number => SYL.get(spelling)!;
const glyph = (spelling: string): string => String.fromCharCode(cp(spelling));

describe('built-in questions', () => {
  it.each([
    // index, glyph, options as shown, detail line
    [0, 'ka', ['ka', 'nga', 'so', 'ta'], 'Pakundungu · Nkandu · 2º · 45°'],
    [1, 'mo', ['la', 'mo', 'mu', 'po'], 'Pakundungu · Nkenge · 2º · 45°'],
    [2, 'ti', ['ka', 'ne', 'te', 'ti'], 'Pelekete · Nsona · 3º · 90°'],
    [3, 'mbu', ['bu', 'mbu', 'nde', 'vo'], 'Pakundungu · Nkandu · 1º · 0°'],
    [4, 'se', ['fe', 'se', 'si', 'ze'], 'Pelekete · Konzo · 3º · 90°'],
    [5, 'ga', ['ga', 'ja', 'pa', 'ya'], 'Pelekete · Nsona · 1º · 0°'],
  ])('question %i shows %s with its options sorted and its place', (index, spelling, options, detail) => {
    const q = currentQuestion(index);
    expect(q.g).toBe(glyph(spelling));
    expect(q.correct).toBe(spelling);
    expect(q.options).toEqual(options);
    expect(q.detail).toBe(detail);
  });

  it('has three distinct wrong spellings of real zita per question, none of them the right one', () => {
    for (const [i, item] of quizItems.entries()) {
      const q = currentQuestion(i);
      expect(new Set(item.wrong).size, q.correct).toBe(3);
      expect(item.wrong, q.correct).not.toContain(q.correct);
      for (const w of item.wrong) expect(SYL.has(w), w).toBe(true);
    }
  });

  it.each([
    [6, 'ka'],
    [13, 'mo'],
    [-1, 'ga'],
    [-7, 'ga'],
    [2.5, 'ti'],
  ])('index %d wraps round to %s', (index, spelling) => {
    expect(currentQuestion(index).correct).toBe(spelling);
  });
});

describe('focus questions', () => {
  it('gives the focus ba the wrong answers si, ra and no', () => {
    expect(pickDistractors('ba', cp('ba'))).toEqual(['si', 'ra', 'no']);
    const q = currentQuestion(0, { g: glyph('ba'), latin: 'ba', cp: cp('ba') });
    expect(q.options).toEqual(['ba', 'no', 'ra', 'si']);
    expect(q.g).toBe(glyph('ba'));
    expect(q.detail).toBe('Pakundungu · Nkandu · 1º · 0°');
  });

  it('draws every wrong answer from the same-length spellings, never the focus or its glyph', () => {
    const focuses: [string, number | undefined][] = [
      ...[...SYL].map(([s, c]): [string, number] => [s, c]),
      ...[...NCODA].map(([s, c]): [string, number] => [s + 'n', c]),
      ['ka', undefined],
      ['zzzz', undefined],
    ];
    for (const [spelling, c] of focuses) {
      const picks = pickDistractors(spelling, c);
      const pool = [...SYL].filter(([k, kc]) => k.length === spelling.length && k !== spelling && kc !== c);
      expect(picks.length, spelling).toBe(Math.min(3, pool.length));
      expect(new Set(picks).size, spelling).toBe(picks.length);
      for (const w of picks) {
        expect(w.length, `${spelling}: ${w}`).toBe(spelling.length);
        expect(w, spelling).not.toBe(spelling);
        expect(SYL.get(w), `${spelling}: ${w}`).not.toBe(c);
      }
    }
  });

  it('asks for the normalised spelling of the focus text', () => {
    const q = currentQuestion(3, { g: glyph('kua'), latin: 'Kúa', cp: cp('kua') });
    expect(q.correct).toBe('kua');
    expect(q.options).toContain('kua');
    expect(q.options).toHaveLength(4);
    // kua is a two-vowel zita: no group, no tempo.
    expect(q.detail).toBe('');
  });

  it('places a coda zita through its coda code point and picks from spellings of its length', () => {
    const coda = NCODA.get('ka')!;
    const q = currentQuestion(0, { g: String.fromCharCode(coda), latin: 'kam', cp: coda });
    expect(q.correct).toBe('kam');
    expect(q.detail).toBe('Pakundungu · Nkandu · 2º · 45°');
    for (const o of q.options) expect(o).toHaveLength(3);
  });

  it('has an empty detail line without a code point and seeds the walk with the length', () => {
    const q = currentQuestion(0, { g: glyph('ba'), latin: 'ba' });
    expect(q.detail).toBe('');
    expect(q.options).toHaveLength(4);
    expect(pickDistractors('ba')).toEqual(pickDistractors('ba', null));
    expect(pickDistractors('ba')).not.toEqual(pickDistractors('ba', cp('ba')));
  });

  it('offers only the right answer for a six-letter spelling', () => {
    expect(pickDistractors('ntshua')).toEqual([]);
    expect(currentQuestion(0, { g: 'x', latin: 'ntshua' }).options).toEqual(['ntshua']);
  });
});

describe('the stride walk', () => {
  const pool = (n: number): string[] => Array.from({ length: n }, (_, i) => `s${String(i).padStart(4, '0')}`);

  it.each([
    // pool size, start, picks: a multiple of 97 comes back to its start and must still end
    [0, 0, []],
    [1, 0, ['s0000']],
    [2, 1, ['s0001', 's0000']],
    [97, 5, ['s0005']],
    [194, 5, ['s0005', 's0102']],
    [97 * 7, 0, ['s0000', 's0097', 's0194']],
    [100, 99, ['s0099', 's0096', 's0093']],
  ])('pool of %i from %i picks %j', (n, start, picks) => {
    expect(strideWalk(pool(n), start)).toEqual(picks);
  });
});

describe('answering', () => {
  const q: Question = currentQuestion(0);
  it.each([
    // option, chosen, mark
    ['ka', null, 'none'],
    ['ta', null, 'none'],
    ['ka', 'ka', 'correct'],
    ['ta', 'ka', 'none'],
    ['ka', 'ta', 'correct'],
    ['ta', 'ta', 'wrong'],
    ['so', 'ta', 'none'],
  ])('option %s with %s chosen is marked %s', (option, chosen, mark) => {
    expect(optionMark(option, q, chosen)).toBe(mark);
  });
});

describe('lesson cards and glyph table', () => {
  it.each([
    [0, [false, false, false, false]],
    [1, [true, false, false, false]],
    [3, [true, false, false, false]],
    [4, [true, true, false, false]],
    [7, [true, true, true, false]],
    [10, [true, true, true, true]],
  ])('with %i learned the cards read %j', (learned, done) => {
    expect([1, 2, 3, 4].map((k) => unitDone(k, learned))).toEqual(done);
  });

  it('lays the consonants out by tempo, with a bare glyph only where the script has one', () => {
    expect(tableRows.map((row) => row.map((c) => c.spelling).join(' '))).toEqual([
      'd b g f',
      'm k p l',
      'v n t s',
      'r w y z',
      'dj ch j tch',
    ]);
    expect(tableRows[4]!.map((c) => c.g !== null)).toEqual([false, false, true, false]);
    for (const cell of tableRows.flat()) if (cell.g !== null) expect(cell.g).toBe(glyph(cell.spelling));
    expect(tableRows.slice(0, 4).every((row) => row.every((c) => c.g !== null))).toBe(true);
  });
});
