import { Emitter } from './emitter';
import { KEYS, pageStorage, readStored, writeStored, type KeyValue } from './storage';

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

/** "d" + `ms`, or the next free number after it when that id is taken. */
export function freshId(ms: number, taken: ReadonlySet<string>): string {
  let n = Math.floor(ms);
  while (taken.has(`d${n}`)) n += 1;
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
 * or empty; a time that is not a number becomes `now`).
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
    const up = typeof rec.up === 'number' && Number.isFinite(rec.up) ? Math.round(rec.up) : now;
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

/** Reads, repairs and migrates the stored list; the samples when it is missing or unreadable. */
export function loadDocs(kv: KeyValue | null, now: number): Document[] {
  const docs = repairDocs(readStored(KEYS.docs, null, kv), now) ?? sampleDocs(now);
  return docs.map(migrateDoc);
}

/** Number of words of a document text: white-space separated runs, 0 for blank text. */
export function wordCount(latin: string | undefined): number {
  const t = (latin ?? '').trim();
  return t === '' ? 0 : t.split(/\s+/).length;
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

/** The document list, the current document and the save indicator. */
export class DocStore extends Emitter {
  docs: Document[];
  curId: string | null;
  saving = false;
  /** True while the latest write of the list did not reach the storage. */
  writeFailed = false;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly kv: KeyValue | null = pageStorage()) {
    super();
    this.docs = loadDocs(kv, Date.now());
    this.curId = this.docs[0]?.id ?? null;
    // Persist the samples and the migrations once.
    this.store();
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

  /** Stops the indicator timer (the page is going away, or a test is done). */
  dispose(): void {
    clearTimeout(this.timer);
  }

  private store(): void {
    this.writeFailed = !writeStored(KEYS.docs, this.docs, this.kv);
  }
}
