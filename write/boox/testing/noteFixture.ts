// Builds notebook files for tests, fuzzing and benchmarks from the documented layout: "#points"
// stroke files (identifiers, stroke data, index at the end) inside a ZIP archive with stored or
// deflated entries. Also writes glyphs by hand, from the font's own pen skeletons.
import { deflateSync } from 'fflate';
import { buildCandidates, type Point } from '../../recognizer';
import { readSkeletons, skeletonPoints, skeletonsByGlyph, type GlyphSkeleton } from '../../testing/skeletons';

/** One index record as written: where the stroke's data starts and its length with the 4-byte lead. */
export interface IndexRecord {
  at: number;
  len: number;
}

export interface PointsSpec {
  pageUUID: string;
  pointsDocUUID?: string;
  strokes: readonly (readonly Point[])[];
  /** Replaces the index records that would point at the strokes written. */
  records?: readonly IndexRecord[];
  /** Replaces the index offset written in the last four bytes. */
  indexAt?: number;
}

const ID_LENGTH = 36;

function idBytes(text: string): Uint8Array {
  const out = new Uint8Array(ID_LENGTH).fill(0x20);
  for (let i = 0; i < Math.min(ID_LENGTH, text.length); i++) out[i] = text.charCodeAt(i) & 0xff;
  return out;
}

/** A "#points" stroke file: 4 lead bytes, two identifiers, each stroke's data, the index, its offset. */
export function pointsEntry(spec: PointsSpec): Uint8Array {
  const pointCount = spec.strokes.reduce((n, s) => n + s.length, 0);
  const dataLen = spec.strokes.length * 4 + pointCount * 16;
  const written: IndexRecord[] = [];
  const records = spec.records ?? spec.strokes.map(() => ({ at: 0, len: 0 }));
  const size = 76 + dataLen + records.length * 44 + 4;
  const out = new Uint8Array(size);
  const dv = new DataView(out.buffer);
  out.set([0x50, 0x4e, 0x54, 0x53], 0);
  out.set(idBytes(spec.pageUUID), 4);
  out.set(idBytes(spec.pointsDocUUID ?? `doc-${spec.pageUUID}`), 40);
  let at = 76;
  for (const stroke of spec.strokes) {
    const start = at;
    dv.setUint32(at, stroke.length, false);
    at += 4;
    stroke.forEach((p, i) => {
      dv.setFloat32(at, p.x, false);
      dv.setFloat32(at + 4, p.y, false);
      out[at + 8] = 10;
      out[at + 9] = 20;
      dv.setUint16(at + 10, 2048, false);
      dv.setUint32(at + 12, i * 5, false);
      at += 16;
    });
    written.push({ at: start, len: at - start });
  }
  const indexAt = at;
  for (const r of spec.records ?? written) {
    out.fill(0x49, at, at + 36);
    dv.setUint32(at + 36, r.at >>> 0, false);
    dv.setUint32(at + 40, r.len >>> 0, false);
    at += 44;
  }
  dv.setUint32(at, (spec.indexAt ?? indexAt) >>> 0, false);
  return out;
}

export interface ZipSpecEntry {
  name: string;
  data: Uint8Array;
  /** Deflated unless stored is asked for. */
  stored?: boolean;
  /** Replaces the compression method written. */
  method?: number;
  /** Replaces the uncompressed size written in the directory record. */
  declaredSize?: number;
  /** Replaces the bytes written as the entry's data. */
  body?: Uint8Array;
  /** General-purpose flags (bit 0: encrypted). */
  flags?: number;
}

const CRC_TABLE = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

