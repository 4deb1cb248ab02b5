// A small TrueType reader: the tables needed to turn a character into its outline (head, maxp, cmap,
// hhea, hmtx, loca, glyf with simple and composite glyphs). Coordinates come out in em units
// (1 em = 1 unit), y up, as the font stores them. Malformed files end in an Error, never in a hang.

/** One outline point in em units; `on` is false for a quadratic control point. */
export interface OutlinePoint {
  x: number;
  y: number;
  on: boolean;
}

export interface GlyphOutline {
  /** Advance width in em. */
  advance: number;
  /** Closed contours; each keeps the font's own point order (outer contours run clockwise). */
  contours: OutlinePoint[][];
}

export interface TrueTypeFont {
  unitsPerEm: number;
  numGlyphs: number;
  /** Glyph index of a code point, 0 (the missing glyph) when the font maps nothing to it. */
  glyphIndex(cp: number): number;
  /** Every mapped code point with its glyph index. */
  cmap(): ReadonlyMap<number, number>;
  /** Outline of a glyph index, composites resolved, in em units. */
  glyph(gid: number): GlyphOutline;
}

/** Deepest nesting of composite glyphs we follow; deeper (or cyclic) references are malformed. */
const MAX_COMPONENT_DEPTH = 8;

// Composite glyph flags.
const ARG_1_AND_2_ARE_WORDS = 0x1;
const ARGS_ARE_XY_VALUES = 0x2;
const WE_HAVE_A_SCALE = 0x8;
const MORE_COMPONENTS = 0x20;
const WE_HAVE_AN_X_AND_Y_SCALE = 0x40;
const WE_HAVE_A_TWO_BY_TWO = 0x80;
const SCALED_COMPONENT_OFFSET = 0x800;
const UNSCALED_COMPONENT_OFFSET = 0x1000;

// Simple glyph flags.
const ON_CURVE = 0x1;
const X_SHORT = 0x2;
const Y_SHORT = 0x4;
const REPEAT = 0x8;
const X_SAME_OR_POSITIVE = 0x10;
const Y_SAME_OR_POSITIVE = 0x20;

/** Point in font units, before scaling to em. */
interface RawPoint {
  x: number;
  y: number;
  on: boolean;
}

function fail(what: string): never {
  throw new Error(`not a readable TrueType font: ${what}`);
}

/** Bounds-checked big-endian reads over one byte range. */
class Reader {
  readonly view: DataView;
  constructor(readonly bytes: Uint8Array) {
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }
  private need(at: number, size: number): void {
    if (!Number.isInteger(at) || at < 0 || at + size > this.bytes.byteLength)
      fail(`read past the end at ${at}`);
  }
  u8(at: number): number {
    this.need(at, 1);
    return this.view.getUint8(at);
  }
  u16(at: number): number {
    this.need(at, 2);
    return this.view.getUint16(at);
  }
  i16(at: number): number {
    this.need(at, 2);
    return this.view.getInt16(at);
  }
  u32(at: number): number {
    this.need(at, 4);
    return this.view.getUint32(at);
  }
  i8(at: number): number {
    this.need(at, 1);
    return this.view.getInt8(at);
  }
  /** A signed 2.14 fixed-point number. */
  f2dot14(at: number): number {
    return this.i16(at) / 16384;
  }
  tag(at: number): string {
    this.need(at, 4);
    return String.fromCharCode(...this.bytes.subarray(at, at + 4));
  }
}

interface TableRecord {
  at: number;
  length: number;
}

function readTableDirectory(r: Reader): Map<string, TableRecord> {
  const version = r.u32(0);
  if (version !== 0x00010000 && version !== 0x74727565) fail('no TrueType outlines (unknown version)');
  const count = r.u16(4);
  const tables = new Map<string, TableRecord>();
  for (let i = 0; i < count; i++) {
    const rec = 12 + 16 * i;
    const at = r.u32(rec + 8);
    const length = r.u32(rec + 12);
    if (at + length > r.bytes.byteLength) fail(`table ${r.tag(rec)} runs past the end`);
    tables.set(r.tag(rec), { at, length });
  }
  return tables;
}

