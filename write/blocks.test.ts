import { afterEach, describe, expect, it } from 'vitest';
import { transliterate, type GlyphToken } from '../script';
import {
  BLOCK_MAX,
  BLOCK_MIN,
  BlockCache,
  allTokens,
  blockEnds,
  blockOfToken,
  caretTokenIndex,
  tokenAt,
} from './blocks';
import { mulberry32 as rng } from '../script/sampleText';

// Pieces chosen to meet every rule that looks at neighbours: codas (n, m), syllable breaks with
// apostrophes, combining accents after vowels, letters with no zita, digits and punctuation, white
// space of several kinds, characters outside the basic plane.
const PIECES = [
  'ba',
  'ntu',
  'kua',
  'mbo',
  'te',
  'nsi',
  'tshi',
  'dj',
  'ch',
  'ka',
  'n',
  'm',
  'ng',
  'nk',
  'a',
  'e',
  'i',
  'o',
  'u',
  'Ku',
  'MBA',
  "'",
  '\u2019',
  'e\u0301',
  'o\u0300',
  'ɛ',
  'ɔ',
  'h',
  'x',
  'q',
  'ç',
  '1',
  '7',
  '.',
  ',',
  '?',
  '!',
  ';',
  ':',
  '😀',
  '\u{1d400}',
  'é',
  '-',
];
const SPACES = [' ', ' ', ' ', '  ', '\t', '\u00a0', '\r\n', '\n', '\n\n', '\u2028', '\u3000'];

const INLINE_SPACES = SPACES.filter((s) => !s.includes('\n'));

/** Random words; with paragraphChance 0 the text holds no line break at all. */
function randomText(r: () => number, length: number, paragraphChance: number): string {
  const spaces = paragraphChance > 0 ? SPACES : INLINE_SPACES;
  let s = '';
  while (s.length < length) {
    const word = 1 + Math.floor(r() * 4);
    for (let i = 0; i < word; i++) s += PIECES[Math.floor(r() * PIECES.length)];
    if (r() < paragraphChance) s += '\n';
    else s += spaces[Math.floor(r() * spaces.length)];
  }
  return s;
}

const compact = (ts: readonly GlyphToken[]) => ts.map((t) => JSON.stringify(t));

