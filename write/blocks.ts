/**
 * Long texts drawn by blocks. A text is cut into blocks: paragraphs (each ends with its line break),
 * and long paragraphs further into runs that end in white space. No spelling spans white space and
 * nothing looks back across it, so transliterating each block alone gives exactly the tokens of the
 * whole text, offsets shifted by the block's start. A keystroke then re-transliterates only the block
 * it touched; the other blocks keep their tokens, and their keys, so that their drawn output is reused.
 */
import { transliterate, type GlyphToken } from '../script';
import { commonEnd, commonStart } from '../app/textDiff';

/** One block of a text. `tokens` carry offsets relative to `start`. */
export interface TextBlock {
  /** Stable identity while the block is edited in place; never shared by two blocks of one layout. */
  readonly key: string;
  /** Offset of the block's first code unit in the whole text. */
  readonly start: number;
  readonly text: string;
  readonly tokens: readonly GlyphToken[];
  /** Index of the block's first token in the whole token list. */
  readonly tokenStart: number;
}

/** A text cut into blocks, with their tokens. */
export interface BlockLayout {
  readonly text: string;
  readonly blocks: readonly TextBlock[];
  readonly tokenCount: number;
}

/** A paragraph is only cut once its current block holds this many code units. */
export const BLOCK_MIN = 1536;
/** Past the minimum, a cut comes after white space that follows a word whose hash has these bits clear. */
const CUT_MASK = 15;
/** Beyond this many code units the next white space cuts, whatever the word before it. */
export const BLOCK_MAX = 4096;

const NEWLINE = 0x0a;
const SPACE_RE = /^\s$/;
const spaceFacts = new Uint8Array(0x10000);
function isSpaceUnit(c: number): boolean {
  let f = spaceFacts[c]!;
  if (f === 0) {
    f = SPACE_RE.test(String.fromCharCode(c)) ? 1 : 2;
    spaceFacts[c] = f;
  }
  return f === 1;
}

/**
 * The end offsets of the blocks of `text`, in order (the last is the text's length; none for the
 * empty text). A line break always ends a block. Within a paragraph, once a block holds BLOCK_MIN
 * units it ends after the next white space whose preceding word hashes to a cut, or after any white
 * space once it holds BLOCK_MAX units. Cuts depend on nearby text only (and the previous cut), so an
 * edit moves at most the cuts next to it.
 */
export function blockEnds(text: string): number[] {
  return blockEndsFrom(text, 0, () => false);
}

/**
 * The block ends of `text` from `from`, which must be a block start (the text's start or an end of
 * its blocks). Stops after the first end for which `enough` is true (its cuts from there on are
 * known), else at the text's end.
 */
function blockEndsFrom(text: string, from: number, enough: (end: number) => boolean): number[] {
  const ends: number[] = [];
  let start = from;
  let word = 0;
  for (let i = from; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === NEWLINE) {
      ends.push(i + 1);
      start = i + 1;
      word = 0;
      if (enough(start)) return ends;
    } else if (isSpaceUnit(c)) {
      const len = i + 1 - start;
      if (len >= BLOCK_MAX || (len >= BLOCK_MIN && (word & CUT_MASK) === 0 && word !== 0)) {
        ends.push(i + 1);
        start = i + 1;
        if (enough(start)) return ends;
      }
      word = 0;
    } else {
      word = (Math.imul(word, 31) + c) | 0;
    }
  }
  if (start < text.length) ends.push(text.length);
  return ends;
}

/** How many gone block texts the cache keeps beyond twice the number of blocks before it is made again. */
const KNOWN_SPARE = 256;

/** Test and benchmark switch: with it set to false every layout transliterates every block again. */
export function blockCacheEnabled(): boolean {
  const t = (globalThis as { velmoraTest?: { blockCache?: boolean } }).velmoraTest;
  return t?.blockCache !== false;
}

/**
 * Lays texts out into blocks, remembering the previous layout: a block whose text is unchanged keeps
 * its tokens and key; a block edited in place (between unchanged blocks) keeps its key too.
 */
