import { Emitter } from './emitter';
import { PendingWrites, type PageWindow } from './pendingWrites';
import { KEYS, pageStorage, parseStored, readText, writeText, type KeyValue } from './storage';

/** One stored document: Latin text only; glyphs are always derived from `latin`. */
export interface Document {
  id: string;
  title: string;
  latin: string;
  up: number;
}

/** How long the "Saving…" indicator stays on after the last change. */
export const SAVING_MS = 700;

const HOUR = 3_600_000;

/** The two documents of a first start, dated relative to `now`. */
export function sampleDocs(now: number): Document[] {
  return [
    { id: 'd1', title: 'Umuntu ngumuntu ngabantu', latin: 'Umuntu ngumuntu ngabantu.', up: now - 2 * HOUR },
    { id: 'd2', title: 'Letter to Mama Quarnel', latin: 'Mbote mama, nsango nini?', up: now - 25 * HOUR },
  ];
}

const OLD_D1_TEXT = 'Nkala mzuri, nyota moja.\nKongo na Lingala.';

/** Brings one document of an older version up to date (the first rule that applies). */
export function migrateDoc(doc: Document): Document {
  if (doc.id === 'd1' && (doc.latin.trim() === '' || doc.latin === OLD_D1_TEXT)) {
    return { ...doc, title: 'Umuntu ngumuntu ngabantu', latin: 'Umuntu ngumuntu ngabantu.' };
  }
  if (doc.title === 'Letter to Mama Pellisk') return { ...doc, title: 'Letter to Mama Quarnel' };
  if (doc.title === 'Nkunga wa Kongo') return { ...doc, title: 'Umuntu ngumuntu ngabantu' };
  return doc;
}

/** The largest distance from the epoch, in milliseconds, that a `Date` can hold. */
export const MAX_DATE_MS = 8.64e15;

/** A time a `Date` can hold, in whole milliseconds, or null. */
function storedTime(v: unknown): number | null {
  return typeof v === 'number' && Number.isFinite(v) && Math.abs(v) <= MAX_DATE_MS ? Math.round(v) : null;
}

/**
 * "d" + `ms`, or the next free number after it when that id is taken. A time no `Date` can hold starts
 * at 0. The search looks at no more than `taken.size` + 1 numbers, and one of those is always free.
 */
export function freshId(ms: number, taken: ReadonlySet<string>): string {
  const start = storedTime(ms) ?? 0;
  let n = start;
  while (taken.has(`d${n}`) && n < start + taken.size) n += 1;
  return `d${n}`;
}

function textField(v: unknown): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  return '';
}

/**
 * Turns a stored `velmora.docs` value into a document list. A value that is not a list gives null
 * (treated like a missing entry). Within a list nothing is dropped: every element is repaired field by
 * field (a missing, empty or repeated id gets a fresh one; texts that are not strings become strings
 * or empty; a time that is not a number, or one no `Date` can hold, becomes `now`).
 */
export function repairDocs(raw: unknown, now: number): Document[] | null {
  if (!Array.isArray(raw)) return null;
  const taken = new Set<string>();
  const pending: { doc: Document; needsId: boolean }[] = [];
  for (const item of raw as unknown[]) {
    const rec =
      item !== null && typeof item === 'object' && !Array.isArray(item)
        ? (item as Record<string, unknown>)
        : {};
    const up = storedTime(rec.up) ?? now;
    const id = typeof rec.id === 'string' && rec.id !== '' && !taken.has(rec.id) ? rec.id : '';
    if (id) taken.add(id);
    pending.push({ doc: { id, title: textField(rec.title), latin: textField(rec.latin), up }, needsId: !id });
  }
  return pending.map(({ doc, needsId }) => {
    if (!needsId) return doc;
    const id = freshId(doc.up, taken);
    taken.add(id);
    return { ...doc, id };
  });
}

/** The stored document list as read at start. */
export interface LoadedDocs {
  /** Repaired and migrated; the samples when nothing readable is stored. */
  docs: Document[];
  /** The list as it is stored (repaired, not migrated); empty when none is. */
  stored: Document[];
  /** The stored text, or null when there is none. */
  text: string | null;
  /** True when text is stored that is not a document list: it must be kept before anything replaces it. */
  unreadable: boolean;
}

/** Reads, repairs and migrates the stored list; the samples when it is missing or unreadable. */
export function loadDocs(kv: KeyValue | null, now: number): LoadedDocs {
  const text = readText(KEYS.docs, kv);
  const parsed = parseStored(text, undefined);
  const stored = repairDocs(parsed, now);
  // A stored JSON null holds nothing worth keeping; neither does blank text.
  const unreadable = stored === null && text !== null && text.trim() !== '' && parsed !== null;
  return { docs: (stored ?? sampleDocs(now)).map(migrateDoc), stored: stored ?? [], text, unreadable };
}

/** The creation time an id carries ("d" + milliseconds); -Infinity for ids of another form. */
function createdAt(d: Document): number {
  return /^d-?\d+$/.test(d.id) ? Number(d.id.slice(1)) : -Infinity;
}