describe('blocks give exactly the tokens of the whole text', () => {
  it.each([
    ['short texts with many paragraphs', 1, 300, 0.2, 40],
    ['medium texts', 2, 3000, 0.02, 12],
    ['long paragraphs that are cut inside', 3, 20000, 0.0002, 6],
    ['one very long paragraph', 4, 60000, 0, 2],
  ])('%s', (_name, seed, length, paragraphChance, rounds) => {
    const r = rng(seed);
    for (let round = 0; round < rounds; round++) {
      const text = randomText(r, length, paragraphChance);
      const layout = new BlockCache().layout(text);
      expect(layout.blocks.map((b) => b.text).join('')).toBe(text);
      expect(compact(allTokens(layout))).toEqual(compact(transliterate(text)));
      expect(layout.tokenCount).toBe(transliterate(text).length);
    }
  });

  it.each([
    ['paragraphs', 11, 12000, 0.01, 60, 8],
    ['long paragraphs cut inside, edits near the end and large cuts', 12, 30000, 0.0003, 80, 3000],
  ])(
    'edited texts laid out by one cache still match, round after round (%s)',
    (_name, seed, length, paragraphChance, rounds, longestCut) => {
      const r = rng(seed);
      let text = randomText(r, length, paragraphChance);
      const cache = new BlockCache();
      for (let round = 0; round < rounds; round++) {
        // Half the edits near the end, where typing happens, some right at it.
        const at =
          r() < 0.5
            ? Math.max(0, text.length - Math.floor(r() * r() * 40))
            : Math.floor(r() * (text.length + 1));
        const cut = r() < 0.4 ? Math.floor(r() * r() * longestCut) : 0;
        const insert =
          r() < 0.8 ? randomText(r, 1 + Math.floor(r() * 6), 0.1).slice(0, 1 + Math.floor(r() * 6)) : '';
        text = text.slice(0, at) + insert + text.slice(at + cut);
        const layout = cache.layout(text);
        expect(compact(allTokens(layout))).toEqual(compact(transliterate(text)));
        // The same cuts as a fresh layout of the text, with offsets that add up.
        expect(layout.blocks.map((b) => b.text)).toEqual(
          blockEnds(text).map((e, i, all) => text.slice(all[i - 1] ?? 0, e)),
        );
        let start = 0;
        let tokenStart = 0;
        for (const b of layout.blocks) {
          expect([b.start, b.tokenStart]).toEqual([start, tokenStart]);
          start += b.text.length;
          tokenStart += b.tokens.length;
        }
        expect(layout.tokenCount).toBe(tokenStart);
        const keys = layout.blocks.map((b) => b.key);
        expect(new Set(keys).size).toBe(keys.length);
      }
    },
  );

  it.each([
    ['a whole middle paragraph deleted', 'ba ka\nmbo te\nnsi lu\n', (t: string) => t.replace('mbo te\n', '')],
    ['typing after a last block without a line break', 'ba ka\nmbo te', (t: string) => t + 'ka'],
    ['typing after a last line break', 'ba ka\nmbo te\n', (t: string) => t + 'ka'],
    ['a line break typed at the end', 'ba ka\nmbo te', (t: string) => t + '\n'],
    ['the last line break deleted', 'ba ka\nmbo te\n', (t: string) => t.slice(0, -1)],
    ['everything deleted', 'ba ka\nmbo te\n', () => ''],
    ['a paragraph joined to the next', 'ba ka\nmbo te\nnsi lu\n', (t: string) => t.replace('te\n', 'te ')],
  ])('%s', (_name, text, edit) => {
    const cache = new BlockCache();
    cache.layout(text);
    const after = cache.layout(edit(text));
    const fresh = new BlockCache().layout(edit(text));
    expect(after.blocks.map((b) => [b.start, b.text, b.tokenStart])).toEqual(
      fresh.blocks.map((b) => [b.start, b.text, b.tokenStart]),
    );
    expect(compact(allTokens(after))).toEqual(compact(transliterate(edit(text))));
  });
});

describe('blockEnds', () => {
  const para = (words: number) => Array.from({ length: words }, (_, i) => `w${i}ba`).join(' ');
  it.each([
    ['empty', '', []],
    ['one line', 'ba ka', [5]],
    ['line breaks end blocks', 'ba\nka', [3, 5]],
    ['empty paragraphs', '\n\nka\n', [1, 2, 5]],
    ['a short paragraph is never cut', para(200), [para(200).length]],
    ['no white space: one block however long', 'b'.repeat(3 * BLOCK_MAX), [3 * BLOCK_MAX]],
  ])('%s', (_name, text, ends) => {
    expect(blockEnds(text)).toEqual(ends);
  });

  it('a long paragraph is cut after white space, into blocks between the minimum and the maximum', () => {
    const text = randomText(rng(5), 50000, 0);
    const ends = blockEnds(text);
    expect(ends.length).toBeGreaterThan(50000 / BLOCK_MAX);
    let from = 0;
    for (const end of ends.slice(0, -1)) {
      expect(/\s/.test(text[end - 1]!)).toBe(true);
      expect(end - from).toBeGreaterThanOrEqual(BLOCK_MIN);
      expect(end - from).toBeLessThanOrEqual(BLOCK_MAX + 40);
      from = end;
    }
  });
});

