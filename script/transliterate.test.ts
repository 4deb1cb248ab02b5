import { describe, expect, it } from 'vitest';
import {
  NCODA,
  SYL,
  isNasalCoda,
  isWordBreak,
  longestSyllableAt,
  normalizeLatin,
  toGlyphString,
  transliterate,
  type GlyphToken,
} from './index';
import { mixedText, seededRandom } from './sampleText';
import { referenceTransliterate, type ReferenceToken } from './transliterate.reference';

const plain = (s: string): number => SYL.get(s)!;
const coda = (s: string): number => NCODA.get(s)!;

/** A compact view of the tokens: kind, then code point (hex) or the drawn text, then coda. */
function view(text: string): string[] {
  return transliterate(text).map((t) => {
    const what = t.cp !== undefined ? t.cp.toString(16) : JSON.stringify(t.g);
    return `${t.kind}:${what}${t.coda ? ':coda' : ''}`;
  });
}
const z = (s: string): string => `zita:${plain(s).toString(16)}`;
const zc = (s: string): string => `zita:${coda(s).toString(16)}:coda`;
const flag = (ch: string): string => `flag:${JSON.stringify(ch)}`;
const lit = (ch: string): string => `lit:${JSON.stringify(ch)}`;
const SP = 'sp:" "';
const BRK = 'brk:""';

describe('transliterate: token sequences', () => {
  it.each<[string, string[]]>([
    ['kua', [z('kua')]],
    ["ku'a", [z('ku'), BRK, z('a')]],
    ['ku\u2019a', [z('ku'), BRK, z('a')]],
    ['kan', [zc('ka')]],
    ['kam', [zc('ka')]],
    ['kana', [z('ka'), z('na')]],
    ['bantu', [z('ba'), z('ntu')]],
    ['mbanza', [z('mba'), z('nza')]],
    ['bank', [zc('ba'), z('k')]],
    ['kong', [zc('ko'), z('g')]],
    ['kinsh', [zc('ki'), z('s'), flag('h')]],
    ['an', [z('a'), z('n')]],
    ['can', [z('ka'), z('n')]],
    ['chan', [zc('sha')]],
    ['xan', [zc('sha')]],
    ["kan'a", [zc('ka'), BRK, z('a')]],
    ['the', [z('t'), z('he')]],
    ['hello', [z('he'), z('l'), z('lo')]],
    ['sh', [z('s'), flag('h')]],
    ['x', [flag('x')]],
    ['h', [flag('h')]],
    ["'a", [lit("'"), z('a')]],
    ["a'", [z('a'), lit("'")]],
    ["a'1", [z('a'), lit("'"), 'pua:e031']],
    ['ça', [z('sa')]],
    ['ssa', [z('sa')]],
    ['qua', [z('ka')]],
    ['c\u0327a', [flag('c'), lit('\u0327'), z('a')]],
    ['\u0190\u0186', [z('e'), z('o')]],
    ['\t', [SP]],
    ['a\r\nb', [z('a'), SP, 'nl:"\\n"', z('b')]],
    ['\u00a0\u2003\u2028\ufeff', [SP, SP, SP, SP]],
    ['2024.', ['pua:e032', 'pua:e030', 'pua:e032', 'pua:e034', 'pua:2e']],
    ['k\u0301a', [z('k'), lit('\u0301'), z('a')]],
    ['ñ', [flag('ñ')]],
    ['ø', [flag('ø')]],
    ['İ', [flag('İ')]],
  ])('%j', (text, expected) => {
    expect(view(text)).toEqual(expected);
  });

  it('reads a sentence with capitals, commas and a question mark', () => {
    const tokens = transliterate('Mbote mama, nsango nini?');
    expect(tokens.map((t) => [t.kind, t.latin])).toEqual([
      ['zita', 'Mbo'],
      ['zita', 'te'],
      ['sp', 'space'],
      ['zita', 'ma'],
      ['zita', 'ma'],
      ['pua', ','],
      ['sp', 'space'],
      ['zita', 'nsa'],
      ['zita', 'ngo'],
      ['sp', 'space'],
      ['zita', 'ni'],
      ['zita', 'ni'],
      ['pua', '?'],
    ]);
    expect(tokens[5]!.cp).toBe(0xe03a);
    expect(tokens.at(-1)!.cp).toBe(0xe03c);
  });
});

