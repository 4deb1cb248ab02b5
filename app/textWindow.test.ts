import { describe, expect, it } from 'vitest';
import { mulberry32 } from '../script/sampleText';
import {
  CHUNK,
  MARGIN,
  WHOLE_UP_TO,
  WINDOW_MAX,
  chunksOf,
  isWindow,
  joinWindow,
  shownChunkText,
  windowAfterChange,
  windowAround,
  windowServes,
} from './textWindow';

/** Paragraphs of `min` to `max` characters (letters and spaces), with some empty ones, `n` long. */
function paragraphs(n: number, seed: number, min = 50, max = 900): string {
  const r = mulberry32(seed);
  let s = '';
  while (s.length < n) {
    if (r() < 0.05) s += '\n';
    const len = min + Math.floor(r() * (max - min));
    for (let i = 0; i < len; i++) s += r() < 0.18 ? ' ' : 'abcdefgh'[Math.floor(r() * 8)];
    s += '\n';
  }
  return s.slice(0, n);
}

describe('windowAround', () => {
  it('is the whole text up to the length edited whole', () => {
    for (const text of ['', 'a', 'ab\ncd', 'x'.repeat(WHOLE_UP_TO)]) {
      expect(windowAround(text, 0)).toEqual({ start: 0, end: text.length });
    }
  });

  it('holds the selection and a margin either side, cut at paragraph seams', () => {
    const text = paragraphs(60_000, 1);
    for (const [from, to] of [
      [0, 0],
      [30_000, 30_000],
      [20_000, 24_000],
      [text.length, text.length],
      [text.length - 10, text.length],
    ] as const) {
      const w = windowAround(text, from, to);
      expect(isWindow(text, w)).toBe(true);
      expect(w.start).toBeLessThanOrEqual(Math.max(0, from - MARGIN));
      expect(w.end).toBeGreaterThanOrEqual(Math.min(text.length, to + MARGIN));
      expect(windowServes(text, w, from, to)).toBe(true);
    }
  });

  it('takes a whole paragraph however long, and a text without line feeds whole', () => {
    const long = 'a '.repeat(20_000);
    expect(windowAround(long, 5_000)).toEqual({ start: 0, end: long.length });
    const text = `intro\n${long}\noutro`;
    const w = windowAround(text, 9_000);
    expect(w).toEqual({ start: 6, end: 6 + long.length });
  });
});

describe('windowServes', () => {
  const text = paragraphs(60_000, 2);
  const w = windowAround(text, 30_000);

  it.each([
    ['the caret where the window was made', 30_000, 30_000, true],
    ['a caret right at the window start', w.start, w.start, false],
    ['a caret right at the window end', w.end, w.end, false],
    ['a caret outside the window', w.end + 100, w.end + 100, false],
    ['a selection reaching out of it', 30_000, w.end + 1, false],
  ])('%s', (_name, from, to, serves) => {
    expect(windowServes(text, w, from, to)).toBe(serves);
  });

  it('serves the text start and end as edges', () => {
    const first = windowAround(text, 0);
    const last = windowAround(text, text.length);
    expect(windowServes(text, first, 0)).toBe(true);
    expect(windowServes(text, last, text.length)).toBe(true);
  });

  it('refuses a window grown past the largest size, or one that is not on the seams', () => {
    expect(windowServes(text, { start: 0, end: text.length }, 30_000)).toBe(false);
    expect(WINDOW_MAX).toBeLessThan(text.length);
    expect(windowServes(text, { start: w.start + 1, end: w.end }, 30_000)).toBe(false);
  });

  it('wants the whole of a short text', () => {
    expect(windowServes('ab\ncd', { start: 0, end: 5 }, 1)).toBe(true);
    expect(windowServes('ab\ncd', { start: 3, end: 5 }, 4)).toBe(false);
  });
});

describe('windowAfterChange', () => {
  it('moves the window by an edit inside it and keeps its start', () => {
    const text = paragraphs(60_000, 3);
    const w = windowAround(text, 30_000);
    const next = `${text.slice(0, 30_000)}xyz\nq${text.slice(30_000)}`;
    expect(windowAfterChange(text, next, w)).toEqual({ start: w.start, end: w.end + 5 });
    expect(joinWindow(text, w, next.slice(w.start, w.end + 5))).toBe(next);
  });

  it('goes to the end of an edit outside it', () => {
    const text = paragraphs(60_000, 4);
    const w = windowAround(text, 50_000);
    const next = `${text.slice(0, 1_000)}PASTED${text.slice(1_000)}`;
    const moved = windowAfterChange(text, next, w);
    expect(isWindow(next, moved)).toBe(true);
    expect(moved.start).toBeLessThanOrEqual(1_006);
    expect(moved.end).toBeGreaterThanOrEqual(1_006);
  });

  it('is always a window of the new text, for random edits', () => {
    const r = mulberry32(7);
    let text = paragraphs(30_000, 5);
    let w = windowAround(text, 15_000);
    for (let i = 0; i < 400; i++) {
      const at = Math.floor(r() * (text.length + 1));
      const cut = Math.floor(r() * (r() < 0.1 ? 20_000 : 30));
      const insert = r() < 0.3 ? '\n' : r() < 0.05 ? paragraphs(12_000, i) : 'ab ';
      const next = text.slice(0, at) + insert + text.slice(Math.min(text.length, at + cut));
      w = windowAfterChange(text, next, w);
      expect(isWindow(next, w)).toBe(true);
      if (next.length <= WHOLE_UP_TO) expect(w).toEqual({ start: 0, end: next.length });
      text = next;
    }
  });
});

describe('chunksOf', () => {
  it('cuts whole paragraphs into blocks that give the text back', () => {
    const text = paragraphs(40_000, 6);
    for (const [from, to] of [
      [0, 20_000],
      [0, text.length],
      [0, 0],
    ] as const) {
      const seamTo = to === text.length || to === 0 ? to : text.indexOf('\n', to);
      const chunks = chunksOf(text, from, seamTo, 40);
      expect(chunks.map((c) => c.text).join('\n')).toBe(text.slice(from, seamTo));
      for (const [i, c] of chunks.entries()) {
        expect(text.slice(c.at, c.at + c.text.length)).toBe(c.text);
        if (c.at > 0) expect(text[c.at - 1]).toBe('\n');
        // Every block but the last has at least CHUNK characters; one paragraph more is the most.
        if (i < chunks.length - 1) expect(c.text.length).toBeGreaterThanOrEqual(CHUNK);
      }
    }
  });

  it('estimates a block`s lines from its paragraphs, one at least each', () => {
    const text = 'a'.repeat(100) + '\n\n' + 'b'.repeat(39);
    expect(chunksOf(text, 0, text.length, 40)).toEqual([{ at: 0, text, lines: 3 + 1 + 1 }]);
    expect(chunksOf('', 0, 0, 40)).toEqual([{ at: 0, text: '', lines: 1 }]);
  });
});

describe('shownChunkText', () => {
  it('adds the line feed that keeps a last empty line', () => {
    expect(shownChunkText('a')).toBe('a\n');
    expect(shownChunkText('a\n')).toBe('a\n\n');
    expect(shownChunkText('')).toBe('\n');
  });
});