describe('BlockCache keeps what an edit did not touch', () => {
  function counting() {
    const seen: string[] = [];
    const cache = new BlockCache((t) => {
      seen.push(t);
      return transliterate(t);
    });
    return { cache, seen };
  }

  it.each([
    ['typing at the end', (t: string) => t + 'ka'],
    ['typing in the middle', (t: string) => t.slice(0, 5000) + 'mbo' + t.slice(5000)],
    ['deleting one unit in the middle', (t: string) => t.slice(0, 5000) + t.slice(5001)],
  ])('%s re-transliterates only the touched block', (_name, edit) => {
    const text = randomText(rng(7), 12000, 0.03);
    const { cache, seen } = counting();
    const before = cache.layout(text);
    seen.length = 0;
    const after = cache.layout(edit(text));
    expect(seen.length).toBeLessThanOrEqual(2);
    // Blocks away from the edit keep their tokens and keys; an edited block keeps its key too, and
    // at most one block (one started by the edit) is new.
    const byKey = new Map(before.blocks.map((b) => [b.key, b]));
    let reused = 0;
    let fresh = 0;
    for (const b of after.blocks) {
      const old = byKey.get(b.key);
      if (!old) fresh++;
      else if (old.text === b.text) {
        expect(b.tokens).toBe(old.tokens);
        reused++;
      }
    }
    expect(fresh).toBeLessThanOrEqual(1);
    expect(reused).toBeGreaterThanOrEqual(after.blocks.length - 2);
    expect(compact(allTokens(after))).toEqual(compact(transliterate(edit(text))));
  });

  it('a text an edit takes back (a deletion of what was typed) is not transliterated again', () => {
    const text = randomText(rng(9), 12000, 0.03);
    const { cache, seen } = counting();
    cache.layout(text);
    let t = text;
    for (let i = 0; i < 100; i++) cache.layout((t += 'ba'[i % 2]));
    seen.length = 0;
    const back = cache.layout(t.slice(0, -1));
    expect(seen).toEqual([]);
    expect(compact(allTokens(back))).toEqual(compact(transliterate(t.slice(0, -1))));
  });

  it('stays exact through a long run of keys in several places', () => {
    const text = randomText(rng(10), 12000, 0.03);
    const { cache } = counting();
    let t = text;
    cache.layout(t);
    for (let i = 0; i < 900; i++) {
      const at = [t.length, 3000, 7000][i % 3]!;
      t = i % 7 === 6 ? t.slice(0, at - 1) + t.slice(at) : t.slice(0, at) + 'kam '[i % 4] + t.slice(at);
      cache.layout(t);
    }
    const after = cache.layout(t);
    expect(compact(allTokens(after))).toEqual(compact(transliterate(t)));
    expect(after.blocks.map((b) => b.text)).toEqual(new BlockCache().layout(t).blocks.map((b) => b.text));
  });

  it('a new paragraph gets a fresh key; repeated paragraphs get keys of their own', () => {
    const { cache } = counting();
    const a = cache.layout('ba ka\nba ka\n');
    expect(new Set(a.blocks.map((b) => b.key)).size).toBe(2);
    const b = cache.layout('ba ka\nba ka\nba ka\n');
    const keys = b.blocks.map((x) => x.key);
    expect(new Set(keys).size).toBe(3);
    expect(keys.slice(0, 2)).toEqual(a.blocks.map((x) => x.key));
  });

  afterEach(() => {
    delete (globalThis as { velmoraTest?: unknown }).velmoraTest;
  });

  it('with the cache switched off every block is transliterated again', () => {
    const text = randomText(rng(8), 6000, 0.05);
    const { cache, seen } = counting();
    const first = cache.layout(text);
    (globalThis as { velmoraTest?: unknown }).velmoraTest = { blockCache: false };
    seen.length = 0;
    cache.layout(text + 'a');
    expect(seen.length).toBe(first.blocks.length);
  });
});

describe('token and caret look-ups', () => {
  const text = randomText(rng(9), 9000, 0.02);
  const layout = new BlockCache().layout(text);
  const whole = transliterate(text);

  it('tokenAt and blockOfToken agree with the whole token list', () => {
    for (let i = 0; i < whole.length; i += 7) {
      expect(tokenAt(layout, i)).toEqual(whole[i]);
      const b = layout.blocks[blockOfToken(layout, i)]!;
      expect(i >= b.tokenStart && i < b.tokenStart + b.tokens.length).toBe(true);
    }
    expect(tokenAt(layout, -1)).toBeUndefined();
    expect(tokenAt(layout, whole.length)).toBeUndefined();
  });

  it('the caret stands before the first token at or after its offset', () => {
    for (let off = 0; off <= text.length; off += 13) {
      const want = whole.findIndex((t) => t.at >= off);
      expect(caretTokenIndex(layout, off)).toBe(want < 0 ? whole.length : want);
    }
    expect(caretTokenIndex(layout, text.length)).toBe(whole.length);
    expect(caretTokenIndex(new BlockCache().layout(''), 0)).toBe(0);
  });
});
