import { describe, expect, it } from 'vitest';
import { toGlyphString } from '../script';
import { mixedText, seededRandom } from '../script/sampleText';
import { PREVIEW_GLYPHS, previewGlyphs, roomyGlyphs } from './docCard';

describe('roomyGlyphs', () => {
  it.each([
    ['', 0],
    ['\ue4b0\ue4b0', 2],
    ['  \n\t  ', 1],
    ['\ue4b0 \n \ue4b0', 3],
    ['a\u0301\u0327', 1],
    ['\u200d\u200b\u0000', 0],
  ])('%j takes the room of %i', (glyphs, n) => {
    expect(roomyGlyphs(glyphs)).toBe(n);
  });
});

describe('the preview of a Docs card', () => {
  it.each([
    ['', ' '],
    ['kua', toGlyphString('kua')],
    ['Mbote mama, nsango nini?', toGlyphString('Mbote mama, nsango nini?')],
    ['kan', toGlyphString('kan')],
  ])('a short text %j shows all its glyphs', (latin, want) => {
    expect(previewGlyphs(latin)).toBe(want);
  });

  /** Texts of characters that sit at reading boundaries, so that a cut can fall inside a syllable. */
  const UNITS = [...'kanmbtsuoie', 'n', 'm', "'", ' ', '\n', 'ç', '\u0301', '😀', '.'];
  const unitText = (seed: number, length: number): string => {
    const rand = seededRandom(seed);
    let s = '';
    while (s.length < length) s += UNITS[rand(UNITS.length)]!;
    return s;
  };

  it.each([
    ['sample words, seed 1', mixedText(60_000, 1)],
    ['sample words, seed 2', mixedText(60_000, 2)],
    ['characters at reading boundaries, seed 3', unitText(3, 60_000)],
    ['characters at reading boundaries, seed 4', unitText(4, 60_000)],
    ['one syllable over and over', 'kan'.repeat(50_000)],
    ['no spaces at all', 'mbanza'.repeat(20_000)],
  ])(
    'a long text (%s): the same glyphs as the whole text, as many as fill the card, far fewer than all',
    (_name, latin) => {
      const whole = toGlyphString(latin);
      const preview = previewGlyphs(latin);
      expect(whole.startsWith(preview)).toBe(true);
      expect(roomyGlyphs(preview)).toBeGreaterThanOrEqual(PREVIEW_GLYPHS);
      expect(preview.length).toBeLessThan(whole.length / 10);
    },
  );

  it.each([
    ['a long run of white space before the words', `${' \n'.repeat(100_000)}kua mbote`],
    ['a long run of marks that take no room', `a${'\u0301'.repeat(100_000)} kua`],
  ])('%s: the words that show are still there', (_name, latin) => {
    expect(previewGlyphs(latin)).toBe(toGlyphString(latin));
    expect(previewGlyphs(latin)).toContain(toGlyphString('kua'));
  });
});
