/**
 * The document sidebar's list: one entry per document that passes the search, with its glyph preview,
 * chip and meta line. What is derived from a document's text is cached per document id and text, so a
 * keystroke in one document never converts the others again.
 */
import type { Document } from '../app/docStore';
import { BlockCache, type BlockLayout } from '../write/blocks';
import { layoutCounts } from './counts';

/** Longest preview, in UTF-16 code units. */
export const PREVIEW_UNITS = 40;
const EMPTY_PREVIEW = '—';
const EMPTY_CHIP = '·';

/** What the sidebar shows of one document's text. */
export interface DocFacts {
  preview: string;
  chip: string;
  zita: number;
}

export interface SidebarEntry {
  doc: Document;
  current: boolean;
  preview: string;
  chip: string;
  meta: string;
}

/** The first `units` code units of `s`, one fewer when the cut would split a surrogate pair. */
export function cutAtCodePoint(s: string, units: number): string {
  if (s.length <= units) return s;
  const last = s.charCodeAt(units - 1);
  return s.slice(0, last >= 0xd800 && last <= 0xdbff ? units - 1 : units);
}

/** The first code point of `s` with white space trimmed; `fallback` when nothing is left. */
export function firstCodePoint(s: string, fallback: string): string {
  const t = s.trimStart();
  const cp = t.codePointAt(0);
  return cp === undefined ? fallback : String.fromCodePoint(cp);
}

/**
 * The preview, chip and zita count of a laid-out text: glyphs joined, each line break as a space, cut
 * to 40 code units. Only the first blocks are read for the glyphs; the count is the blocks' sum.
 */
export function factsOfLayout(layout: BlockLayout): DocFacts {
  let glyphs = '';
  for (const b of layout.blocks) {
    for (const t of b.tokens) {
      glyphs += t.kind === 'nl' ? ' ' : t.g;
      if (glyphs.length > PREVIEW_UNITS) break;
    }
    if (glyphs.length > PREVIEW_UNITS) break;
  }
  const preview = cutAtCodePoint(glyphs, PREVIEW_UNITS);
  return {
    preview: preview === '' ? EMPTY_PREVIEW : preview,
    chip: firstCodePoint(glyphs, EMPTY_CHIP),
    zita: layoutCounts(layout).zita,
  };
}

/** The facts of a text laid out afresh. */
export function docFacts(latin: string): DocFacts {
  return factsOfLayout(new BlockCache().layout(latin));
}

/** Whether a document passes the search text (trimmed, lower-cased; empty lets everything pass). */
export function searchKey(search: string): string {
  return search.trim().toLowerCase();
}

type Compute = (latin: string, blocks: BlockCache) => DocFacts;

/**
 * The facts of each document, kept per id as long as its text is unchanged. The document being edited
 * keeps its block layout, so that typing in it converts only the touched block again.
 */
export class FactsCache {
  private readonly byId = new Map<string, { latin: string; facts: DocFacts }>();
  private readonly hayById = new Map<string, { title: string; latin: string; hay: string }>();
  private liveId: string | null = null;
  private live = new BlockCache();

  constructor(private readonly compute: Compute = (latin, blocks) => factsOfLayout(blocks.layout(latin))) {}

  /**
   * `edited` marks the document being edited (the current one): its layout is kept. `layout`, when it
   * is the layout of the document's text, is used as it is (the editor has laid the text out already).
   */
  facts(doc: Document, edited = false, layout?: BlockLayout): DocFacts {
    const hit = this.byId.get(doc.id);
    if (hit && hit.latin === doc.latin) return hit.facts;
    if (layout && layout.text === doc.latin) {
      const facts = factsOfLayout(layout);
      this.byId.set(doc.id, { latin: doc.latin, facts });
      return facts;
    }
    let blocks: BlockCache;
    if (edited || hit) {
      // A document being edited: keep its layout from one keystroke to the next.
      if (this.liveId !== doc.id) {
        this.liveId = doc.id;
        this.live = new BlockCache();
      }
      blocks = this.live;
    } else blocks = new BlockCache();
    const facts = this.compute(doc.latin, blocks);
    this.byId.set(doc.id, { latin: doc.latin, facts });
    return facts;
  }

  /** Title, a space and the text, lower-cased: what a search looks in. */
  hay(doc: Document): string {
    const hit = this.hayById.get(doc.id);
    if (hit && hit.latin === doc.latin && hit.title === doc.title) return hit.hay;
    const hay = `${doc.title} ${doc.latin}`.toLowerCase();
    this.hayById.set(doc.id, { title: doc.title, latin: doc.latin, hay });
    return hay;
  }

  /** Forgets documents that are no longer listed. */
  keepOnly(docs: readonly Document[]): void {
    if (this.byId.size <= docs.length && this.hayById.size <= docs.length) return;
    const ids = new Set(docs.map((d) => d.id));
    for (const id of this.byId.keys()) if (!ids.has(id)) this.byId.delete(id);
    for (const id of this.hayById.keys()) if (!ids.has(id)) this.hayById.delete(id);
  }
}

const formats = new Map<string, Intl.DateTimeFormat>();

/** The short date form of `lang`, or of the page's default locale when `lang` is not a valid locale. */
function dateFormat(lang: string): Intl.DateTimeFormat {
  let f = formats.get(lang);
  if (!f) {
    try {
      f = new Intl.DateTimeFormat(lang, { dateStyle: 'short' });
    } catch {
      f = new Intl.DateTimeFormat(undefined, { dateStyle: 'short' });
    }
    formats.set(lang, f);
  }
  return f;
}

/** The short date of `up` in the locale `lang`; "—" when it cannot be formatted. */
export function shortDate(up: number, lang: string): string {
  try {
    return dateFormat(lang).format(up);
  } catch {
    return EMPTY_PREVIEW;
  }
}

/** The entries of the sidebar, in the store's order; `curLayout` is the current document's layout, if at hand. */
export function sidebarEntries(
  docs: readonly Document[],
  curId: string,
  search: string,
  lang: string,
  cache: FactsCache,
  curLayout?: BlockLayout,
): SidebarEntry[] {
  cache.keepOnly(docs);
  const q = searchKey(search);
  const out: SidebarEntry[] = [];
  for (const doc of docs) {
    if (q !== '' && !cache.hay(doc).includes(q)) continue;
    const f = doc.id === curId ? cache.facts(doc, true, curLayout) : cache.facts(doc);
    out.push({
      doc,
      current: doc.id === curId,
      preview: f.preview,
      chip: f.chip,
      meta: `${f.zita} zita · ${shortDate(doc.up, lang)}`,
    });
  }
  return out;
}
