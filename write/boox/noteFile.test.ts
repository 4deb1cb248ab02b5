import { deflateSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { NOTE_LIMITS, parsePointsFile, readNoteArchive, type NoteLimits } from './noteFile';
import { concat, pointsEntry, zipArchive, type ZipSpecEntry } from './testing/noteFixture';
import { NoteError, type NoteFault } from './zip';

const enc = (s: string) => new TextEncoder().encode(s);
const line = (n: number, y = 5) => Array.from({ length: n }, (_, i) => ({ x: 10 + i, y }));

function faultOf(run: () => unknown): NoteFault | 'none' | 'other' {
  try {
    run();
    return 'none';
  } catch (e) {
    return e instanceof NoteError ? e.fault : 'other';
  }
}

/** An index offset whose bytes read "AAAA"; it lies past the end of every short entry. */
const AAAA = 0x41414141;

/** An entry of `len` bytes whose last four bytes hold index offset `indexAt`, the rest filled with `fill`. */
function rawEntry(len: number, indexAt: number, fill = 0x41): Uint8Array {
  const b = new Uint8Array(len).fill(fill);
  if (len >= 4) new DataView(b.buffer).setUint32(len - 4, indexAt >>> 0, false);
  return b;
}

describe('parsePointsFile', () => {
  it('reads identifiers, every point field, and strokes in index order', () => {
    const f = parsePointsFile(
      pointsEntry({
        pageUUID: 'a3c1e2d4-0000-4000-8000-00000000page',
        pointsDocUUID: 'b9f0e2d4-0000-4000-8000-000000000doc',
        strokes: [line(3), [{ x: -1.5, y: 1e6 }]],
      }),
    );
    expect(f.pageUUID).toBe('a3c1e2d4-0000-4000-8000-00000000page');
    expect(f.pointsDocUUID).toBe('b9f0e2d4-0000-4000-8000-000000000doc');
    expect(f.strokes.map((s) => s.map((p) => [p.x, p.y]))).toEqual([
      [
        [10, 5],
        [11, 5],
        [12, 5],
      ],
      [[-1.5, 1e6]],
    ]);
    expect(f.strokes[0]![2]).toEqual({ x: 12, y: 5, tiltX: 10, tiltY: 20, pressure: 2048, timeDelta: 10 });
  });

  it('index records in a different order than the data are read in index order', () => {
    const plain = pointsEntry({ pageUUID: 'p', strokes: [line(1, 1), line(2, 2)] });
    // The first stroke's data starts at 76 (20 bytes), the second at 96 (36 bytes).
    const swapped = pointsEntry({
      pageUUID: 'p',
      strokes: [line(1, 1), line(2, 2)],
      records: [
        { at: 96, len: 36 },
        { at: 76, len: 20 },
      ],
    });
    expect(parsePointsFile(plain).strokes.map((s) => s.length)).toEqual([1, 2]);
    expect(parsePointsFile(swapped).strokes.map((s) => s.map((p) => p.y))).toEqual([[2, 2], [1]]);
  });

  it.each([
    // name, entry, identifiers, point counts of the strokes
    ['4-byte entry: empty identifiers, no strokes', rawEntry(4, 0), ['', ''], []],
    ['10-byte entry: identifier clipped to 6 bytes', rawEntry(10, AAAA), ['AAAAAA', ''], []],
    ['40-byte entry: full page id, no doc id', rawEntry(40, AAAA), ['A'.repeat(36), ''], []],
    ['75-byte entry: doc id clipped to 35 bytes', rawEntry(75, AAAA), ['A'.repeat(36), 'A'.repeat(35)], []],
    // An index offset that lets the 4 offset bytes themselves count as the index reads no record.
    ['index offset exactly L - 4: no records', rawEntry(80, 76), ['A'.repeat(36), 'A'.repeat(36)], []],
  ])('short entries: %s', (_name, bytes, ids, counts) => {
    const f = parsePointsFile(bytes);
    expect([f.pageUUID, f.pointsDocUUID]).toEqual(ids);
    expect(f.strokes.map((s) => s.length)).toEqual(counts);
  });

  it.each([
    // name, stroke data records, index offset override, expected point counts
    ['length field 4: a stroke without points', [{ at: 76, len: 4 }], undefined, [0]],
    [
      'length field 0 and 3: strokes without points',
      [
        { at: 76, len: 0 },
        { at: 76, len: 3 },
      ],
      undefined,
      [0, 0],
    ],
    ['length field 35: one whole point, the part of a second ignored', [{ at: 76, len: 35 }], undefined, [1]],
    ['data offset past the entry: no points', [{ at: 0xfffffff0, len: 68 }], undefined, [0]],
    // The entry is 192 bytes: from 80 to its end fit 7 whole points (the index bytes read as points).
    ['data running past the entry is cut at its end', [{ at: 76, len: 0xffffffff }], undefined, [7]],
    ['index offset past L - 4: no strokes', [{ at: 76, len: 68 }], 0xffffffff, []],
  ])('bounds: %s', (_name, records, indexAt, counts) => {
    // Four points of data at 76..144, then the index.
    const bytes = pointsEntry({ pageUUID: 'p', strokes: [line(4)], records, indexAt });
    expect(parsePointsFile(bytes).strokes.map((s) => s.length)).toEqual(counts);
  });

  it('a remainder after the last whole index record is ignored', () => {
    const good = pointsEntry({ pageUUID: 'p', strokes: [line(2), line(3)] });
    // Move the index offset 10 bytes back: the records now start inside the second stroke's data,
    // and floor((L - 4 - A) / 44) = 2 records are read, from the shifted position.
    const dv = new DataView(good.buffer);
    const a = dv.getUint32(good.length - 4, false);
    dv.setUint32(good.length - 4, a + 30, false);
    expect(parsePointsFile(good).strokes).toHaveLength(1);
  });

  it('points with coordinates that are not finite are dropped', () => {
    const bytes = pointsEntry({
      pageUUID: 'p',
      strokes: [
        [
          { x: 1, y: 1 },
          { x: Number.NaN, y: 2 },
          { x: 3, y: Number.POSITIVE_INFINITY },
          { x: Number.NEGATIVE_INFINITY, y: 4 },
          { x: 5, y: 5 },
        ],
      ],
    });
    expect(parsePointsFile(bytes).strokes[0]!.map((p) => p.x)).toEqual([1, 5]);
  });

  it('fails only for an entry shorter than its index offset', () => {
    expect([0, 1, 3].map((n) => faultOf(() => parsePointsFile(new Uint8Array(n))))).toEqual([
      'short-entry',
      'short-entry',
      'short-entry',
    ]);
    expect(faultOf(() => parsePointsFile(new Uint8Array(4)))).toBe('none');
  });

  it('an index whose records all point at the same data is capped at what the entry can hold', () => {
    const data = line(200);
    // 200 points (3 204 bytes with the lead); 30 records at it ask for 6 000 points from ~4 600 bytes.
    const records = Array.from({ length: 30 }, () => ({ at: 76, len: 4 + 16 * 200 }));
    expect(faultOf(() => parsePointsFile(pointsEntry({ pageUUID: 'p', strokes: [data], records })))).toBe(
      'too-many-points',
    );
    // A few repeats stay within what the length can hold and are read.
    const few = Array.from({ length: 1 }, () => ({ at: 76, len: 4 + 16 * 200 }));
    expect(
      parsePointsFile(pointsEntry({ pageUUID: 'p', strokes: [data], records: few })).strokes[0],
    ).toHaveLength(200);
  });
});

describe('readNoteArchive', () => {
  const page = (id: string, y: number) => pointsEntry({ pageUUID: id, strokes: [line(2, y)] });

  it('reads only "#points" entries, stored or deflated, in directory order, duplicates kept', () => {
    const bytes = zipArchive([
      { name: 'n/b#points', data: page('B', 1), stored: true },
      { name: 'n/meta.json', data: enc('{}') },
      { name: 'n/a#points', data: page('A', 2) },
      { name: 'n/b#points', data: page('B', 3) },
      { name: 'n/points', data: page('X', 4) },
      { name: 'n/c#points.bak', data: page('Y', 5) },
    ]);
    expect(readNoteArchive(bytes).map((f) => [f.pageUUID.trim(), f.strokes[0]![0]!.y])).toEqual([
      ['B', 1],
      ['A', 2],
      ['B', 3],
    ]);
  });

  it('an archive comment after the directory is skipped', () => {
    const bytes = zipArchive([{ name: 'p#points', data: page('P', 1) }], 'exported by hand');
    expect(readNoteArchive(bytes)).toHaveLength(1);
  });

  it('an archive without stroke files or strokes reads as no files or empty files', () => {
    expect(readNoteArchive(zipArchive([{ name: 'a.txt', data: enc('x') }]))).toEqual([]);
    expect(readNoteArchive(zipArchive([]))).toEqual([]);
    const empty = readNoteArchive(
      zipArchive([{ name: 'p#points', data: pointsEntry({ pageUUID: 'e', strokes: [] }) }]),
    );
    expect(empty.map((f) => f.strokes)).toEqual([[]]);
  });

  it('other entries are never inflated: an unknown method or bad data there does no harm', () => {
    const bytes = zipArchive([
      { name: 'thumb.png', data: enc('not deflate data'), method: 8, stored: true },
      { name: 'x.bin', data: enc('bzip2'), method: 12 },
      { name: 'p#points', data: page('P', 1) },
    ]);
    expect(readNoteArchive(bytes)).toHaveLength(1);
  });

  const good = zipArchive([{ name: 'p#points', data: page('P', 1) }]);
  const one = (e: Partial<ZipSpecEntry>) => zipArchive([{ name: 'p#points', data: page('P', 1), ...e }]);
  /** The archive with the end record's directory offset moved past the end of the file. */
  const directoryPastEnd = () => {
    const b = good.slice();
    new DataView(b.buffer).setUint32(b.length - 22 + 16, b.length, true);
    return b;
  };
  const small: NoteLimits = { fileBytes: 4000, entryBytes: 1000, totalBytes: 1500, strokes: 5 };
  const pages = (n: number, strokes = 1) =>
    zipArchive(
      Array.from({ length: n }, (_, i) => ({
        name: `${i}#points`,
        data: pointsEntry({ pageUUID: `p${i}`, strokes: Array.from({ length: strokes }, () => line(5)) }),
      })),
    );

  it.each<[string, () => Uint8Array, NoteFault, NoteLimits?]>([
    ['empty file', () => new Uint8Array(0), 'not-zip'],
    ['plain text', () => enc('this is not an archive, though it is long enough to look for one'), 'not-zip'],
    ['cut in the middle', () => good.subarray(0, good.length >> 1), 'not-zip'],
    ['directory pointing past the end', directoryPastEnd, 'truncated'],
    [
      'entry data running past the end',
      () => concat([one({}).subarray(0, 40), good.subarray(good.length - 76)]),
      'truncated',
    ],
    ['entry method 12 (bzip2)', () => one({ method: 12 }), 'method'],
    ['encrypted entry', () => one({ flags: 1 }), 'encrypted'],
    ['damaged deflate data', () => one({ body: new Uint8Array(64).fill(0xff) }), 'deflate'],
    ['deflate data cut short', () => one({ body: deflateSync(page('P', 1)).subarray(0, 20) }), 'deflate'],
    ['inflates past its declared size', () => one({ declaredSize: 50 }), 'size-mismatch'],
    ['inflates short of its declared size', () => one({ declaredSize: 5000 }), 'size-mismatch'],
    ['stored with sizes that differ', () => one({ stored: true, declaredSize: 10 }), 'size-mismatch'],
    ['"#points" entry of 3 bytes', () => zipArchive([{ name: 'p#points', data: enc('abc') }]), 'short-entry'],
    ['file over the size limit', () => pages(8), 'too-large', { ...small, fileBytes: 1000, totalBytes: 1e6 }],
    [
      'entry declared over the entry limit',
      () => one({ declaredSize: 2000 }),
      'too-large',
      { ...small, totalBytes: 1e6 },
    ],
    ['entries over the total limit', () => pages(8), 'too-large', small],
    ['more strokes than the limit', () => pages(2, 3), 'too-many-strokes', small],
  ])('fails: %s', (_name, bytes, fault, limits = NOTE_LIMITS) => {
    expect(faultOf(() => readNoteArchive(bytes(), limits))).toBe(fault);
  });

  it('the limits let through what they allow', () => {
    expect(readNoteArchive(pages(1, 5), small)).toHaveLength(1);
  });
});
