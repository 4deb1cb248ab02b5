import { describe, expect, it } from 'vitest';
import { REVERSE_MAP, decodeMandombe } from '../script';
import { seededRandom } from '../script/sampleText';
import { CHUNK, ChunkReader, textChunks } from './readingChunks';

describe('textChunks', () => {
  it.each([
    // name, text, chunk lengths
    ['empty', '', []],
    ['short', "ku'a mbote\n", [11]],
    [
      'lines: cut after the first line break past the size',
      ('x'.repeat(99) + '\n').repeat(50),
      [2100, 2100, 800],
    ],
    [
      'one long line: cut after white space past twice the size',
      ('y'.repeat(9) + ' ').repeat(1000),
      [4100, 4100, 1800],
    ],
    ['no white space: one chunk', 'z'.repeat(3 * CHUNK), [3 * CHUNK]],
  ])('%s', (_name, text, lengths) => {
    const chunks = textChunks(text);
    expect(chunks.map((c) => c.length)).toEqual(lengths);
    expect(chunks.join('')).toBe(text);
  });
});

describe('ChunkReader', () => {
  const glyphs = [...REVERSE_MAP.keys()].map((cp) => String.fromCharCode(cp));
  /** Seeded text of glyphs, spaces, line breaks, Latin letters and an emoji now and then. */
  function text(n: number, seed: number): string {
    const rand = seededRandom(seed);
    const extras = [' ', ' ', ' ', '\n', '\t', 'k', "'", '😀', '\u3000', '\r\n'];
    let t = '';
    while (t.length < n) t += rand(4) === 0 ? extras[rand(extras.length)] : glyphs[rand(glyphs.length)];
    return t;
  }

  it('reads every text as the whole text reads, also after edits anywhere', () => {
    const reader = new ChunkReader();
    let t = text(40_000, 1);
    for (let edit = 0; edit < 40; edit++) {
      expect(reader.read(t).join('')).toBe(decodeMandombe(t));
      const rand = seededRandom(edit + 10);
      const at = rand(t.length + 1);
      const cut = rand(3);
      t = t.slice(0, at) + text(1 + rand(20), edit + 100) + t.slice(at + cut);
    }
  });

  it('gives the readings of a text without white space whole', () => {
    const t = glyphs.slice(0, 600).join('').repeat(8);
    expect(new ChunkReader().read(t)).toEqual([decodeMandombe(t)]);
  });
});
