import { beforeAll, describe, expect, it } from 'vitest';
import {
  groupStrokes,
  penStroke,
  startsNewWord,
  type PenStroke,
  type Point,
  type RecognizerModel,
} from '../recognizer';
import { rankShapes } from '../readHandwriting';
import { testModel } from '../testing/model';
import {
  importNote,
  medianStrokeHeight,
  mergeSort,
  scaledThresholds,
  splitLines,
  toRecognizerStrokes,
} from './importNote';
import { handwriting, noteArchive, pointsEntry, zipArchive, type HandOptions } from './testing/noteFixture';
import { NoteError } from './zip';

/** A vertical stroke of the given height (two points), at x. */
const bar = (height: number, x = 0, top = 0): PenStroke =>
  penStroke([
    { x, y: top },
    { x, y: top + height },
  ]);

let model: RecognizerModel;
beforeAll(async () => {
  model = await testModel();
});

const texts = async (bytes: Uint8Array) =>
  (await importNote(bytes, model)).map((p) => [p.pageUUID.trim(), p.text]);

describe('stroke measures', () => {
  it('toRecognizerStrokes: no timing, horizontal extent, infinities for a stroke without points', () => {
    const [a, empty] = toRecognizerStrokes([
      [
        { x: 5, y: 1 },
        { x: -2, y: 9 },
        { x: 3, y: 4 },
      ],
      [],
    ]);
    expect(a).toMatchObject({ startT: 0, endT: 0, minX: -2, maxX: 5 });
    expect(a!.points).toHaveLength(3);
    expect(empty).toMatchObject({ points: [], minX: Infinity, maxX: -Infinity });
  });

  it.each([
    // name, stroke heights (null: a stroke without points), median
    ['numeric order, not text order', [100, 9, 10], 10],
    ['even count takes the upper middle', [4, 1, 3, 2], 3],
    ['heights of 0 are left out', [0, 0, 7, 0], 7],
    ['only dots, flat lines and empty strokes: the pad size', [0, 0, null], 110],
    ['no strokes: the pad size', [], 110],
  ])('medianStrokeHeight: %s', (_name, heights, median) => {
    const strokes = heights.map((h, i) => (h === null ? penStroke([]) : bar(h, i * 10)));
    expect(medianStrokeHeight(strokes)).toBe(median);
  });

  it.each([
    // writing size (median stroke height), glyph gap, word gap
    [110, 30, 85],
    [55, 15, 42.5],
    [1000, 120, 340],
    [440, 120, 340],
    [11, 7.5, 21.25],
    [27.5, 7.5, 21.25],
    [0, 30, 85],
  ])('scaledThresholds: writing size %d gives gaps %d and %d, pauses off', (size, glyphGap, wordGap) => {
    const strokes = [bar(size), bar(size, 50), bar(0, 90)];
    expect(scaledThresholds(strokes)).toEqual({
      pauseMs: Infinity,
      xGapPx: glyphGap,
      wordPauseMs: Infinity,
      wordGapPx: wordGap,
    });
  });

  it('with a writing size of 55, glyphs split at gaps over 15 and words at gaps over 42.5, whatever the timing', () => {
    const th = scaledThresholds([bar(55)]);
    const at = (x: number, t: number) =>
      penStroke(
        [
          { x, y: 0 },
          { x: x + 10, y: 55 },
        ],
        t,
        t + 10,
      );
    // Strokes minutes apart, 15 apart: one glyph; 15.5 apart: two.
    expect(groupStrokes([at(0, 0), at(25, 600_000)], th)).toHaveLength(1);
    expect(groupStrokes([at(0, 0), at(25.5, 600_000)], th)).toHaveLength(2);
    const words = (gap: number) => {
      const groups = groupStrokes([at(0, 0), at(10 + gap, 0)], th);
      return startsNewWord(groups, 1, th);
    };
    expect([words(42.5), words(43)]).toEqual([false, true]);
  });
});

