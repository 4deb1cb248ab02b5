import { execFileSync } from 'node:child_process';
import { describe, expect, it } from 'vitest';
import { FONT_FILE, readFontFile } from '../write/testing/nodeCanvas';
import { contourSteps, readTrueType, type OutlinePoint, type PathStep } from './truetype';

interface ReferenceGlyph {
  gid: number;
  advance: number;
  /** Contours as [x, y, on] in font units, composites resolved. */
  contours: [number, number, boolean][][];
}

interface Reference {
  unitsPerEm: number;
  numGlyphs: number;
  glyphs: Record<string, ReferenceGlyph>;
}

/** fontTools' reading of the same file: every mapped code point's glyph, advance and points. */
function fontToolsReading(): Reference {
  const script = `
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
glyf = f['glyf']
order = f.getGlyphOrder()
out = {'unitsPerEm': f['head'].unitsPerEm, 'numGlyphs': f['maxp'].numGlyphs, 'glyphs': {}}
for cp, name in f.getBestCmap().items():
    coords, ends, flags = glyf[name].getCoordinates(glyf)
    contours, first = [], 0
    for end in ends:
        contours.append([[coords[i][0], coords[i][1], bool(flags[i] & 1)] for i in range(first, end + 1)])
        first = end + 1
    out['glyphs'][str(cp)] = {'gid': order.index(name), 'advance': f['hmtx'][name][0], 'contours': contours}
json.dump(out, sys.stdout)
`;
  const json = execFileSync('/usr/bin/python3', ['-c', script, FONT_FILE], {
    maxBuffer: 1 << 28,
    encoding: 'utf8',
  });
  return JSON.parse(json) as Reference;
}

describe('readTrueType on the glyph font', () => {
  const bytes = readFontFile();
  const font = readTrueType(bytes);
  const ref = fontToolsReading();

  it('reads the same metrics and character map as fontTools', () => {
    expect(font.unitsPerEm).toBe(ref.unitsPerEm);
    expect(font.numGlyphs).toBe(ref.numGlyphs);
    const mine = Object.fromEntries([...font.cmap()].map(([cp, gid]) => [String(cp), gid]));
    const theirs = Object.fromEntries(Object.entries(ref.glyphs).map(([cp, g]) => [cp, g.gid]));
    expect(mine).toEqual(theirs);
  });

  it('reads every mapped glyph, simple and composite, with the points fontTools reads, 1 em = 1 unit', () => {
    for (const [cp, g] of Object.entries(ref.glyphs)) {
      const outline = font.glyph(font.glyphIndex(Number(cp)));
      expect(outline.advance, `U+${Number(cp).toString(16)}`).toBeCloseTo(g.advance / ref.unitsPerEm, 12);
      const scaled = outline.contours.map((c) =>
        c.map((q) => [
          Math.round(q.x * ref.unitsPerEm * 1e6) / 1e6,
          Math.round(q.y * ref.unitsPerEm * 1e6) / 1e6,
          q.on,
        ]),
      );
      expect(scaled, `U+${Number(cp).toString(16)}`).toEqual(g.contours);
    }
    // A coda glyph (ba + coda, U+E600) is the plain ba (U+E416) at (0, 0) followed by the nasal mark.
    const plain = font.glyph(font.glyphIndex(0xe416)).contours;
    const coda = font.glyph(font.glyphIndex(0xe600)).contours;
    expect(coda.slice(0, plain.length)).toEqual(plain);
    expect(coda.length).toBe(plain.length + font.glyph(font.glyphIndex(0xe3ff)).contours.length);
  });

  it('maps unknown code points to glyph 0 and reads the space as an empty glyph with an advance', () => {
    expect(font.glyphIndex(0x41 + 0x10000)).toBe(0);
    expect(font.glyphIndex(0xe03f)).toBe(0);
    const space = font.glyph(font.glyphIndex(0x20));
    expect(space.contours).toEqual([]);
    expect(space.advance).toBeGreaterThan(0);
  });
});