export function crc32(data: Uint8Array): number {
  let c = 0xffffffff;
  for (const b of data) c = CRC_TABLE[(c ^ b) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

/** A ZIP archive holding the entries in order (names may repeat), with a central directory. */
export function zipArchive(entries: readonly ZipSpecEntry[], comment = ''): Uint8Array {
  const parts: Uint8Array[] = [];
  const central: Uint8Array[] = [];
  let offset = 0;
  for (const e of entries) {
    const name = new TextEncoder().encode(e.name);
    const method = e.method ?? (e.stored ? 0 : 8);
    const body = e.body ?? (e.stored || method !== 8 ? e.data : deflateSync(e.data, { level: 6 }));
    const crc = crc32(e.data);
    const local = new Uint8Array(30 + name.length);
    const lv = new DataView(local.buffer);
    lv.setUint32(0, 0x04034b50, true);
    lv.setUint16(4, 20, true);
    lv.setUint16(6, e.flags ?? 0, true);
    lv.setUint16(8, method, true);
    lv.setUint32(14, crc, true);
    lv.setUint32(18, body.length, true);
    lv.setUint32(22, e.declaredSize ?? e.data.length, true);
    lv.setUint16(26, name.length, true);
    local.set(name, 30);
    const rec = new Uint8Array(46 + name.length);
    const cv = new DataView(rec.buffer);
    cv.setUint32(0, 0x02014b50, true);
    cv.setUint16(4, 20, true);
    cv.setUint16(6, 20, true);
    cv.setUint16(8, e.flags ?? 0, true);
    cv.setUint16(10, method, true);
    cv.setUint32(16, crc, true);
    cv.setUint32(20, body.length, true);
    cv.setUint32(24, e.declaredSize ?? e.data.length, true);
    cv.setUint16(28, name.length, true);
    cv.setUint32(42, offset, true);
    rec.set(name, 46);
    parts.push(local, body);
    central.push(rec);
    offset += local.length + body.length;
  }
  const note = new TextEncoder().encode(comment);
  const cdSize = central.reduce((n, c) => n + c.length, 0);
  const end = new Uint8Array(22 + note.length);
  const ev = new DataView(end.buffer);
  ev.setUint32(0, 0x06054b50, true);
  ev.setUint16(8, entries.length, true);
  ev.setUint16(10, entries.length, true);
  ev.setUint32(12, cdSize, true);
  ev.setUint32(16, offset, true);
  ev.setUint16(20, note.length, true);
  end.set(note, 22);
  return concat([...parts, ...central, end]);
}

export function concat(parts: readonly Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const p of parts) {
    out.set(p, at);
    at += p.length;
  }
  return out;
}

/** A stroke file per page, each deflated, as one archive. */
export function noteArchive(pages: readonly PointsSpec[], stored = false): Uint8Array {
  return zipArchive([
    { name: 'note/meta.json', data: new TextEncoder().encode('{"title":"fixture"}') },
    ...pages.map((p, i) => ({ name: `${p.pageUUID}/${i}#points`, data: pointsEntry(p), stored })),
  ]);
}

export interface HandOptions {
  /** Notebook units per font unit. */
  scale?: number;
  /** Start of the first line's baseline, in notebook units. */
  x?: number;
  y?: number;
  /** Gaps between glyphs and between words, in font units. */
  glyphGap?: number;
  wordGap?: number;
  /** Distance from one line's baseline to the next line's, in font units. */
  linePitch?: number;
}

let skeletonCache: Map<string, GlyphSkeleton> | null = null;

/** The pen skeleton of each recogniser candidate, by its Latin spelling. */
function skeletonsByLatin(): Map<string, GlyphSkeleton> {
  if (skeletonCache) return skeletonCache;
  const byGlyph = skeletonsByGlyph(readSkeletons());
  skeletonCache = new Map();
  for (const c of buildCandidates()) {
    const sk = byGlyph.get(c.glyph);
    if (sk) skeletonCache.set(c.latin, sk);
  }
  return skeletonCache;
}

/** Every Latin spelling the fixture can write. */
export function writableSyllables(): string[] {
  return [...skeletonsByLatin().keys()];
}

/**
 * Strokes that write lines of words, each word a list of syllables, with the font's pen skeletons:
 * y grows downward, as on the notebook's page.
 */
export function handwriting(lines: readonly (readonly (readonly string[])[])[], o: HandOptions = {}): Point[][] {
  const { scale = 0.1, x = 100, y = 300, glyphGap = 450, wordGap = 1600, linePitch = 2600 } = o;
  const skeletons = skeletonsByLatin();
  const strokes: Point[][] = [];
  lines.forEach((words, li) => {
    let cursor = 0;
    words.forEach((word, wi) => {
      if (wi > 0) cursor += wordGap - glyphGap;
      for (const syl of word) {
        const sk = skeletons.get(syl);
        if (!sk) throw new Error(`no skeleton for ${syl}`);
        const paths = skeletonPoints(sk);
        const left = Math.min(...paths.flat().map((p) => p.x));
        const right = Math.max(...paths.flat().map((p) => p.x));
        for (const path of paths)
          strokes.push(
            path.map((p) => ({
              x: x + (cursor + p.x - left) * scale,
              y: y + (li * linePitch + p.y) * scale,
            })),
          );
        cursor += right - left + glyphGap;
      }
    });
  });
  return strokes;
}