function table(tables: Map<string, TableRecord>, tag: string): TableRecord {
  const t = tables.get(tag);
  if (!t) fail(`no ${tag} table`);
  return t;
}

/** Reads a format 4 (BMP) or format 12 (full range) character map subtable into `into`. */
function readCmapSubtable(r: Reader, sub: number, into: Map<number, number>, numGlyphs: number): boolean {
  const format = r.u16(sub);
  const put = (cp: number, gid: number) => {
    if (gid > 0 && gid < numGlyphs && !into.has(cp)) into.set(cp, gid);
  };
  if (format === 4) {
    const segX2 = r.u16(sub + 6);
    const ends = sub + 14;
    const starts = ends + segX2 + 2;
    const deltas = starts + segX2;
    const ranges = deltas + segX2;
    for (let i = 0; i < segX2; i += 2) {
      const start = r.u16(starts + i);
      const end = r.u16(ends + i);
      const delta = r.u16(deltas + i);
      const rangeOffset = r.u16(ranges + i);
      for (let cp = start; cp <= end && cp !== 0xffff; cp++) {
        if (rangeOffset === 0) put(cp, (cp + delta) & 0xffff);
        else {
          const raw = r.u16(ranges + i + rangeOffset + 2 * (cp - start));
          if (raw !== 0) put(cp, (raw + delta) & 0xffff);
        }
      }
    }
    return true;
  }
  if (format === 12) {
    const groups = r.u32(sub + 12);
    for (let i = 0; i < groups; i++) {
      const g = sub + 16 + 12 * i;
      const start = r.u32(g);
      const end = r.u32(g + 4);
      const first = r.u32(g + 8);
      if (end < start || end - start > 0x10ffff) fail('bad character map group');
      for (let cp = start; cp <= end; cp++) put(cp, first + (cp - start));
    }
    return true;
  }
  return false;
}

/** The Unicode character map: the full-range subtable first, then the BMP one. */
function readCmap(r: Reader, at: number, numGlyphs: number): Map<number, number> {
  const subtables: { rank: number; at: number }[] = [];
  for (let i = 0; i < r.u16(at + 2); i++) {
    const rec = at + 4 + 8 * i;
    const platform = r.u16(rec);
    const encoding = r.u16(rec + 2);
    const rank =
      platform === 3 && encoding === 10
        ? 0
        : platform === 0 && encoding >= 4
          ? 1
          : platform === 3 && encoding === 1
            ? 2
            : platform === 0
              ? 3
              : -1;
    if (rank >= 0) subtables.push({ rank, at: at + r.u32(rec + 4) });
  }
  subtables.sort((a, b) => a.rank - b.rank);
  const map = new Map<number, number>();
  for (const s of subtables) if (readCmapSubtable(r, s.at, map, numGlyphs) && map.size > 0) break;
  return map;
}