describe('transliterate: token fields', () => {
  it('keeps the source as typed in latin and counts offsets in code units', () => {
    const [kua] = transliterate('Kúa');
    expect(kua).toEqual({ g: '\ue4b0', latin: 'Kúa', kind: 'zita', cp: 0xe4b0, at: 0 });
    const decomposed = transliterate('ki\u0301a');
    expect(decomposed).toEqual([{ g: '\ue49f', latin: 'ki\u0301a', kind: 'zita', cp: 0xe49f, at: 0 }]);
    const [, , open] = transliterate('a \u0186');
    expect(open).toMatchObject({ kind: 'zita', cp: plain('o'), latin: '\u0186', at: 2 });
    const tokens = transliterate('😀ka');
    expect(tokens.map((t) => [t.kind, t.g, t.at])).toEqual([
      ['lit', '\ud83d', 0],
      ['lit', '\ude00', 1],
      ['zita', '\ue49c', 2],
    ]);
  });

  it('folds the coda into latin and marks it', () => {
    expect(transliterate('kan')).toEqual([
      { g: String.fromCharCode(0xe686), latin: 'kan', kind: 'zita', cp: 0xe686, hue: 68, coda: true, at: 0 },
    ]);
    expect(transliterate('kam')[0]!.latin).toBe('kam');
  });

  it('sets hue only where the code point has one and coda only when folded', () => {
    const hue = (s: string): number | undefined => transliterate(s)[0]!.hue;
    expect([hue('ka'), hue('nka'), hue('mba'), hue('kan')]).toEqual([68, 68, 68, 68]);
    for (const s of ['a', 'kua', 'bla', 'he']) expect(Object.hasOwn(transliterate(s)[0]!, 'hue')).toBe(false);
    expect(Object.hasOwn(transliterate('ka')[0]!, 'coda')).toBe(false);
  });

  it('gives the fixed words for white space and the apostrophe as typed for a break', () => {
    expect(transliterate('a\nb\tc').map((t) => t.latin)).toEqual(['a', 'line break', 'b', 'space', 'c']);
    expect(transliterate('ku\u2019a')[1]).toEqual({ g: '', latin: '\u2019', kind: 'brk', at: 2 });
  });

  it('treats empty and absent text as no tokens', () => {
    expect(transliterate('')).toEqual([]);
    expect(transliterate(undefined)).toEqual([]);
    expect(transliterate(null)).toEqual([]);
    expect(toGlyphString(undefined)).toBe('');
  });

  it('covers the whole source: latin of non-white-space tokens joined gives the text back', () => {
    const text = "Mbote Kúa, ki\u0301a ku'a bank 2024! ç ŋ 😀 Ɛ";
    const tokens: GlyphToken[] = transliterate(text);
    const rebuilt = tokens.map((t) => (t.kind === 'sp' ? ' ' : t.kind === 'nl' ? '\n' : t.latin)).join('');
    expect(rebuilt).toBe(text);
    tokens.forEach((t) => expect(text.startsWith(t.kind === 'sp' ? ' ' : t.latin, t.at)).toBe(true));
  });

  it('joins surrogate halves back into the character', () => {
    expect(toGlyphString('😀')).toBe('😀');
    expect(toGlyphString('kua ka')).toBe('\ue4b0 \ue49c');
  });
});

describe('normalizeLatin', () => {
  it.each<[string, string, number[]]>([
    ['Kúa', 'kua', [0, 1, 2, 3]],
    ['ki\u0301a', 'kia', [0, 1, 3, 4]],
    ['k\u0301', 'k\u0301', [0, 1, 2]],
    ['c\u0327', 'c\u0327', [0, 1, 2]],
    ['ÇÀǗ', 'çau', [0, 1, 2, 3]],
    ['ɛƐɔƆ', 'eeoo', [0, 1, 2, 3, 4]],
    ['İ', 'İ', [0, 1]],
    ['', '', [0]],
  ])('%j → %j', (text, w, pos) => {
    expect(normalizeLatin(text)).toEqual({ w, pos });
  });
});