const sameDoc = (a: Document, b: Document): boolean =>
  a.up === b.up && a.title === b.title && a.latin === b.latin;

/**
 * Joins the list of this page (`ours`) with the one another page stored (`theirs`); `base` is the
 * stored list both started from. A document in both lists: the later `up` wins (this page's on a
 * tie). A document in one list only: kept when it is new since `base`; when it was in `base`, the
 * other page deleted it, and it goes unless this side changed it since. The order stays creation
 * order, newest first: this page's order, with the other page's new documents let in before the
 * first document they precede there (two new ones by their creation times).
 */
export function mergeDocs(
  base: readonly Document[],
  ours: readonly Document[],
  theirs: readonly Document[],
): Document[] {
  const baseById = new Map(base.map((d) => [d.id, d]));
  const oursById = new Map(ours.map((d) => [d.id, d]));
  const theirsById = new Map(theirs.map((d) => [d.id, d]));
  const out: Document[] = [];
  const done = new Set<string>();
  const emit = (id: string) => {
    done.add(id);
    const o = oursById.get(id);
    const t = theirsById.get(id);
    if (o && t) {
      out.push(t.up > o.up ? t : o);
      return;
    }
    const d = (o ?? t)!;
    const b = baseById.get(id);
    if (!b || !sameDoc(b, d)) out.push(d);
  };
  let i = 0;
  let j = 0;
  while (i < ours.length || j < theirs.length) {
    const o = ours[i];
    const t = theirs[j];
    if (o && done.has(o.id)) {
      i += 1;
    } else if (t && done.has(t.id)) {
      j += 1;
    } else if (t && !oursById.has(t.id) && (!o || theirsById.has(o.id) || createdAt(t) > createdAt(o))) {
      emit(t.id);
      j += 1;
    } else if (o) {
      emit(o.id);
      i += 1;
    } else {
      j += 1;
    }
  }
  return out;
}

/**
 * The JSON text of each document as last written, by object. The list is written whole at every change,
 * and a change replaces the document it changes (documents are never changed in place), so each
 * document is made into JSON once however often the list is written: one key in a long document among
 * many long ones makes the JSON of one document, not of the whole list.
 */
const docJson = new WeakMap<Document, string>();

/**
 * The same text as `JSON.stringify(docs)`, made from the documents' JSON texts. It is joined into one
 * flat string: the list is compared with the stored text before the next write, and a string built by
 * `+` would be copied into one at every comparison.
 */
export function listJson(docs: readonly Document[]): string {
  const parts: string[] = ['['];
  for (let i = 0; i < docs.length; i++) {
    const d = docs[i]!;
    let json = docJson.get(d);
    if (json === undefined) {
      json = JSON.stringify(d);
      docJson.set(d, json);
    }
    if (i > 0) parts.push(',');
    parts.push(json);
  }
  parts.push(']');
  return parts.join('');
}

/** Number of words of a document text: white-space separated runs, 0 for blank text. */
export function wordCount(latin: string | undefined): number {
  // Counted in one pass, without making the words: documents can be millions of characters long.
  const t = latin ?? '';
  let n = 0;
  let inWord = false;
  for (let i = 0; i < t.length; i++) {
    const c = t.charCodeAt(i);
    const white = c === 32 || (c >= 9 && c <= 13) || (c > 127 && isWhiteUnit(c));
    if (!white && !inWord) n += 1;
    inWord = !white;
  }
  return n;
}

const WHITE = /\s/;
/** White space beyond ASCII, as JavaScript's \s knows it. */
function isWhiteUnit(c: number): boolean {
  return WHITE.test(String.fromCharCode(c));
}

/** Short age of a change: "now", minutes "m", hours "h" or days "d"; the same in every language. */
export function relativeAge(up: number, now: number): string {
  const m = Math.round((now - up) / 60_000);
  if (m < 1) return 'now';
  if (m < 60) return `${m}m`;
  if (m < 1440) return `${Math.round(m / 60)}h`;
  return `${Math.round(m / 1440)}d`;
}

const EMPTY_DOC: Document = { id: '', title: '', latin: '', up: 0 };

/** What the screens show as the save state of the documents. */
export type SaveStatus = 'saving' | 'saved' | 'failed';

/**
 * The document list, the current document and the save indicator. The list is written whole at each
 * change; a write that fails is tried again (see `PendingWrites`). Other pages of the app (another
 * tab) write the same entry: their changes are taken in when their `storage` event arrives and again
 * just before each write, so neither page overwrites what the other stored.
 */
export class DocStore extends Emitter {
  docs: Document[];
  curId: string | null;
  saving = false;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly writes: PendingWrites;
  /** The list as last read from or written to the storage, and its text: what both pages started from. */
  private base: Document[];
  private baseText: string | null;
  /** Stored text that is not a document list and has not been copied to the backup key yet. */
  private unreadable: string | null;
  private readonly off: (() => void)[] = [];