export class BlockCache {
  private prev: BlockLayout = { text: '', blocks: [], tokenCount: 0 };
  private tokens = new Map<string, readonly GlyphToken[]>();
  private nextKey = 0;

  constructor(private readonly toTokens: (text: string) => GlyphToken[] = transliterate) {}

  layout(text: string): BlockLayout {
    if (text === this.prev.text && this.prev.blocks.length > 0) return this.prev;
    const useCache = blockCacheEnabled();
    if (useCache && this.prev.blocks.length > 0) return this.edited(text);
    const ends = blockEnds(text);
    const texts: string[] = [];
    let from = 0;
    for (const end of ends) {
      texts.push(text.slice(from, end));
      from = end;
    }
    const keys = this.keysFor(texts);
    const kept = new Map<string, readonly GlyphToken[]>();
    const blocks: TextBlock[] = [];
    let start = 0;
    let tokenStart = 0;
    for (let i = 0; i < texts.length; i++) {
      const t = texts[i]!;
      let tokens = useCache ? (kept.get(t) ?? this.tokens.get(t)) : undefined;
      if (!tokens) tokens = Object.freeze(this.toTokens(t));
      kept.set(t, tokens);
      blocks.push({ key: keys[i]!, start, text: t, tokens, tokenStart });
      start += t.length;
      tokenStart += tokens.length;
    }
    this.tokens = kept;
    this.prev = { text, blocks, tokenCount: tokenStart };
    return this.prev;
  }

  /**
   * The layout of an edit of the previous text: the blocks before the edit and after it are kept (the
   * ones after it moved by the change in length), and only the text between is cut and transliterated
   * again. A cut depends only on the text since the previous cut, so the cuts before the edit stay,
   * and once a new cut meets a kept block's start the cuts after it are the old ones.
   */
  private edited(text: string): BlockLayout {
    const old = this.prev.blocks;
    const before = this.prev.text;
    const delta = text.length - before.length;
    // What the edit left alone: the longest common start and end of the old and the new text.
    const same = commonStart(text, before);
    const sameEnd = commonEnd(text, before);
    // Leading blocks whose text is unchanged in place. The last block ended with the text, not
    // necessarily at a cut, so it only counts when the text still ends there or it ends a line.
    let head = 0;
    while (head < old.length) {
      const b = old[head]!;
      const end = b.start + b.text.length;
      const cutAfter =
        head < old.length - 1 || end === text.length || b.text.charCodeAt(b.text.length - 1) === NEWLINE;
      if (!cutAfter || end > same) break;
      head++;
    }
    // Trailing blocks unchanged, moved by delta, reaching the end of the text and not overlapping the head.
    const from = head < old.length ? old[head]!.start : before.length;
    let tail = old.length;
    while (tail > head) {
      const b = old[tail - 1]!;
      if (b.start + delta < from || before.length - b.start > sameEnd) break;
      tail--;
    }
    // Cut the middle until a cut lands on a kept trailing block's start.
    let next = tail;
    const meets = (end: number) => {
      while (next < old.length && old[next]!.start + delta < end) next++;
      return next < old.length && old[next]!.start + delta === end;
    };
    const ends = meets(from) ? [] : blockEndsFrom(text, from, meets);
    const resume =
      next < old.length && old[next]!.start + delta === (ends.at(-1) ?? from) ? next : old.length;
    // Keys: unchanged blocks keep theirs, the new middle blocks take the old middle keys in order.
    const blocks: TextBlock[] = [];
    // The tokens of every block text seen lately: the kept blocks' texts are in it already, so an
    // edit adds only its new texts; it is made again from the blocks once it holds many gone ones.
    const known = this.tokens;
    let tokenStart = 0;
    const push = (key: string, start: number, t: string, tokens: readonly GlyphToken[]) => {
      blocks.push({ key, start, text: t, tokens, tokenStart });
      tokenStart += tokens.length;
    };
    for (let i = 0; i < head; i++) {
      const b = old[i]!;
      if (tokenStart === b.tokenStart) {
        blocks.push(b);
        tokenStart += b.tokens.length;
      } else push(b.key, b.start, b.text, b.tokens);
    }
    let start = from;
    let spare = head;
    for (const end of ends) {
      const t = text.slice(start, end);
      let tokens = known.get(t);
      if (!tokens) known.set(t, (tokens = Object.freeze(this.toTokens(t))));
      push(spare < resume ? old[spare++]!.key : `b${this.nextKey++}`, start, t, tokens);
      start = end;
    }
    for (let i = resume; i < old.length; i++) {
      const b = old[i]!;
      push(b.key, b.start + delta, b.text, b.tokens);
    }
    if (known.size > 2 * blocks.length + KNOWN_SPARE) {
      this.tokens = new Map();
      for (const b of blocks) this.tokens.set(b.text, b.tokens);
    }
    this.prev = { text, blocks, tokenCount: tokenStart };
    return this.prev;
  }

