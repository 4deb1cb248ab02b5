// The stroke files inside a Boox `.note` archive. A "#points" entry holds a page identifier, the
// stroke data, and at its end a stroke index: records of 44 bytes, each pointing at one stroke's
// data. Every byte range is clipped to the entry, and the amount read is bounded by the entry's
// length, so no entry can make the reader loop or allocate beyond what the entry itself could hold.
import { NoteError, byteText, entryBytes, listEntries, type ZipEntry } from './zip';
import { runNow, type Work } from '../work';

/** One pen sample as the notebook stores it. */
export interface NotePoint {
  x: number;
  y: number;
  tiltX: number;
  tiltY: number;
  pressure: number;
  timeDelta: number;
}

export interface PointsFile {
  pageUUID: string;
  pointsDocUUID: string;
  /** Strokes in index order, each its points in drawing order. */
  strokes: NotePoint[][];
}

/** Limits on what one archive may make us read. Over any of them the import fails. */
export interface NoteLimits {
  /** The archive file itself, in bytes. */
  fileBytes: number;
  /** One stroke file, inflated. */
  entryBytes: number;
  /** All stroke files together, inflated. */
  totalBytes: number;
  /** All strokes of the archive. */
  strokes: number;
}

export const NOTE_LIMITS: Readonly<NoteLimits> = Object.freeze({
  fileBytes: 64 * 1024 * 1024,
  entryBytes: 16 * 1024 * 1024,
  totalBytes: 32 * 1024 * 1024,
  strokes: 100_000,
});

const POINTS_SUFFIX = '#points';
const PAGE_ID = 4;
const DOC_ID = 40;
const ID_LENGTH = 36;
const RECORD = 44;
const POINT = 16;
const LEAD = 4;
/** Pause for the caller after this many points read. */
const POINTS_PER_PAUSE = 32_768;

export function isPointsEntry(name: string): boolean {
  return name.endsWith(POINTS_SUFFIX);
}

/**
 * Parses one stroke file. Identifiers are clipped to the entry; an index offset past the entry gives
 * no strokes; stroke data is cut at the entry's end (whole points only); points whose coordinates are
 * not finite are left out. Only an entry shorter than its 4-byte index offset fails. Index records
 * may point at the same data many times over: the points read are capped at what the entry's length
 * can hold, and passing that fails the entry; so does an index of more than `maxStrokes` records.
 */
export function* parsePoints(bytes: Uint8Array, maxStrokes = Infinity): Work<PointsFile> {
  const len = bytes.length;
  if (len < LEAD) throw new NoteError('short-entry');
  const dv = new DataView(bytes.buffer, bytes.byteOffset, len);
  const pageUUID = byteText(bytes.subarray(PAGE_ID, Math.min(PAGE_ID + ID_LENGTH, len)));
  const pointsDocUUID = byteText(bytes.subarray(DOC_ID, Math.min(DOC_ID + ID_LENGTH, len)));
  const indexAt = dv.getUint32(len - 4, false);
  const strokes: NotePoint[][] = [];
  if (indexAt > len - 4) return { pageUUID, pointsDocUUID, strokes };
  const records = Math.floor((len - 4 - indexAt) / RECORD);
  if (records > maxStrokes) throw new NoteError('too-many-strokes');
  let budget = Math.floor(len / POINT);
  let sincePause = 0;
  for (let k = 0; k < records; k++) {
    const at = indexAt + RECORD * k;
    const dataAt = dv.getUint32(at + 36, false);
    const dataLen = dv.getUint32(at + 40, false);
    // Both are unsigned 32-bit, so their sum stays exact in a double.
    const from = dataAt + LEAD;
    const to = Math.min(dataAt + dataLen, len);
    const count = to > from ? Math.floor((to - from) / POINT) : 0;
    budget -= count;
    if (budget < 0) throw new NoteError('too-many-points');
    const points: NotePoint[] = [];
    for (let i = 0, p = from; i < count; i++, p += POINT) {
      const x = dv.getFloat32(p, false);
      const y = dv.getFloat32(p + 4, false);
      if (Number.isFinite(x) && Number.isFinite(y))
        points.push({
          x,
          y,
          tiltX: bytes[p + 8]!,
          tiltY: bytes[p + 9]!,
          pressure: dv.getUint16(p + 10, false),
          timeDelta: dv.getUint32(p + 12, false),
        });
      if (++sincePause >= POINTS_PER_PAUSE) {
        sincePause = 0;
        yield;
      }
    }
    strokes.push(points);
  }
  return { pageUUID, pointsDocUUID, strokes };
}

/** One stroke file from one entry's bytes. */
export function parsePointsFile(bytes: Uint8Array): PointsFile {
  return runNow(parsePoints(bytes));
}

/**
 * Every stroke file of an archive, in central-directory order. Only "#points" entries are read; their
 * declared sizes are checked against the limits before anything is inflated.
 */
export function* noteFiles(bytes: Uint8Array, limits: NoteLimits = NOTE_LIMITS): Work<PointsFile[]> {
  if (bytes.length > limits.fileBytes) throw new NoteError('too-large');
  const entries: ZipEntry[] = listEntries(bytes).filter((e) => isPointsEntry(e.name));
  let total = 0;
  for (const e of entries) {
    total += e.size;
    if (e.size > limits.entryBytes || total > limits.totalBytes) throw new NoteError('too-large');
  }
  yield;
  const files: PointsFile[] = [];
  let strokesLeft = limits.strokes;
  for (const e of entries) {
    const file = yield* parsePoints(yield* entryBytes(bytes, e), strokesLeft);
    strokesLeft -= file.strokes.length;
    files.push(file);
    yield;
  }
  return files;
}

/** Every stroke file of an archive's bytes, in central-directory order. */
export function readNoteArchive(bytes: Uint8Array, limits: NoteLimits = NOTE_LIMITS): PointsFile[] {
  return runNow(noteFiles(bytes, limits));
}

/** A document title from a file name: a final ".note" (in any letter case) removed. */
export function noteTitle(fileName: string): string {
  return fileName.replace(/\.note$/i, '');
}

/** The file chooser's filter: ".note" in every letter case, since some choosers match case exactly. */
export const NOTE_ACCEPT = (() => {
  const out: string[] = [];
  for (let mask = 0; mask < 16; mask++)
    out.push('.' + [...'note'].map((c, i) => (mask & (1 << i) ? c.toUpperCase() : c)).join(''));
  return out.join(',');
})();
