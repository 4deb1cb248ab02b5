// Reading a ZIP archive: the central directory in archive order, and the bytes of chosen entries,
// stored or raw-deflated. Nothing is trusted: every offset and size is checked against the file, and
// an entry is inflated only up to the size its directory record declares.
import { Inflate } from 'fflate';
import type { Work } from '../work';

/** Why an archive could not be read. One message is shown for all of them; tests tell them apart. */
export type NoteFault =
  | 'not-zip'
  | 'truncated'
  | 'method'
  | 'encrypted'
  | 'deflate'
  | 'size-mismatch'
  | 'too-large'
  | 'short-entry'
  | 'too-many-points'
  | 'too-many-strokes';

export class NoteError extends Error {
  constructor(readonly fault: NoteFault) {
    super(`note archive: ${fault}`);
    this.name = 'NoteError';
  }
}

export interface ZipEntry {
  name: string;
  /** 0 stored, 8 deflated; anything else cannot be read. */
  method: number;
  flags: number;
  compressedSize: number;
  size: number;
  /** Where the entry's local header starts. */
  headerOffset: number;
}

const EOCD = 0x06054b50;
const EOCD64 = 0x06064b50;
const EOCD64_LOCATOR = 0x07064b50;
const CENTRAL = 0x02014b50;
const LOCAL = 0x04034b50;
const U32_MAX = 0xffffffff;
const ZIP64_EXTRA = 0x0001;

function view(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

/** An unsigned 64-bit little-endian field, which must fit a safe integer. */
function u64(dv: DataView, at: number): number {
  const hi = dv.getUint32(at + 4, true);
  if (hi >= 0x200000) throw new NoteError('not-zip');
  return hi * 0x100000000 + dv.getUint32(at, true);
}

/** Text of one character per byte: entry names are only compared with ASCII suffixes. */
export function byteText(bytes: Uint8Array): string {
  let s = '';
  for (let i = 0; i < bytes.length; i += 4096) s += String.fromCharCode(...bytes.subarray(i, i + 4096));
  return s;
}

interface Directory {
  offset: number;
  size: number;
  count: number;
}

function findDirectory(bytes: Uint8Array, dv: DataView): Directory {
  const last = bytes.length - 22;
  if (last < 0) throw new NoteError('not-zip');
  let at = -1;
  // The end record sits at the end, before a comment of at most 65 535 bytes.
  for (let i = last; i >= Math.max(0, last - 0xffff); i--)
    if (dv.getUint32(i, true) === EOCD && i + 22 + dv.getUint16(i + 20, true) <= bytes.length) {
      at = i;
      break;
    }
  if (at < 0) throw new NoteError('not-zip');
  let count = dv.getUint16(at + 10, true);
  let size = dv.getUint32(at + 12, true);
  let offset = dv.getUint32(at + 16, true);
  const locator = at - 20;
  if (locator >= 0 && dv.getUint32(locator, true) === EOCD64_LOCATOR) {
    const at64 = u64(dv, locator + 8);
    if (at64 + 56 > locator || dv.getUint32(at64, true) !== EOCD64) throw new NoteError('not-zip');
    count = u64(dv, at64 + 32);
    size = u64(dv, at64 + 40);
    offset = u64(dv, at64 + 48);
  }
  if (offset + size > bytes.length) throw new NoteError('truncated');
  return { offset, size, count };
}

/** Sizes and offset that do not fit 32 bits are in the record's 64-bit extra field. */
function applyZip64(dv: DataView, extraAt: number, extraEnd: number, e: ZipEntry): void {
  for (let at = extraAt; at + 4 <= extraEnd;) {
    const id = dv.getUint16(at, true);
    const len = dv.getUint16(at + 2, true);
    const end = at + 4 + len;
    if (end > extraEnd) break;
    if (id === ZIP64_EXTRA) {
      let p = at + 4;
      const take = (): number => {
        if (p + 8 > end) throw new NoteError('not-zip');
        const v = u64(dv, p);
        p += 8;
        return v;
      };
      if (e.size === U32_MAX) e.size = take();
      if (e.compressedSize === U32_MAX) e.compressedSize = take();
      if (e.headerOffset === U32_MAX) e.headerOffset = take();
      return;
    }
    at = end;
  }
}

/** Every entry of the central directory, in its order; entries with equal names are all kept. */
export function listEntries(bytes: Uint8Array): ZipEntry[] {
  const dv = view(bytes);
  const dir = findDirectory(bytes, dv);
  const entries: ZipEntry[] = [];
  const end = dir.offset + dir.size;
  let at = dir.offset;
  // Each record takes at least 46 bytes, so the count cannot run past the directory's size.
  for (let k = 0; k < dir.count; k++) {
    if (at + 46 > end || dv.getUint32(at, true) !== CENTRAL) throw new NoteError('not-zip');
    const nameLen = dv.getUint16(at + 28, true);
    const extraLen = dv.getUint16(at + 30, true);
    const commentLen = dv.getUint16(at + 32, true);
    const next = at + 46 + nameLen + extraLen + commentLen;
    if (next > end) throw new NoteError('not-zip');
    const entry: ZipEntry = {
      name: byteText(bytes.subarray(at + 46, at + 46 + nameLen)),
      method: dv.getUint16(at + 10, true),
      flags: dv.getUint16(at + 8, true),
      compressedSize: dv.getUint32(at + 20, true),
      size: dv.getUint32(at + 24, true),
      headerOffset: dv.getUint32(at + 42, true),
    };
    applyZip64(dv, at + 46 + nameLen, at + 46 + nameLen + extraLen, entry);
    entries.push(entry);
    at = next;
  }
  return entries;
}

/** Compressed input is fed to the inflater in pieces this large, so one piece can never expand past
 *  about a thousand times its size before the output is checked. */
const INFLATE_PIECE = 4096;

/**
 * The bytes of one entry. Its data must lie inside the file, and a deflated entry must inflate to
 * exactly the size its directory record declares: inflating stops as soon as it would pass that.
 * Pauses after each piece of input.
 */
export function* entryBytes(bytes: Uint8Array, entry: ZipEntry): Work<Uint8Array> {
  const dv = view(bytes);
  const h = entry.headerOffset;
  if (h + 30 > bytes.length) throw new NoteError('truncated');
  if (dv.getUint32(h, true) !== LOCAL) throw new NoteError('not-zip');
  if (entry.flags & 1) throw new NoteError('encrypted');
  const start = h + 30 + dv.getUint16(h + 26, true) + dv.getUint16(h + 28, true);
  const end = start + entry.compressedSize;
  if (end > bytes.length) throw new NoteError('truncated');
  const data = bytes.subarray(start, end);
  if (entry.method === 0) {
    if (entry.compressedSize !== entry.size) throw new NoteError('size-mismatch');
    return data;
  }
  if (entry.method !== 8) throw new NoteError('method');
  const out = new Uint8Array(entry.size);
  let filled = 0;
  const inflater = new Inflate((chunk) => {
    if (filled + chunk.length > out.length) throw new NoteError('size-mismatch');
    out.set(chunk, filled);
    filled += chunk.length;
  });
  for (let at = 0; ; at += INFLATE_PIECE) {
    const last = at + INFLATE_PIECE >= data.length;
    try {
      inflater.push(data.subarray(at, at + INFLATE_PIECE), last);
    } catch (e) {
      throw e instanceof NoteError ? e : new NoteError('deflate');
    }
    if (last) break;
    yield;
  }
  if (filled !== out.length) throw new NoteError('size-mismatch');
  return out;
}