export function readTrueType(data: Uint8Array | ArrayBuffer): TrueTypeFont {
  const r = new Reader(data instanceof Uint8Array ? data : new Uint8Array(data));
  const tables = readTableDirectory(r);

  const head = table(tables, 'head').at;
  const unitsPerEm = r.u16(head + 18);
  if (unitsPerEm < 16 || unitsPerEm > 16384) fail(`units per em ${unitsPerEm}`);
  const longLoca = r.i16(head + 50) === 1;

  const numGlyphs = r.u16(table(tables, 'maxp').at + 4);
  const numHMetrics = r.u16(table(tables, 'hhea').at + 34);
  if (numHMetrics === 0 || numHMetrics > numGlyphs)
    fail(`${numHMetrics} horizontal metrics for ${numGlyphs} glyphs`);
  const hmtx = table(tables, 'hmtx').at;
  const loca = table(tables, 'loca').at;
  const glyf = table(tables, 'glyf');
  const cmap = readCmap(r, table(tables, 'cmap').at, numGlyphs);

  const glyphRange = (gid: number): [number, number] => {
    const a = longLoca ? r.u32(loca + 4 * gid) : 2 * r.u16(loca + 2 * gid);
    const b = longLoca ? r.u32(loca + 4 * gid + 4) : 2 * r.u16(loca + 2 * gid + 2);
    if (b < a || b > glyf.length) fail(`glyph ${gid} lies outside the glyf table`);
    return [glyf.at + a, b - a];
  };
  const advanceUnits = (gid: number) => r.u16(hmtx + 4 * Math.min(gid, numHMetrics - 1));

  const simple = (at: number, contourCount: number): RawPoint[][] => {
    const endPts: number[] = [];
    for (let i = 0; i < contourCount; i++) {
      const end = r.u16(at + 10 + 2 * i);
      if (i > 0 && end <= endPts[i - 1]!) fail('contour ends out of order');
      endPts.push(end);
    }
    const count = contourCount ? endPts[contourCount - 1]! + 1 : 0;
    let p = at + 10 + 2 * contourCount;
    p += 2 + r.u16(p); // instructions
    const flags = new Uint8Array(count);
    for (let i = 0; i < count;) {
      const f = r.u8(p++);
      flags[i++] = f;
      if (f & REPEAT) {
        let n = r.u8(p++);
        if (i + n > count) fail('flag repeat past the last point');
        while (n-- > 0) flags[i++] = f;
      }
    }
    const xs = new Int32Array(count);
    const ys = new Int32Array(count);
    for (const [out, short, same] of [
      [xs, X_SHORT, X_SAME_OR_POSITIVE],
      [ys, Y_SHORT, Y_SAME_OR_POSITIVE],
    ] as const) {
      let v = 0;
      for (let i = 0; i < count; i++) {
        const f = flags[i]!;
        if (f & short) {
          const d = r.u8(p++);
          v += f & same ? d : -d;
        } else if (!(f & same)) {
          v += r.i16(p);
          p += 2;
        }
        out[i] = v;
      }
    }
    const contours: RawPoint[][] = [];
    let first = 0;
    for (const end of endPts) {
      const c: RawPoint[] = [];
      for (let i = first; i <= end; i++) c.push({ x: xs[i]!, y: ys[i]!, on: (flags[i]! & ON_CURVE) !== 0 });
      contours.push(c);
      first = end + 1;
    }
    return contours;
  };

  const composite = (at: number, depth: number): RawPoint[][] => {
    const out: RawPoint[][] = [];
    let p = at + 10;
    for (;;) {
      const flags = r.u16(p);
      const child = r.u16(p + 2);
      p += 4;
      let arg1: number;
      let arg2: number;
      if (flags & ARG_1_AND_2_ARE_WORDS) {
        arg1 = flags & ARGS_ARE_XY_VALUES ? r.i16(p) : r.u16(p);
        arg2 = flags & ARGS_ARE_XY_VALUES ? r.i16(p + 2) : r.u16(p + 2);
        p += 4;
      } else {
        arg1 = flags & ARGS_ARE_XY_VALUES ? r.i8(p) : r.u8(p);
        arg2 = flags & ARGS_ARE_XY_VALUES ? r.i8(p + 1) : r.u8(p + 1);
        p += 2;
      }
      // x' = xx·x + yx·y, y' = xy·x + yy·y
      let xx = 1;
      let xy = 0;
      let yx = 0;
      let yy = 1;
      if (flags & WE_HAVE_A_SCALE) {
        xx = yy = r.f2dot14(p);
        p += 2;
      } else if (flags & WE_HAVE_AN_X_AND_Y_SCALE) {
        xx = r.f2dot14(p);
        yy = r.f2dot14(p + 2);
        p += 4;
      } else if (flags & WE_HAVE_A_TWO_BY_TWO) {
        xx = r.f2dot14(p);
        xy = r.f2dot14(p + 2);
        yx = r.f2dot14(p + 4);
        yy = r.f2dot14(p + 6);
        p += 8;
      }
      const parts = outline(child, depth + 1).map((c) =>
        c.map((q) => ({ x: xx * q.x + yx * q.y, y: xy * q.x + yy * q.y, on: q.on })),
      );
      let dx: number;
      let dy: number;
      if (flags & ARGS_ARE_XY_VALUES) {
        dx = arg1;
        dy = arg2;
        if (flags & SCALED_COMPONENT_OFFSET && !(flags & UNSCALED_COMPONENT_OFFSET)) {
          [dx, dy] = [xx * dx + yx * dy, xy * dx + yy * dy];
        }
      } else {
        // Point matching: the component's point arg2 lands on the glyph-so-far's point arg1.
        const parent = out.flat()[arg1];
        const mine = parts.flat()[arg2];
        if (!parent || !mine) fail('component anchor point out of range');
        dx = parent.x - mine.x;
        dy = parent.y - mine.y;
      }
      for (const c of parts) out.push(c.map((q) => ({ x: q.x + dx, y: q.y + dy, on: q.on })));
      if (!(flags & MORE_COMPONENTS)) return out;
    }
  };

  const outline = (gid: number, depth: number): RawPoint[][] => {
    if (gid >= numGlyphs) fail(`glyph ${gid} of ${numGlyphs}`);
    if (depth > MAX_COMPONENT_DEPTH) fail('components nested too deeply');
    const [at, length] = glyphRange(gid);
    if (length === 0) return [];
    const contourCount = r.i16(at);
    return contourCount >= 0 ? simple(at, contourCount) : composite(at, depth);
  };

  return {
    unitsPerEm,
    numGlyphs,
    glyphIndex: (cp) => cmap.get(cp) ?? 0,
    cmap: () => cmap,
    glyph(gid) {
      const s = 1 / unitsPerEm;
      return {
        advance: advanceUnits(gid) * s,
        contours: outline(gid, 0).map((c) => c.map((q) => ({ x: q.x * s, y: q.y * s, on: q.on }))),
      };
    },
  };
}