  constructor(
    private readonly kv: KeyValue | null = pageStorage(),
    win: PageWindow | null = null,
  ) {
    super();
    const loaded = loadDocs(kv, Date.now());
    this.docs = loaded.docs;
    this.base = loaded.stored;
    this.baseText = loaded.text;
    this.unreadable = loaded.unreadable ? loaded.text : null;
    this.curId = this.docs[0]?.id ?? null;
    this.writes = new PendingWrites(kv, win, () => this.emit());
    if (win) {
      const onStorage = (e: Event) => {
        const key = (e as StorageEvent).key;
        if (key === KEYS.docs && this.takeInStored()) this.emit();
      };
      win.addEventListener('storage', onStorage);
      this.off.push(() => win.removeEventListener('storage', onStorage));
    }
    // Persist the samples, the repairs and the migrations once; a list stored as it is needs no write
    // (a long one costs as much to write as everything else at start).
    if (this.unreadable !== null || loaded.text === null || listJson(this.docs) !== loaded.text) this.store();
  }

  /** True while the latest list has not reached the storage (it is being retried). */
  get writeFailed(): boolean {
    return this.writes.failed;
  }

  /** "failed" wins over the indicator: a lost change is never reported as saved. */
  get saveStatus(): SaveStatus {
    if (this.writeFailed) return 'failed';
    return this.saving ? 'saving' : 'saved';
  }

  cur(): Document {
    return this.docs.find((d) => d.id === this.curId) ?? this.docs[0] ?? EMPTY_DOC;
  }

  setCurId(id: string | null): void {
    this.curId = id;
    this.emit();
  }

  createDoc(): string {
    return this.createDocWithContent('', '');
  }

  createDocWithContent(title: string, latin: string): string {
    const now = Date.now();
    const id = freshId(now, new Set(this.docs.map((d) => d.id)));
    this.docs = [{ id, title, latin, up: now }, ...this.docs];
    this.curId = id;
    this.store();
    this.emit();
    return id;
  }

  deleteDoc(id: string): void {
    this.docs = this.docs.filter((d) => d.id !== id);
    if (this.curId === id) this.curId = this.docs[0]?.id ?? null;
    this.store();
    this.emit();
  }

  touch(patch: Partial<Pick<Document, 'title' | 'latin'>>): void {
    const now = Date.now();
    this.docs = this.docs.map((d) =>
      d.id === this.curId
        ? {
            ...d,
            ...(patch.title !== undefined ? { title: patch.title } : {}),
            ...(patch.latin !== undefined ? { latin: patch.latin } : {}),
            up: now,
          }
        : d,
    );
    this.store();
    this.saving = true;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.saving = false;
      this.emit();
    }, SAVING_MS);
    this.emit();
  }

  /**
   * An edit of the shown document's text, as the Write screens make it. The shown document is `cur()`;
   * when the list is empty the first edit creates a document that holds the text.
   */
  edit(latin: string): void {
    this.editShown({ latin });
  }

  /** An edit of the shown document's title; like `edit`, the first edit of an empty list creates one. */
  editTitle(title: string): void {
    this.editShown({ title });
  }

  private editShown(patch: { title: string } | { latin: string }): void {
    const shown = this.cur();
    if (shown.id === '') {
      this.createDocWithContent('title' in patch ? patch.title : '', 'latin' in patch ? patch.latin : '');
      return;
    }
    // The screen shows cur(), which falls back to the first document when curId names none.
    this.curId = shown.id;
    this.touch(patch);
  }

  /** Stops the timers and listeners (the page is going away, or a test is done). */
  dispose(): void {
    clearTimeout(this.timer);
    this.writes.dispose();
    for (const f of this.off.splice(0)) f();
  }

  private store(): void {
    this.writes.run(KEYS.docs, () => this.writeList());
  }

  /**
   * Takes in a list another page stored since this one last read or wrote it. True when the list
   * changed. Stored text that is missing or not a list is left alone: the next write replaces it.
   */
  private takeInStored(): boolean {
    const text = readText(KEYS.docs, this.kv);
    if (text === null || text === this.baseText) return false;
    const theirs = repairDocs(parseStored(text, undefined), Date.now());
    if (!theirs) return false;
    const merged = mergeDocs(this.base, this.docs, theirs);
    this.base = theirs;
    this.baseText = text;
    const changed = merged.length !== this.docs.length || merged.some((d, i) => d !== this.docs[i]);
    this.docs = merged;
    if (this.curId !== null && !merged.some((d) => d.id === this.curId)) this.curId = merged[0]?.id ?? null;
    return changed;
  }

  /** Writes the list (after taking in the other pages' changes); true when it reached the storage. */
  private writeList(): boolean {
    if (this.unreadable !== null) {
      // What could not be read is kept under the backup key before anything replaces it.
      if (!writeText(KEYS.docsBackup, this.unreadable, this.kv)) return false;
      this.unreadable = null;
    }
    this.takeInStored();
    const text = listJson(this.docs);
    if (!writeText(KEYS.docs, text, this.kv)) return false;
    this.base = this.docs;
    this.baseText = text;
    return true;
  }
}
