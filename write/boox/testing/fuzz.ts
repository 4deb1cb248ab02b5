// Seeded fuzzing of the notebook import: valid archives cut short, with bits flipped, with header
// fields overwritten, archives that inflate far beyond what they declare or beyond the limits, and
// stroke indexes that point many times at the same or at random data. Every case must end in a
// result or a NoteError, quickly, with memory bounded by the import's limits.
import { deflateSync } from 'fflate';
import type { RecognizerModel } from '../../recognizer';
import { rng, type Rand } from '../../testing/handwriting';
import { importNote } from '../importNote';
import { NoteError } from '../zip';
import { handwriting, pointsEntry, zipArchive, type IndexRecord, type ZipSpecEntry } from './noteFixture';

const int = (r: Rand, n: number) => Math.floor(r() * n);
const pick = <T>(r: Rand, xs: readonly T[]): T => xs[int(r, xs.length)]!;

export const FUZZ_KINDS = ['truncated', 'bit-flipped', 'fields', 'zip-bomb', 'index-bomb'] as const;
export type FuzzKind = (typeof FUZZ_KINDS)[number];

const MiB = 1024 * 1024;

/** What the cases are made from: small valid notebooks and pre-deflated runs of zeros. */
export interface FuzzCorpus {
  notes: Uint8Array[];
  /** Deflated zeros: [inflated size, raw deflate data]. */
  zeros: [number, Uint8Array][];
}

export function buildCorpus(): FuzzCorpus {
  const ba = handwriting([[['ba']]]);
  const word = handwriting([[['mbo', 'te']]], { x: 50, y: 500 });
  const two = handwriting([[['ko'], ['ngo']], [['ntu']]], { scale: 0.05 });
  const entry = (pageUUID: string, strokes: typeof ba) => pointsEntry({ pageUUID, strokes });
  const notes = [
    zipArchive([{ name: 'p#points', data: entry('page-a', ba) }]),
    zipArchive([{ name: 'p#points', data: entry('page-a', word), stored: true }]),
    zipArchive([
      { name: 'n/meta.json', data: new TextEncoder().encode('{"title":"x"}') },
      { name: 'n/a#points', data: entry('page-a', ba) },
      { name: 'n/b#points', data: entry('page-a', word), stored: true },
      { name: 'n/c#points', data: entry('page-b', two) },
    ]),
  ];
  const zeros: [number, Uint8Array][] = [1, 4, 20, 64].map((m) => [m * MiB, deflateSync(new Uint8Array(m * MiB))]);
  return { notes, zeros };
}

function truncated(r: Rand, base: Uint8Array): Uint8Array {
  const cut = int(r, base.length);
  switch (int(r, 3)) {
    case 0:
      return base.slice(0, cut);
    case 1:
      return base.slice(cut);
    default: {
      // A piece taken out of the middle.
      const len = 1 + int(r, Math.min(256, base.length - cut));
      const out = new Uint8Array(base.length - len);
      out.set(base.subarray(0, cut));
      out.set(base.subarray(cut + len), cut);
      return out;
    }
  }
}

function bitFlipped(r: Rand, base: Uint8Array): Uint8Array {
  const out = base.slice();
  const flips = 1 + int(r, 12);
  // Half the flips land in the last 300 bytes, where the directory and the end record are.
  for (let i = 0; i < flips; i++) {
    const at = r() < 0.5 ? Math.max(0, out.length - 1 - int(r, 300)) : int(r, out.length);
    out[at]! ^= 1 << int(r, 8);
  }
  return out;
}

const FIELD_VALUES = [0, 1, 4, 0x7f, 0xff, 0xffff, 0x7fffffff, 0xfffffff0, 0xffffffff];

/** Header fields (sizes, offsets, counts) overwritten with edge values or random ones. */
function fields(r: Rand, base: Uint8Array): Uint8Array {
  const out = base.slice();
  const dv = new DataView(out.buffer);
  const writes = 1 + int(r, 4);
  for (let i = 0; i < writes; i++) {
    const wide = r() < 0.6;
    const at = r() < 0.6 ? Math.max(0, out.length - 4 - int(r, 300)) : int(r, out.length - 4);
    const v = r() < 0.6 ? pick(r, FIELD_VALUES) : int(r, 0x100000000);
    if (wide) dv.setUint32(at, v >>> 0, r() < 0.5);
    else dv.setUint16(at, v & 0xffff, r() < 0.5);
  }
  return out;
}

/** Highly compressible "#points" entries whose declared sizes are honest, too small or over the limits. */
function zipBomb(r: Rand, c: FuzzCorpus): Uint8Array {
  const [size, body] = pick(r, c.zeros);
  const declared = pick(r, [size, size, 1024, size >> 1, 16 * MiB, 0xffffffff, 44 * 1000 + 4]);
  const entries: ZipSpecEntry[] = [];
  const count = r() < 0.7 ? 1 : 2 + int(r, 20);
  for (let i = 0; i < count; i++)
    entries.push({ name: `bomb/${i % 3}#points`, data: new Uint8Array(0), method: 8, body, declaredSize: declared });
  if (r() < 0.5) entries.unshift({ name: 'meta.json', data: new Uint8Array(4) });
  return zipArchive(entries);
}

