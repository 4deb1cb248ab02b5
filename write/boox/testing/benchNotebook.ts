// The benchmark's notebook: 20 pages of 200 glyphs each, in words of 1 to 4 syllables over 10 lines a
// page, written with the font's pen skeletons. Fixed by its seed.
import { BENCH_GLYPHS_PER_PAGE, BENCH_PAGES } from './fixtureFiles';
import { rng } from '../../testing/handwriting';
import { handwriting, noteArchive, writableSyllables } from './noteFixture';

const LINES_PER_PAGE = 10;
const SEED = 424242;

export function benchNotebook(): { bytes: Uint8Array; text: string } {
  const r = rng(SEED);
  const syllables = writableSyllables();
  const pages = [];
  const texts: string[] = [];
  for (let p = 0; p < BENCH_PAGES; p++) {
    const lines: string[][][] = [];
    for (let l = 0; l < LINES_PER_PAGE; l++) {
      const words: string[][] = [];
      let left = BENCH_GLYPHS_PER_PAGE / LINES_PER_PAGE;
      while (left > 0) {
        const n = Math.min(left, 1 + Math.floor(r() * 4));
        words.push(Array.from({ length: n }, () => syllables[Math.floor(r() * syllables.length)]!));
        left -= n;
      }
      lines.push(words);
    }
    pages.push({ pageUUID: `bench-page-${p}`, strokes: handwriting(lines) });
    texts.push(lines.map((ws) => ws.map((w) => w.join('')).join(' ')).join(' '));
  }
  return { bytes: noteArchive(pages), text: texts.join('\n\n') };
}