describe('readTrueType on damaged files', () => {
  // A copy that the cases copy again (slice of a Node Buffer would share its memory).
  const good = new Uint8Array(readFontFile());
  const view = (b: Uint8Array) => new DataView(b.buffer, b.byteOffset, b.byteLength);
  const tableAt = (b: Uint8Array, tag: string) => {
    for (let i = 0; i < view(b).getUint16(4); i++) {
      const rec = 12 + 16 * i;
      if (String.fromCharCode(...b.subarray(rec, rec + 4)) === tag) return view(b).getUint32(rec + 8);
    }
    throw new Error(tag);
  };
  const font = readTrueType(good);
  const codaGid = font.glyphIndex(0xe600);
  /** Offset of a glyph's data, from the long or short loca table. */
  const glyphAt = (b: Uint8Array, gid: number) => {
    const long = view(b).getInt16(tableAt(b, 'head') + 50) === 1;
    const loca = tableAt(b, 'loca');
    return (
      tableAt(b, 'glyf') + (long ? view(b).getUint32(loca + 4 * gid) : 2 * view(b).getUint16(loca + 2 * gid))
    );
  };

  const cases: [string, () => Uint8Array, 'open' | 'glyph', RegExp][] = [
    ['a file cut short', () => good.slice(0, 300), 'open', /runs past the end|past the end/],
    ['an empty file', () => new Uint8Array(0), 'open', /past the end/],
    [
      'a CFF font',
      () => {
        const b = good.slice();
        b.set([0x4f, 0x54, 0x54, 0x4f], 0);
        return b;
      },
      'open',
      /no TrueType outlines/,
    ],
    [
      'a composite glyph that contains itself',
      () => {
        const b = good.slice();
        view(b).setUint16(glyphAt(b, codaGid) + 12, codaGid);
        return b;
      },
      'glyph',
      /nested too deeply/,
    ],
    [
      'a glyph whose location runs out of the glyf table',
      () => {
        const b = good.slice();
        const long = view(b).getInt16(tableAt(b, 'head') + 50) === 1;
        const loca = tableAt(b, 'loca');
        if (long) view(b).setUint32(loca + 4 * (codaGid + 1), 0x7fffff00);
        else view(b).setUint16(loca + 2 * (codaGid + 1), 0xfff0);
        return b;
      },
      'glyph',
      /outside the glyf table/,
    ],
    [
      'no horizontal metrics',
      () => {
        const b = good.slice();
        view(b).setUint16(tableAt(b, 'hhea') + 34, 0);
        return b;
      },
      'open',
      /horizontal metrics/,
    ],
  ];

  it.each(cases)('%s ends in an Error', (_name, make, when, message) => {
    const bytes = make();
    if (when === 'open') expect(() => readTrueType(bytes)).toThrow(message);
    else expect(() => readTrueType(bytes).glyph(codaGid)).toThrow(message);
  });
});

describe('contourSteps', () => {
  const on = (x: number, y: number): OutlinePoint => ({ x, y, on: true });
  const off = (x: number, y: number): OutlinePoint => ({ x, y, on: false });
  const cases: [string, OutlinePoint[], PathStep[]][] = [
    [
      'straight lines close back to the start',
      [on(0, 0), on(0, 1), on(1, 1)],
      [
        { op: 'M', x: 0, y: 0 },
        { op: 'L', x: 0, y: 1 },
        { op: 'L', x: 1, y: 1 },
        { op: 'L', x: 0, y: 0 },
      ],
    ],
    [
      'a control point between two on-curve points is one curve',
      [on(0, 0), off(1, 2), on(2, 0)],
      [
        { op: 'M', x: 0, y: 0 },
        { op: 'Q', cx: 1, cy: 2, x: 2, y: 0 },
        { op: 'L', x: 0, y: 0 },
      ],
    ],
    [
      'two control points in a row meet at their middle',
      [on(0, 0), off(0, 2), off(2, 2), on(2, 0)],
      [
        { op: 'M', x: 0, y: 0 },
        { op: 'Q', cx: 0, cy: 2, x: 1, y: 2 },
        { op: 'Q', cx: 2, cy: 2, x: 2, y: 0 },
        { op: 'L', x: 0, y: 0 },
      ],
    ],
    [
      'a contour that starts with a control point begins at its first on-curve point',
      [off(0, 2), on(2, 0), on(0, 0)],
      [
        { op: 'M', x: 2, y: 0 },
        { op: 'L', x: 0, y: 0 },
        { op: 'Q', cx: 0, cy: 2, x: 2, y: 0 },
      ],
    ],
    [
      'control points only: starts between the first two and closes there',
      [off(0, 0), off(0, 2), off(2, 2), off(2, 0)],
      [
        { op: 'M', x: 0, y: 1 },
        { op: 'Q', cx: 0, cy: 2, x: 1, y: 2 },
        { op: 'Q', cx: 2, cy: 2, x: 2, y: 1 },
        { op: 'Q', cx: 2, cy: 0, x: 1, y: 0 },
        { op: 'Q', cx: 0, cy: 0, x: 0, y: 1 },
      ],
    ],
    ['no points, no steps', [], []],
  ];
  it.each(cases)('%s', (_name, points, steps) => {
    expect(contourSteps(points)).toEqual(steps);
  });
});
