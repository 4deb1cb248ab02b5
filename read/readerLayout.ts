/**
 * The desktop reader's page arithmetic, keys and tooltip placement: the text flows into columns of the
 * area's height; a page holds one column (two from 1000 px) and page p starts at p × (W + gap).
 * Pages are found one after the other: a page is given a run of tokens longer than it can hold, and the
 * first token that flows past its columns begins the next page.
 */
import { GROUPS, placeOf, type GlyphToken } from '../script';
import type { BlockLayout, TextBlock } from '../write/blocks';

export const COLUMN_GAP = 72;
export const TWO_COLUMNS_FROM = 1000;
export const HOVER_MS = 260;
/** A zita whose top is closer than this to the window's top gets its tooltip below it. */
export const TOOLTIP_FLIP_PX = 150;
export const TOOLTIP_GAP = 8;

export function columnsPerPage(width: number): 1 | 2 {
  return width >= TWO_COLUMNS_FROM ? 2 : 1;
}

export function columnWidth(width: number): number {
  return columnsPerPage(width) === 2 ? (width - COLUMN_GAP) / 2 : width;
}

/** Where page `page` begins, in px from the start of the first column. */
export function pageOffset(page: number, width: number): number {
  return page * (width + COLUMN_GAP);
}

/**
 * Pages needed for a text whose last element begins `lastLeft` px right of the first column's start.
 * The column holding it is found from its left edge, not from the overall width: a long word may reach
 * past its column, and a rounded scroll width may land on the next page.
 */
export function pageCount(lastLeft: number, width: number): number {
  if (!(width > 0) || !Number.isFinite(lastLeft) || lastLeft < 0) return 1;
  const column = Math.floor((lastLeft + 0.5) / (columnWidth(width) + COLUMN_GAP));
  return Math.max(1, Math.ceil((column + 1) / columnsPerPage(width)));
}

/**
 * Where pages begin among `n` tokens laid out from the start of a page: for each following page that
 * some token reaches, the index of its first token. `pageOfToken(k)` is the page (0 for the first)
 * token k is drawn on; it never decreases along the text, so binary searches need few measurements.
 * Every page holds at least one token, so a line taller than a page still moves on.
 */
export function pageStarts(n: number, pageOfToken: (k: number) => number): number[] {
  const starts: number[] = [];
  if (n === 0) return starts;
  const last = pageOfToken(n - 1);
  let lo = 1;
  for (let page = 1; page <= last && lo < n; page++) {
    let hi = n - 1;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (pageOfToken(mid) >= page) hi = mid;
      else lo = mid + 1;
    }
    starts.push(lo);
    lo += 1;
  }
  return starts;
}

/** Pages a run of tokens is given for, so that one layout finds several pages. */
export const PAGES_A_PROBE = 6;
/**
 * Tokens tried for the first page, before any page's size is known: a little more than a page of glyphs
 * one em wide holds, so that the first page is drawn at once and full.
 */
export function firstProbe(width: number, height: number, zoom: number, lineHeight: number): number {
  if (!(width > 0 && height > 0 && zoom > 0)) return 64;
  const lines = Math.ceil(height / (zoom * lineHeight));
  return Math.ceil(Math.ceil(width / zoom) * lines * 1.5) + 64;
}

/** Tokens to try next, from how many tokens the pages found so far held on average. */
export function probeLength(perPage: number): number {
  return Math.max(64, Math.ceil(perPage * PAGES_A_PROBE) + 32);
}

/**
 * The tokens `from`..`to` (whole-text indices) of a layout, as a layout of their own: the blocks they
 * touch, the first and last cut to the range. Token indices stay those of the whole text, so an element's
 * index reads the same on a page as in the whole layout.
 */