describe('matching helpers', () => {
  it('finds the longest spelling without looking at codas', () => {
    expect(longestSyllableAt('ntshua', 0)).toEqual({ key: 'ntshu', cp: plain('ntshu'), len: 5 });
    expect(longestSyllableAt('kua', 0)).toEqual({ key: 'kua', cp: 0xe4b0, len: 3 });
    expect(longestSyllableAt('xyz', 0)).toBeUndefined();
    expect(longestSyllableAt('ka', 2)).toBeUndefined();
  });

  it.each<[string, number, boolean]>([
    ['kan', 2, true],
    ['kana', 2, false],
    ['bantu', 2, false],
    ['kang', 2, true],
    ['kam', 2, true],
    ['kank', 2, true],
    ['ka', 2, false],
    ['kak', 2, false],
  ])('isNasalCoda(%j, %i) = %s', (w, k, expected) => expect(isNasalCoda(w, k)).toBe(expected));

  it.each<[string, number, boolean]>([
    ["ku'a", 2, true],
    ["k1'a", 2, false],
    ["'a", 0, false],
    ["a'", 1, false],
    ['é\u2019é', 1, true],
    ['ab', 1, false],
  ])('isWordBreak(%j, %i) = %s', (w, k, expected) => expect(isWordBreak(w, k)).toBe(expected));
});

describe('matching helpers agree with transliterate', () => {
  it('gives each zita its longest match and coda decision, at any place in a longer text', () => {
    const text = "Mbote mama, nsango nini? bantu kinsh kan'a ntshuan mbanza kongo chan an";
    const { w } = normalizeLatin(text);
    let k = 0;
    for (const t of transliterate(text)) {
      if (t.kind === 'zita') {
        const m = longestSyllableAt(w, k)!;
        const folds = NCODA.has(m.key) && isNasalCoda(w, k + m.len);
        expect([t.latin, t.cp]).toEqual([t.latin, folds ? NCODA.get(m.key) : m.cp]);
        k += m.len + (folds ? 1 : 0);
      } else {
        expect(isWordBreak(w, k)).toBe(t.kind === 'brk');
        k += 1;
      }
    }
    expect(k).toBe(w.length);
  });
});

describe('transliterate agrees with the plain reference reading, token by token', () => {
  /** Single characters that sit at rule boundaries: codas, breaks, marks, spaces, surrogates. */
  const UNITS = [
    ...'abcdefghijklmnopqrstuvwxyzNMKAU',
    'n',
    'm',
    'n',
    "'",
    '\u2019',
    'ç',
    '\u0301',
    '\u0327',
    'ɛ',
    'Ɔ',
    'é',
    'İ',
    ...'.,!?;:0123',
    ' ',
    '\n',
    '\t',
    '\u00a0',
    '\r',
    '😀',
    '\ud800',
  ];

  function unitText(seed: number, length: number): string {
    const rand = seededRandom(seed);
    let s = '';
    while (s.length < length) s += UNITS[rand(UNITS.length)]!;
    return s;
  }

  /** The index of the first token where the two readings differ, with both tokens; null when none does. */
  function firstDifference(text: string) {
    const ours = transliterate(text).map(({ kind, latin, cp, at }): ReferenceToken => ({
      kind,
      latin,
      cp,
      at,
    }));
    const ref = referenceTransliterate(text);
    for (let i = 0; i < Math.max(ours.length, ref.length); i++) {
      if (JSON.stringify(ours[i]) !== JSON.stringify(ref[i])) {
        return {
          index: i,
          source: JSON.stringify(text.slice(Math.max(0, (ref[i] ?? ours[i])!.at - 8)).slice(0, 24)),
          ours: ours[i],
          ref: ref[i],
        };
      }
    }
    return null;
  }

  it.each([1, 2, 3, 4, 5, 6, 7, 8])('sample words and marks, seed %i', (seed) => {
    const text = mixedText(4000, seed);
    expect(firstDifference(text)).toBeNull();
    expect(referenceTransliterate(text).length).toBeGreaterThan(500);
  });

  it.each([11, 12, 13, 14, 15, 16, 17, 18])('random characters at rule boundaries, seed %i', (seed) => {
    expect(firstDifference(unitText(seed, 3000))).toBeNull();
  });
});