describe('ordering and lines', () => {
  it('mergeSort is stable and keeps every item under a comparison that is not transitive', () => {
    const items = [
      { k: 2, id: 'a' },
      { k: 1, id: 'b' },
      { k: 2, id: 'c' },
      { k: 1, id: 'd' },
      { k: 0, id: 'e' },
    ];
    expect(mergeSort(items, (a, b) => a.k - b.k).map((i) => i.id)).toEqual(['e', 'b', 'd', 'a', 'c']);
    // "Within 1 of each other counts as equal": 0 ~ 1 ~ 2 but 0 < 2.
    const chain = [2, 1, 0, 1.5, 0.5, 3, 2.5];
    const sorted = mergeSort(chain, (a, b) => (Math.abs(a - b) > 1 ? a - b : 0));
    expect([...sorted].sort()).toEqual([...chain].sort());
  });

  const lineOf = (points: Point[][]) => toRecognizerStrokes(points);

  it.each([
    [
      'a stroke wholly below the line with a clear gap, starting left of its end, opens a line',
      [
        [
          { x: 0, y: 0 },
          { x: 0, y: 100 },
        ],
        [
          { x: 60, y: 0 },
          { x: 60, y: 100 },
        ],
        [
          { x: 5, y: 130 },
          { x: 5, y: 230 },
        ],
      ],
      [2, 1],
    ],
    [
      'a stroke that touches the line from below stays in it',
      [
        [
          { x: 0, y: 0 },
          { x: 0, y: 100 },
        ],
        [
          { x: -10, y: 100 },
          { x: 0, y: 160 },
        ],
      ],
      [2],
    ],
    [
      'a stroke below but right of the line stays in it',
      [
        [
          { x: 0, y: 0 },
          { x: 0, y: 100 },
        ],
        [
          { x: 40, y: 140 },
          { x: 50, y: 200 },
        ],
      ],
      [2],
    ],
    [
      'a stroke without points stays in the current line',
      [
        [
          { x: 0, y: 0 },
          { x: 0, y: 100 },
        ],
        [],
      ],
      [2],
    ],
    [
      'three lines',
      [
        [
          { x: 0, y: 0 },
          { x: 40, y: 100 },
        ],
        [
          { x: 0, y: 200 },
          { x: 40, y: 300 },
        ],
        [
          { x: 60, y: 200 },
          { x: 80, y: 300 },
        ],
        [
          { x: 10, y: 400 },
          { x: 40, y: 500 },
        ],
      ],
      [1, 2, 1],
    ],
  ])('splitLines: %s', (_name, points, sizes) => {
    const strokes = lineOf(points as Point[][]);
    expect(splitLines(strokes, medianStrokeHeight(strokes)).map((l) => l.length)).toEqual(sizes);
  });
});

