/**
 * Word suggestions: how often each word of three or more letters occurs over every stored document,
 * and the words that complete a prefix. Counts are kept per document id and text; the document being
 * edited is counted by blocks, so a keystroke recounts only the block it touched.
 */
import type { Document } from '../app/docStore';
import { blockEnds, type BlockLayout } from '../write/blocks';
import { codePoints } from './editing';

const WORD = /\p{L}+(?:['\u2019]\p{L}+)*/gu;
export const MIN_WORD_POINTS = 3;
export const MIN_PREFIX_POINTS = 2;
export const MAX_SUGGESTIONS = 4;

type Counts = Map<string, number>;

/** Adds `sign` × the count of each word of `text` (lower-cased) to `into`. */
export function addWords(text: string, into: Counts, sign = 1): Counts {
  for (const m of text.toLowerCase().matchAll(WORD)) {
    const w = m[0];
    if (w.length < MIN_WORD_POINTS || codePoints(w) < MIN_WORD_POINTS) continue;
    const n = (into.get(w) ?? 0) + sign;
    if (n === 0) into.delete(w);
    else into.set(w, n);
  }
  return into;
}

function blocksOf(text: string): string[] {
  const out: string[] = [];
  let from = 0;
  for (const end of blockEnds(text)) {
    out.push(text.slice(from, end));
    from = end;
  }
  return out;
}

/** The running counts of one text, updated by the blocks that changed. */
class EditedCounts {
  text = '';
  private blocks: readonly string[] = [];
  readonly totals: Counts = new Map();

  /** `text` as it is now, or the layout it has been cut into already. */
  update(text: string | BlockLayout): void {
    const whole = typeof text === 'string' ? text : text.text;
    if (whole === this.text) return;
    const next = typeof text === 'string' ? blocksOf(text) : text.blocks.map((b) => b.text);
    const old = this.blocks;
    let head = 0;
    while (head < next.length && head < old.length && next[head] === old[head]) head++;
    let tail = 0;
    while (
      tail < next.length - head &&
      tail < old.length - head &&
      next[next.length - 1 - tail] === old[old.length - 1 - tail]
    )
      tail++;
    for (let i = head; i < old.length - tail; i++) addWords(old[i]!, this.totals, -1);
    for (let i = head; i < next.length - tail; i++) addWords(next[i]!, this.totals, 1);
    this.blocks = next;
    this.text = whole;
  }
}

/**
 * Word counts over a document list and the suggestions for a prefix. The document being edited (the
 * current one) is counted incrementally; the others once per text, merged once per change among them.
 */
export class WordIndex {
  private readonly perDoc = new Map<string, { latin: string; counts: Counts }>();
  private others: Counts = new Map();
  private othersIds: string[] = [];
  private editedId: string | null = null;
  private edited = new EditedCounts();

  /**
   * Brings the counts up to date with `docs`, `curId` being the document being edited; `curText`,
   * when given, is its text as typed (it may be ahead of the stored list), or that text's layout.
   */
  sync(docs: readonly Document[], curId: string, curText?: string | BlockLayout): void {
    if (curId !== this.editedId) {
      this.editedId = curId;
      this.edited = new EditedCounts();
      this.othersIds = [];
    }
    const cur = docs.find((d) => d.id === curId);
    this.edited.update(curText ?? cur?.latin ?? '');
    let changed = false;
    const ids: string[] = [];
    for (const d of docs) {
      if (d.id === curId) continue;
      ids.push(d.id);
      const hit = this.perDoc.get(d.id);
      if (hit && hit.latin === d.latin) continue;
      this.perDoc.set(d.id, { latin: d.latin, counts: addWords(d.latin, new Map()) });
      changed = true;
    }
    if (!changed && ids.length === this.othersIds.length && ids.every((id, i) => id === this.othersIds[i]))
      return;
    const listed = new Set(ids);
    for (const id of this.perDoc.keys()) if (!listed.has(id)) this.perDoc.delete(id);
    this.othersIds = ids;
    const merged: Counts = new Map();
    for (const id of ids)
      for (const [w, n] of this.perDoc.get(id)!.counts) merged.set(w, (merged.get(w) ?? 0) + n);
    this.others = merged;
  }

  /** How often `word` (lower case) occurs over all documents. */
  count(word: string): number {
    return (this.others.get(word) ?? 0) + (this.edited.totals.get(word) ?? 0);
  }

  /**
   * Up to four counted words that start with the lower-cased prefix and differ from it: most frequent
   * first, then shortest, then in locale order. None for a prefix of fewer than two code points.
   */
  suggest(prefix: string): string[] {
    if (codePoints(prefix) < MIN_PREFIX_POINTS) return [];
    const q = prefix.toLowerCase();
    const found = new Map<string, number>();
    for (const source of [this.others, this.edited.totals]) {
      for (const [w, n] of source) {
        if (w.length > q.length && w.startsWith(q)) found.set(w, (found.get(w) ?? 0) + n);
      }
    }
    return [...found]
      .sort((a, b) => b[1] - a[1] || a[0].length - b[0].length || a[0].localeCompare(b[0]))
      .slice(0, MAX_SUGGESTIONS)
      .map(([w]) => w);
  }
}
