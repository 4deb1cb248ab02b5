/**
 * Desk preferences: how the desktop workspace is laid out. One record under `velmora.desk`, read when
 * the shell starts being shown and written whole at every change.
 */
import { Emitter } from '../app/emitter';
import { KEYS, pageStorage, readStored, writeStored, type KeyValue } from '../app/storage';

export type DeskView = 'glyph' | 'both' | 'latin';
export type DeskPanel = 'palette' | 'inspect';
export type DeskInput = 'latin' | 'basa';

export interface DeskPrefs {
  view: DeskView;
  panel: DeskPanel;
  /** Glyph size of the editor page and the reader, px. */
  zoom: number;
  /** Document sidebar expanded. */
  rail: boolean;
  /** The Latin source takes the taller size. */
  tall: boolean;
  /** The on-screen board is shown. */
  board: boolean;
  /** The side panel is open. */
  side: boolean;
  /** Dragged width of the side panel, px; null for the automatic width. */
  sideWidth: number | null;
  input: DeskInput;
}

export const DEFAULT_PREFS: Readonly<DeskPrefs> = Object.freeze({
  view: 'both',
  panel: 'palette',
  zoom: 32,
  rail: true,
  tall: false,
  board: true,
  side: true,
  sideWidth: null,
  input: 'latin',
});

export const ZOOM_MIN = 16;
export const ZOOM_MAX = 56;
export const ZOOM_STEP = 4;

/** A partial record, or a function of the current record giving one. */
export type PrefsUpdate = Partial<DeskPrefs> | ((cur: DeskPrefs) => Partial<DeskPrefs>);
export type SetPrefs = (update: PrefsUpdate) => void;

const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
const oneOf =
  <T extends string>(...values: T[]) =>
  (v: unknown): v is T =>
    typeof v === 'string' && (values as string[]).includes(v);
const isBoolean = (v: unknown): v is boolean => typeof v === 'boolean';

/** What a stored value must be for each field to be taken. */
const FIELD_CHECKS: { [K in keyof DeskPrefs]: (v: unknown) => boolean } = {
  view: oneOf('glyph', 'both', 'latin'),
  panel: oneOf('palette', 'inspect'),
  zoom: isFiniteNumber,
  rail: isBoolean,
  tall: isBoolean,
  board: isBoolean,
  side: isBoolean,
  sideWidth: (v) => v === null || isFiniteNumber(v),
  input: oneOf('latin', 'basa'),
};

const FIELDS = Object.keys(FIELD_CHECKS) as (keyof DeskPrefs)[];

/**
 * The record a stored value gives: the defaults, overlaid by every stored field of the right type.
 * Fields this version does not know stay in the record, so they are written back unchanged. A stored
 * value that is not an object counts as an empty record. Numbers out of range are kept as stored; the
 * next update brings them into range.
 */
export function prefsFrom(raw: unknown): DeskPrefs {
  const rec =
    raw !== null && typeof raw === 'object' && !Array.isArray(raw) ? (raw as Record<string, unknown>) : {};
  const out: Record<string, unknown> = { ...rec, ...DEFAULT_PREFS };
  for (const f of FIELDS) if (Object.hasOwn(rec, f) && FIELD_CHECKS[f](rec[f])) out[f] = rec[f];
  return out as unknown as DeskPrefs;
}

export function clampZoom(zoom: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, Math.round(zoom)));
}

/**
 * The current record with `partial` merged over it and the zoom brought into range. Fields of the
 * wrong type in `partial` are ignored, so a bad caller cannot store a broken record.
 */
export function mergePrefs(cur: DeskPrefs, partial: Partial<DeskPrefs>): DeskPrefs {
  const out: Record<string, unknown> = { ...cur };
  for (const f of FIELDS) {
    if (Object.hasOwn(partial, f) && FIELD_CHECKS[f](partial[f])) out[f] = partial[f];
  }
  const next = out as unknown as DeskPrefs;
  next.zoom = clampZoom(isFiniteNumber(next.zoom) ? next.zoom : DEFAULT_PREFS.zoom);
  if (next.sideWidth !== null) next.sideWidth = Math.round(next.sideWidth);
  return next;
}

/**
 * The desk preferences at run time: the record, its update operation and a subscribe. Updates apply
 * at once to the held record, so two updates made in one handler both take effect (the second sees
 * the first).
 */
export class DeskPrefsStore extends Emitter {
  private rec: DeskPrefs;

  constructor(private readonly kv: KeyValue | null = pageStorage()) {
    super();
    this.rec = prefsFrom(readStored(KEYS.desk, {}, kv));
  }

  get prefs(): DeskPrefs {
    return this.rec;
  }

  /** Merges the update, stores the whole record (a failed write is ignored) and tells the listeners. */
  readonly update: SetPrefs = (u) => {
    const partial = typeof u === 'function' ? u(this.rec) : u;
    this.rec = mergePrefs(this.rec, partial);
    writeStored(KEYS.desk, this.rec, this.kv);
    this.emit();
  };
}