export function pageSlice(layout: BlockLayout, from: number, to: number): BlockLayout {
  const blocks: TextBlock[] = [];
  let count = 0;
  for (const b of layout.blocks) {
    const end = b.tokenStart + b.tokens.length;
    if (end <= from) continue;
    if (b.tokenStart >= to) break;
    const a = Math.max(from, b.tokenStart) - b.tokenStart;
    const z = Math.min(to, end) - b.tokenStart;
    const whole = a === 0 && z === b.tokens.length;
    blocks.push(
      whole ? b : { ...b, key: `${b.key}:${a}`, tokens: b.tokens.slice(a, z), tokenStart: b.tokenStart + a },
    );
    count += z - a;
  }
  return { text: layout.text, blocks, tokenCount: count };
}

/** The page shown: the requested one, or the last when there are fewer pages now. */
export function shownPage(requested: number, count: number): number {
  return Math.max(0, Math.min(requested, count - 1));
}

export type ReaderKeyAction = 'next' | 'prev' | 'first' | 'last' | 'close';

export interface ReaderKey {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

/**
 * What a key does in the reader, or null. `onControl` says the key went to a focused control of its own
 * (a button, a switch): Space then presses that control instead of turning the page.
 */
export function readerKeyAction(e: ReaderKey, onControl = false): ReaderKeyAction | null {
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  switch (e.key) {
    case 'ArrowRight':
    case 'PageDown':
      return 'next';
    case 'ArrowLeft':
    case 'PageUp':
      return 'prev';
    case ' ':
    case 'Spacebar':
      if (onControl) return null;
      return e.shiftKey ? 'prev' : 'next';
    case 'Home':
      return 'first';
    case 'End':
      return 'last';
    case 'Escape':
      return 'close';
    default:
      return null;
  }
}

/** The requested page that stands for "the last page, whichever that turns out to be". */
export const LAST_PAGE = Number.MAX_SAFE_INTEGER;

/**
 * The requested page after an action on the page shown (`close` leaves it). While the pages are still
 * being counted (`counting`), the pages found so far are not all there are, and the page shown may only
 * stand in for the one requested (`requested`, further on): a turn forward is not held at the last
 * page found, a turn is taken from the page requested, and the last page is whichever turns out last.
 */
export function turnPage(
  action: ReaderKeyAction,
  shown: number,
  count: number,
  counting = false,
  requested = shown,
): number {
  const ahead = counting && requested > shown;
  switch (action) {
    case 'next':
      if (!counting) return shownPage(shown + 1, count);
      return ahead && requested === LAST_PAGE ? LAST_PAGE : Math.max(requested, shown) + 1;
    case 'prev':
      return ahead && requested !== LAST_PAGE ? requested - 1 : shownPage(shown - 1, count);
    case 'first':
      return 0;
    case 'last':
      return counting ? LAST_PAGE : count - 1;
    default:
      return shown;
  }
}

/** A tooltip belongs to one layout; any change of size, readings, width or text hides it. */
export function layoutKey(zoom: number, readings: boolean, width: number, textLength: number): string {
  return `${zoom}|${readings}|${width}|${textLength}`;
}

export function readingSize(zoom: number): number {
  return Math.max(9, Math.round(zoom * 0.3));
}

export interface Box {
  left: number;
  right: number;
  top: number;
  bottom: number;
}

/** Where the tooltip goes: centred on the box, above it unless the box is near the window's top. */
export function tooltipPlace(box: Box): { x: number; y: number; below: boolean } {
  const x = (box.left + box.right) / 2;
  return box.top < TOOLTIP_FLIP_PX
    ? { x, y: box.bottom + TOOLTIP_GAP, below: true }
    : { x, y: box.top - TOOLTIP_GAP, below: false };
}

/** The tooltip's second line: group · família, and the nasal coda when folded; empty when unplaced. */
export function zitaDetails(token: GlyphToken, codaLabel: string): string {
  const place = placeOf(token.cp);
  if (!place) return '';
  const group = GROUPS[place.group]!;
  const parts = [group.n, group.fam];
  if (token.coda) parts.push(codaLabel);
  return parts.join(' · ');
}