  /** Keys for the new block texts: unchanged leading and trailing blocks keep theirs, the middle ones
   * take the old middle keys in order, and any beyond those get fresh ones. */
  private keysFor(texts: readonly string[]): string[] {
    const old = this.prev.blocks;
    let head = 0;
    while (head < texts.length && head < old.length && texts[head] === old[head]!.text) head++;
    let tail = 0;
    while (
      tail < texts.length - head &&
      tail < old.length - head &&
      texts[texts.length - 1 - tail] === old[old.length - 1 - tail]!.text
    )
      tail++;
    const keys: string[] = new Array<string>(texts.length);
    for (let i = 0; i < head; i++) keys[i] = old[i]!.key;
    for (let i = 0; i < tail; i++) keys[texts.length - 1 - i] = old[old.length - 1 - i]!.key;
    const oldMiddle = old.length - head - tail;
    for (let i = head, j = 0; i < texts.length - tail; i++, j++)
      keys[i] = j < oldMiddle ? old[head + j]!.key : `b${this.nextKey++}`;
    return keys;
  }
}

/** A block's token with its offset in the whole text. */
export function shifted(block: TextBlock, local: number): GlyphToken {
  const t = block.tokens[local]!;
  return { ...t, at: t.at + block.start };
}

/** The index of the block that holds token `index` (binary search). */
export function blockOfToken(layout: BlockLayout, index: number): number {
  const { blocks } = layout;
  let lo = 0;
  let hi = blocks.length - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (blocks[mid]!.tokenStart <= index) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** Token `index` of the whole text, with its offset in the whole text; undefined out of range. */
export function tokenAt(layout: BlockLayout, index: number): GlyphToken | undefined {
  if (index < 0 || index >= layout.tokenCount) return undefined;
  const block = layout.blocks[blockOfToken(layout, index)]!;
  return shifted(block, index - block.tokenStart);
}

/** Every token of the text with offsets in the whole text: what `transliterate` gives for it. */
export function allTokens(layout: BlockLayout): GlyphToken[] {
  const out: GlyphToken[] = [];
  for (const b of layout.blocks) for (let i = 0; i < b.tokens.length; i++) out.push(shifted(b, i));
  return out;
}

/**
 * Where a caret at text offset `offset` stands: before token `index` of the whole text, the first
 * token that starts at or after the offset (tokenCount when there is none).
 */
export function caretTokenIndex(layout: BlockLayout, offset: number): number {
  const { blocks } = layout;
  // The first block that ends after the offset, then the first of its tokens at or after it.
  let lo = 0;
  let hi = blocks.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    const b = blocks[mid]!;
    if (b.start + b.text.length <= offset) lo = mid + 1;
    else hi = mid;
  }
  for (let bi = lo; bi < blocks.length; bi++) {
    const b = blocks[bi]!;
    const local = offset - b.start;
    for (let i = 0; i < b.tokens.length; i++) if (b.tokens[i]!.at >= local) return b.tokenStart + i;
  }
  return layout.tokenCount;
}