/** One drawing step of a contour: a move, a straight line or a quadratic curve to (x, y). */
export type PathStep =
  | { op: 'M'; x: number; y: number }
  | { op: 'L'; x: number; y: number }
  | { op: 'Q'; cx: number; cy: number; x: number; y: number };

/**
 * A closed contour as drawing steps: two control points in a row have an implied on-curve point
 * halfway between them; a contour of control points only starts at the middle of its first two.
 * The last step returns to the start point.
 */
export function contourSteps(points: readonly OutlinePoint[]): PathStep[] {
  const n = points.length;
  if (n === 0) return [];
  const mid = (a: OutlinePoint, b: OutlinePoint) => ({ x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 });
  let startIndex = points.findIndex((q) => q.on);
  let start: { x: number; y: number };
  if (startIndex < 0) {
    start = mid(points[0]!, points[1 % n]!);
    startIndex = 0;
  } else start = points[startIndex]!;
  const steps: PathStep[] = [{ op: 'M', x: start.x, y: start.y }];
  let control: OutlinePoint | null = null;
  for (let k = 1; k <= n; k++) {
    const q = points[(startIndex + k) % n]!;
    const last = k === n;
    if (q.on) {
      steps.push(
        control ? { op: 'Q', cx: control.x, cy: control.y, x: q.x, y: q.y } : { op: 'L', x: q.x, y: q.y },
      );
      control = null;
    } else if (control) {
      const m = mid(control, q);
      steps.push({ op: 'Q', cx: control.x, cy: control.y, x: m.x, y: m.y });
      control = q;
    } else control = q;
    if (last && control) steps.push({ op: 'Q', cx: control.x, cy: control.y, x: start.x, y: start.y });
  }
  return steps;
}
