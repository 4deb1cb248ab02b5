import { describe, expect, it } from 'vitest';
import { MARK, NCODA, PUNCT_CODES, REVERSE_MAP, SYL, decodeMandombe, toGlyphString } from './index';

const g = (s: string): string => String.fromCharCode(SYL.get(s)!);
const gc = (s: string): string => String.fromCharCode(NCODA.get(s)!);
const p = (ch: string): string => String.fromCharCode(PUNCT_CODES.get(ch)!);

describe('REVERSE_MAP', () => {
  it('holds 908 readings: the primary spelling of each glyph, codas read with n', () => {
    expect(REVERSE_MAP.size).toBe(908);
    expect(REVERSE_MAP.get(SYL.get('sha')!)).toBe('sha');
    expect(REVERSE_MAP.get(SYL.get('ka')!)).toBe('ka');
    expect(REVERSE_MAP.get(SYL.get('sa')!)).toBe('sa');
    expect(REVERSE_MAP.get(NCODA.get('ka')!)).toBe('kan');
    expect(REVERSE_MAP.get(46)).toBe('.');
    expect(REVERSE_MAP.get(0xe030)).toBe('0');
    expect(REVERSE_MAP.has(MARK)).toBe(false);
  });
});

describe('decodeMandombe', () => {
  it.each<[string, string]>([
    [g('ku') + g('a'), "ku'a"],
    [g('kua'), 'kua'],
    [g('ka') + g('na'), 'kana'],
    [gc('ba') + g('a'), "ban'a"],
    [g('ka') + g('n'), "ka'n"],
    [g('k') + g('a'), "k'a"],
    [g('n') + g('ka'), "n'ka"],
    [g('a') + g('n') + g('a'), "an'a"],
    [g('cha'), 'sha'],
    [g('qua'), 'ka'],
    [gc('ka'), 'kan'],
    [p('2') + p('0') + p('2') + p('4') + '.', '2024.'],
    [p('1') + g('ka'), '1ka'],
    [g('ka') + ' ' + g('ka') + '\n' + g('a'), 'ka ka\na'],
    ['hello ' + g('ka'), 'hello ka'],
    [String.fromCharCode(MARK), String.fromCharCode(MARK)],
    ['😀' + g('ka'), '😀ka'],
    ['', ''],
    // The same two glyphs in both orders: each order has its own decision.
    [g('a') + g('ku') + g('a'), "aku'a"],
    [g('n') + g('ka') + g('n'), "n'ka'n"],
    [gc('ba') + g('a') + gc('ba'), "ban'aban"],
  ])('%j reads %j', (text, latin) => {
    expect(decodeMandombe(text)).toBe(latin);
  });

  it('treats an absent text as empty', () => {
    expect(decodeMandombe(undefined)).toBe('');
  });

  it('reads back to the same glyphs: every pair of table glyphs', () => {
    const glyphs = [...REVERSE_MAP.keys()].map((cp) => String.fromCharCode(cp));
    const failures: string[] = [];
    for (const a of glyphs)
      for (const b of glyphs) {
        const text = a + b;
        if (toGlyphString(decodeMandombe(text)) !== text) failures.push(decodeMandombe(text));
      }
    expect(failures).toEqual([]);
  });

  it('decides each pair the same wherever it is met again in a long paste', () => {
    const unit = g('ku') + g('a') + ' ' + g('a') + g('ku') + gc('ba') + g('a') + '\n';
    const reading = decodeMandombe(unit);
    expect(reading).toBe("ku'a akuban'a\n");
    expect(decodeMandombe(unit.repeat(5000))).toBe(reading.repeat(5000));
  });

  it('reads back to the same glyphs: random texts with spaces and line breaks', () => {
    const alphabet = [...[...REVERSE_MAP.keys()].map((cp) => String.fromCharCode(cp)), ' ', '\n'];
    let seed = 12345;
    const rand = (n: number): number => {
      seed = (seed * 1103515245 + 12345) & 0x7fffffff;
      return seed % n;
    };
    for (let i = 0; i < 300; i++) {
      let text = '';
      const len = 1 + rand(40);
      for (let j = 0; j < len; j++) text += alphabet[rand(alphabet.length)];
      expect([text, toGlyphString(decodeMandombe(text))]).toEqual([text, text]);
    }
  });
});
