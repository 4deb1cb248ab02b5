import { describe, expect, it } from 'vitest';
import {
  casedLike,
  codePoints,
  lineMove,
  moveCaret,
  nextCodePoint,
  prevCodePoint,
  snapToCodePoint,
  suggestionEdit,
  wordPrefix,
} from './editing';

describe('moving by code point', () => {
  const T = 'a😀b'; // a, a surrogate pair at 1..2, b at 3
  it.each([
    ['left from after the emoji lands before it', -1, 3, 3, 1],
    ['right from before the emoji lands after it', 1, 1, 1, 3],
    ['left at the start stays', -1, 0, 0, 0],
    ['right at the end stays', 1, 4, 4, 4],
    ['left from a selection goes from its start', -1, 3, 4, 1],
    ['right from a selection goes from its end', 1, 0, 1, 3],
  ] as const)('%s', (_name, dir, start, end, want) => {
    expect(moveCaret(T, start, end, dir)).toBe(want);
  });

  it.each([
    [0, 0],
    [1, 1],
    [2, 1],
    [3, 3],
    [9, 4],
    [-2, 0],
  ])('snaps %i to %i', (p, want) => {
    expect(snapToCodePoint(T, p)).toBe(want);
  });

  it('steps over pairs both ways and never into one', () => {
    const s = '😀😀x😀';
    const forward = [0];
    while (forward.at(-1)! < s.length) forward.push(nextCodePoint(s, forward.at(-1)!));
    expect(forward).toEqual([0, 2, 4, 5, 7]);
    const back = [s.length];
    while (back.at(-1)! > 0) back.push(prevCodePoint(s, back.at(-1)!));
    expect(back).toEqual([7, 5, 4, 2, 0]);
  });

  it.each([
    ['', 0],
    ['abc', 3],
    ['😀a😀', 3],
  ])('%j has %i code points', (s, n) => {
    expect(codePoints(s)).toBe(n);
  });
});

describe('moving by line', () => {
  const T = 'first line\nabc\nthird line here'; // lines start at 0, 11, 15
  it.each([
    ['up from the first line goes to the start', 5, -1, 0],
    ['down from the last line goes to the end', 20, 1, T.length],
    ['up from column 7 into a line of 3 lands at its end', 15 + 7, -1, 14],
    ['down keeps the column', 2, 1, 13],
    ['down from column 7 into a line of 3 lands at its end', 7, 1, 14],
    ['up keeps the column', 13, -1, 2],
    ['down from a line end', 14, 1, 18],
    ['up from the start of a line', 11, -1, 0],
  ] as const)('%s', (_name, p, dir, want) => {
    expect(lineMove(T, p, dir)).toBe(want);
  });

  it('never lands inside a surrogate pair', () => {
    expect(lineMove('a😀b\nxx', 7, -1)).toBe(1);
  });

  it('an empty text stays at 0', () => {
    expect(lineMove('', 0, -1)).toBe(0);
    expect(lineMove('', 0, 1)).toBe(0);
  });
});

describe('the word before the caret', () => {
  it.each([
    ['a word at the end', 'hello Mb', 8, 'Mb'],
    ['inner apostrophe', "say ku'a", 8, "ku'a"],
    ['right single quotation mark', 'say ku\u2019a', 8, 'ku\u2019a'],
    ['a trailing apostrophe is kept', "say ku'", 7, "ku'"],
    ['inside a word: nothing', 'mbote', 2, ''],
    ['after a space: nothing', 'mbote ', 6, ''],
    ['after a digit: nothing', 'ka2', 3, ''],
    ['a letter then a space after the caret', 'mb ote', 2, 'mb'],
    ['accented letters count', 'été', 3, 'été'],
    ['at the start', 'abc', 0, ''],
  ])('%s', (_name, text, caret, want) => {
    expect(wordPrefix(text, caret)).toBe(want);
  });

  it('looks back only a bounded way in a very long word', () => {
    const p = wordPrefix('x'.repeat(100_000), 100_000);
    expect(p.length).toBeGreaterThan(100);
    expect(p.length).toBeLessThanOrEqual(256);
  });
});

describe('casing an accepted word', () => {
  it.each([
    ['Mb', 'mbote', 'Mbote'],
    ['mb', 'mbote', 'mbote'],
    ['MB', 'mbote', 'Mbote'],
    ['Éc', 'école', 'École'],
    ['ab', 'abc', 'abc'],
  ])('%s + %s → %s', (prefix, word, want) => {
    expect(casedLike(prefix, word)).toBe(want);
  });
});

describe('accepting a suggestion at the live caret', () => {
  it.each([
    [
      'replaces the fragment, upper-casing the first letter after a capital',
      'say Mb',
      6,
      'mbote',
      { from: 4, to: 6, insert: 'Mbote' },
    ],
    ['keeps the case of a lower-case fragment', 'mb', 2, 'mbote', { from: 0, to: 2, insert: 'mbote' }],
    ['a fragment in the middle of the text', 'mb and more', 2, 'mbote', { from: 0, to: 2, insert: 'mbote' }],
    ['the caret moved inside a word: nothing', 'mbote', 2, 'mbote', null],
    ['the caret moved after a space: nothing', 'mb ', 3, 'mbote', null],
    ['the fragment was typed on and no longer leads to the word', 'mbx', 3, 'mbote', null],
    ['the word is already complete: nothing', 'mbote', 5, 'mbote', null],
  ])('%s', (_name, text, caret, word, want) => {
    expect(suggestionEdit(text, caret, word)).toEqual(want);
  });
});