/** Stroke indexes whose records point many times at the same data, at random data, or past the end. */
function indexBomb(r: Rand): Uint8Array {
  const points = Array.from({ length: 1 + int(r, 40) }, (_, i) => ({ x: i * 3 + r(), y: 100 + r() * 50 }));
  const dataLen = 4 + 16 * points.length;
  const records: IndexRecord[] = [];
  const mode = int(r, 4);
  // Records at the same data make one glyph group however many there are, and tiny lengths make
  // strokes without points; records at random data can each make a glyph group of their own, and
  // each group is ranked, so those stay fewer.
  const n = 1 + int(r, mode === 1 ? 400 : 1500);
  for (let k = 0; k < n; k++) {
    if (mode === 0) records.push({ at: 76, len: dataLen });
    else if (mode === 1) records.push({ at: int(r, 76 + dataLen + 44 * n), len: int(r, 2048) });
    else if (mode === 2) records.push({ at: 0xfffffff0 + int(r, 16), len: 0xffffffff - int(r, 64) });
    else records.push({ at: 76, len: pick(r, [0, 3, 4, 5, 19, 20, dataLen]) });
  }
  const data = pointsEntry({
    pageUUID: 'bomb',
    strokes: [points],
    records,
    indexAt: r() < 0.1 ? int(r, 0x100000000) : undefined,
  });
  return zipArchive([{ name: 'i#points', data, stored: r() < 0.5 }]);
}

export interface FuzzCase {
  kind: FuzzKind;
  bytes: Uint8Array;
}

export function fuzzCase(r: Rand, c: FuzzCorpus): FuzzCase {
  const kind = pick(r, FUZZ_KINDS);
  const base = pick(r, c.notes);
  switch (kind) {
    case 'truncated':
      return { kind, bytes: truncated(r, base) };
    case 'bit-flipped':
      return { kind, bytes: bitFlipped(r, base) };
    case 'fields':
      return { kind, bytes: fields(r, base) };
    case 'zip-bomb':
      return { kind, bytes: zipBomb(r, c) };
    case 'index-bomb':
      return { kind, bytes: indexBomb(r) };
  }
}

export interface KindFigures {
  tried: number;
  /** Cases that ended in a NoteError, which the screen shows as its error message. */
  refused: number;
  /** Cases that threw anything else: faults of the reader. */
  crashes: number;
  /** Longest case by the wall clock, and by the processor time the process used. */
  maxMs: number;
  maxCpuMs: number;
  totalMs: number;
}

export interface FuzzReport {
  seed: number;
  tried: number;
  refused: number;
  crashes: number;
  maxMs: number;
  maxCpuMs: number;
  /** Largest heap plus array-buffer memory seen while a case ran, in MiB. */
  maxMemoryMiB: number;
  kinds: Record<FuzzKind, KindFigures>;
  /** The first few crashes: case number, kind and message. */
  crashNotes: string[];
}

function memoryMiB(): number {
  const m = process.memoryUsage();
  return (m.heapUsed + m.arrayBuffers) / MiB;
}

/** Runs `count` cases from `seed`; each import runs in slices, and memory is sampled at each pause. */
export async function runFuzz(model: RecognizerModel, count: number, seed: number, corpus = buildCorpus()): Promise<FuzzReport> {
  const r = rng(seed);
  const kinds = Object.fromEntries(
    FUZZ_KINDS.map((k) => [k, { tried: 0, refused: 0, crashes: 0, maxMs: 0, maxCpuMs: 0, totalMs: 0 }]),
  ) as Record<FuzzKind, KindFigures>;
  const report: FuzzReport = { seed, tried: 0, refused: 0, crashes: 0, maxMs: 0, maxCpuMs: 0, maxMemoryMiB: 0, kinds, crashNotes: [] };
  const sample = () => {
    report.maxMemoryMiB = Math.max(report.maxMemoryMiB, memoryMiB());
    return Promise.resolve();
  };
  for (let i = 0; i < count; i++) {
    const c = fuzzCase(r, corpus);
    const k = kinds[c.kind];
    const start = performance.now();
    const cpu = process.cpuUsage();
    try {
      const pages = await importNote(c.bytes, model, { sliceMs: 5, pause: sample });
      if (!Array.isArray(pages) || pages.some((p) => typeof p.text !== 'string')) throw new TypeError('bad result');
    } catch (e) {
      if (e instanceof NoteError) {
        report.refused++;
        k.refused++;
      } else {
        report.crashes++;
        k.crashes++;
        if (report.crashNotes.length < 10) report.crashNotes.push(`case ${i} ${c.kind}: ${String(e)}`);
      }
    }
    const ms = performance.now() - start;
    const used = process.cpuUsage(cpu);
    const cpuMs = (used.user + used.system) / 1000;
    await sample();
    report.tried++;
    k.tried++;
    report.maxMs = Math.max(report.maxMs, ms);
    k.maxMs = Math.max(k.maxMs, ms);
    report.maxCpuMs = Math.max(report.maxCpuMs, cpuMs);
    k.maxCpuMs = Math.max(k.maxCpuMs, cpuMs);
    k.totalMs += ms;
  }
  return report;
}