describe('importNote', () => {
  const write = (words: string[][], o: HandOptions = {}) => handwriting([words], o);

  it('one page, one word per line, reads back', async () => {
    expect(await texts(noteArchive([{ pageUUID: 'P', strokes: write([['ba', 'ntu']]) }]))).toEqual([
      ['P', 'bantu'],
    ]);
  });

  it('two entries of one page: the upper first, or the left one when they share a row', async () => {
    const upper = write([['ba', 'ntu']], { y: 300 });
    const lower = write([['ko', 'ngo']], { y: 900 });
    // Listed lower first: read upper first.
    expect(
      await texts(
        noteArchive([
          { pageUUID: 'P', strokes: lower },
          { pageUUID: 'P', strokes: upper },
        ]),
      ),
    ).toEqual([['P', 'bantu kongo']]);
    // Same row, the right one listed first and a little higher: read left first.
    const left = write([['ba', 'ntu']], { x: 100, y: 310 });
    const right = write([['ko', 'ngo']], { x: 900, y: 300 });
    expect(
      await texts(
        noteArchive([
          { pageUUID: 'P', strokes: right },
          { pageUUID: 'P', strokes: left },
        ]),
      ),
    ).toEqual([['P', 'bantu kongo']]);
  });

  it('two pages give two texts in the order their identifiers first appear', async () => {
    const bytes = noteArchive([
      { pageUUID: 'two', strokes: write([['ko', 'ngo']]) },
      { pageUUID: 'one', strokes: write([['ba', 'ntu']]) },
      { pageUUID: 'two', strokes: write([['mbo', 'te']], { y: 900 }) },
    ]);
    expect(await texts(bytes)).toEqual([
      ['two', 'kongo mbote'],
      ['one', 'bantu'],
    ]);
  });

  it('a second line in one file is read on its own, not merged into the last glyph of the first', async () => {
    const strokes = handwriting([[['ba', 'ntu']], [['ko', 'ngo']]]);
    expect(await texts(noteArchive([{ pageUUID: 'P', strokes }]))).toEqual([['P', 'bantu kongo']]);
  });

  it('a stroke without points (length field 4) is read as the recogniser reads one, and leaves the order alone', async () => {
    const [ba, ntu] = [write([['ba']]), write([['ntu']], { x: 600 })];
    const withEmpty = pointsEntry({ pageUUID: 'P', strokes: [...ba!, [], ...ntu!] });
    const onlyEmpty = pointsEntry({ pageUUID: 'P', strokes: [[]] });
    const below = pointsEntry({ pageUUID: 'P', strokes: write([['ko']], { y: 900 }) });
    const bytes = zipArchive([
      { name: 'b#points', data: below },
      { name: 'e#points', data: onlyEmpty },
      { name: 'a#points', data: withEmpty },
    ]);
    // The empty-only file sits at (0, 0), above the others; its stroke reads "d" as its own glyph.
    expect(await texts(bytes)).toEqual([['P', 'd ba d ntu ko']]);
  });

  it('a group of strokes without points reads as the recogniser ranks one, without drawing it', async () => {
    const empty = [penStroke([]), penStroke([])];
    expect(rankShapes(model, empty).map((c) => c.latin)).toEqual(['d', 'di', 'du', 'de', 'do']);
    let ranked = 0;
    const rank = (m: RecognizerModel, g: readonly PenStroke[]) => {
      ranked++;
      return rankShapes(m, g);
    };
    const bytes = noteArchive([{ pageUUID: 'P', strokes: [[], [], ...write([['ba']], { x: 900 })] }]);
    expect((await importNote(bytes, model, { rank })).map((p) => p.text)).toEqual(['d d ba']);
    expect(ranked).toBe(1);
  });

  it('archives without strokes read as no pages or empty pages; unreadable ones fail with a NoteError', async () => {
    expect(await texts(zipArchive([{ name: 'meta.json', data: new Uint8Array(4) }]))).toEqual([]);
    expect(await texts(noteArchive([{ pageUUID: 'E', strokes: [] }]))).toEqual([['E', '']]);
    await expect(importNote(new Uint8Array(100), model)).rejects.toBeInstanceOf(NoteError);
  });

  it('runs in slices: pauses between them, stops on abort, same result either way', async () => {
    const bytes = noteArchive([
      { pageUUID: 'P', strokes: handwriting([[['ba', 'ntu'], ['ko']], [['ngo']]]) },
    ]);
    let pauses = 0;
    const sliced = await importNote(bytes, model, {
      sliceMs: 0,
      pause: async () => {
        pauses++;
      },
    });
    expect(sliced).toEqual(await importNote(bytes, model, { sliceMs: Infinity }));
    // At least one pause per glyph (five glyphs) and one per page.
    expect(pauses).toBeGreaterThanOrEqual(6);
    const stop = new AbortController();
    const run = importNote(bytes, model, {
      sliceMs: 0,
      signal: stop.signal,
      pause: async () => stop.abort(new Error('left the screen')),
    });
    await expect(run).rejects.toThrow('left the screen');
  });
});
