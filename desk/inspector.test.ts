import { describe, expect, it } from 'vitest';
import { en } from '../app/strings/en';
import { GROUPS, transliterate, type GlyphToken } from '../script';
import { codePointText, inspectRows } from './inspector';

const first = (latin: string): GlyphToken => transliterate(latin)[0]!;
const table = (t: GlyphToken) => inspectRows(t, en).map((r) => [r.label, r.value + (r.extra?.text ?? '')]);

describe('inspector', () => {
  it.each([
    [undefined, '—'],
    [46, 'U+002E'],
    [0xe030, 'U+E030'],
    [0x1f600, 'U+1F600'],
  ])('code point text of %s', (cp, want) => {
    expect(codePointText(cp)).toBe(want);
  });

  it('a zita with a folded coda', () => {
    const t = first('kan');
    expect(t.coda).toBe(true);
    expect(table(t)).toEqual([
      ['spelling', 'kan'],
      ['group', 'Nkandu'],
      ['família', 'Pakundungu'],
      ['tempo', '2º · 45°'],
      ['nasal coda', 'yes — folded into this block'],
      ['codepoint', `${codePointText(t.cp)} · private use area`],
    ]);
    expect(inspectRows(t, en)[1]).toMatchObject({ tone: 'group', hue: GROUPS[1]!.hue });
  });

  it('a plain zita has no coda; a vowel zita has no group, família or tempo', () => {
    expect(table(first('ba'))[4]).toEqual(['nasal coda', 'no']);
    expect(table(first('a')).slice(1, 4)).toEqual([
      ['group', '—'],
      ['família', '—'],
      ['tempo', '—'],
    ]);
    expect(inspectRows(first('a'), en)[1]!.tone).toBe('muted');
  });

  it('a digit is a kisinsu or numeral', () => {
    expect(table(first('7'))).toEqual([['kind', 'kisinsu or numeral']]);
  });

  it('a flagged letter: its spelling, status and reason', () => {
    const t = first('h');
    expect(t.kind).toBe('flag');
    expect(codePointText(t.cp)).toBe('—');
    expect(table(t)).toEqual([
      ['spelling', 'h'],
      ['status', en.desk.flagStatus],
      ['why', en.desk.flagWhy],
    ]);
    expect(inspectRows(t, en).map((r) => r.tone)).toEqual(['flag', 'flag', 'soft']);
  });

  it('anything else is a literal', () => {
    expect(table(first('#'))).toEqual([['kind', 'literal']]);
  });
});
