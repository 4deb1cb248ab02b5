import { describe, expect, it } from 'vitest';
import { pickStrings } from '../app/strings';
import {
  autoSize,
  fixedSize,
  infoLine,
  inputFor,
  shareBody,
  shownSize,
  withEnd,
  withHandwriting,
  withoutLast,
} from './writeModel';

const L = pickStrings('en');

describe('text size', () => {
  it.each([
    [0, 56],
    [24, 56],
    [25, 56],
    [60, 41],
    [108, 21],
    [109, 20],
    [200, 20],
  ])('a text of %i units is drawn at %i px', (n, px) => {
    expect(autoSize(n)).toBe(px);
    expect(shownSize(null, n)).toBe(px);
  });

  it.each<[string, unknown, number | null]>([
    ['a stored size', 30, 30],
    ['below the range', 5, 20],
    ['above the range', 200, 64],
    ['not a number', 'huge', null],
    ['NaN', Number.NaN, null],
    ['infinite', Infinity, null],
    ['none', null, null],
  ])('%s', (_name, stored, want) => {
    expect(fixedSize(stored)).toBe(want);
    expect(shownSize(stored, 60)).toBe(want ?? 41);
  });
});

describe('modes', () => {
  it.each<[string, boolean, string | null]>([
    ['grid', false, 'grid'],
    ['hand', false, 'hand'],
    ['type', true, 'type'],
    ['basa', true, 'basa'],
    ['basa', false, 'grid'],
    ['wheel', true, null],
    ['', true, null],
  ])('%s with board room %s shows %s', (mode, room, want) => {
    expect(inputFor(mode, room)).toBe(want);
  });
});

describe('edits', () => {
  it.each([
    ['ka', 'k'],
    ['katch', 'katc'],
    ['', ''],
    ['a😀', 'a'],
    ['😀😀', '😀'],
    ['x\ud800', 'x'],
  ])('deleting the last character of %j gives %j', (text, want) => {
    expect(withoutLast(text)).toBe(want);
  });

  it.each([
    ['', 'bantu', 'bantu'],
    ['mbote', 'bantu', 'mbote bantu'],
    ['mbote ', 'bantu', 'mbote  bantu'],
  ])('handwriting into %j', (text, insert, want) => {
    expect(withHandwriting(text, insert)).toBe(want);
  });

  it('the two-vowel strip replaces the stem, in lower case', () => {
    expect(withEnd('mbote Ku', 2, 'kue')).toBe('mbote kue');
    expect(withEnd('ku', 5, 'kua')).toBe('kua');
  });
});

describe('info line and share', () => {
  it('size, then tokens of every kind', () => {
    expect(infoLine(56, 3, L)).toBe('56px · 3 mazita');
  });

  it.each([
    ['', '', '', { title: 'Untitled', text: '' }],
    ['Mbote', 'ka', 'G', { title: 'Mbote', text: 'G\n\n(ka)' }],
  ])('title %j, text %j', (title, latin, glyphs, want) => {
    expect(shareBody(title, latin, glyphs, L)).toEqual(want);
  });
});
