/** The Write screen's rules that need no page: text size, info line, modes, edits, what Share sends. */
import type { Strings } from '../app/strings';
import { lastCharLength } from './keymap';

export const SIZE_MIN = 20;
export const SIZE_MAX = 64;
const AUTO_MAX = 56;
const AUTO_FROM = 24;
const AUTO_STEP = 0.42;

/** The automatic text size for a text of `n` code units: 56 px up to 24 units, then 0.42 px less a unit, at least 20. */
export function autoSize(n: number): number {
  return Math.round(
    Math.max(SIZE_MIN, Math.min(AUTO_MAX, AUTO_MAX - Math.max(0, n - AUTO_FROM) * AUTO_STEP)),
  );
}

/** A stored size as the screen uses it: null (automatic) unless it is a finite number, clamped to 20–64. */
export function fixedSize(stored: unknown): number | null {
  if (typeof stored !== 'number' || !Number.isFinite(stored)) return null;
  return Math.min(SIZE_MAX, Math.max(SIZE_MIN, Math.round(stored)));
}

/** The size the glyphs are drawn at. */
export function shownSize(stored: unknown, textLength: number): number {
  return fixedSize(stored) ?? autoSize(textLength);
}

/** "56px · 3 mazita": the size and the number of tokens of every kind. */
export function infoLine(size: number, tokens: number, L: Strings): string {
  return `${size}px · ${tokens} ${L.mazitaWord}`;
}

export type WriteMode = 'grid' | 'hand' | 'type' | 'basa';

/** The input methods in the mode switch's order, each with its icon; `kbNames` names them. */
export const MODES: readonly { id: WriteMode; icon: string }[] = [
  { id: 'grid', icon: '⣿' },
  { id: 'hand', icon: '✎' },
  { id: 'type', icon: 'abc' },
  { id: 'basa', icon: '⌨' },
];

/** The Basa board needs a window at least this wide; narrower, the grid stands in for it. */
export const BOARD_ROOM_PX = 760;

/** The stored keyboard as a mode: `grid` when none is stored; a name outside the list stays as it is. */
export function modeOf(kb: string | null | undefined): string {
  return kb ?? 'grid';
}

/** The input shown for a mode: the Basa board falls back to the grid without board room; none for an unknown mode. */
export function inputFor(mode: string, boardRoom: boolean): WriteMode | null {
  if (mode === 'basa') return boardRoom ? 'basa' : 'grid';
  return MODES.some((m) => m.id === mode) ? (mode as WriteMode) : null;
}

/** The text without its last character: a surrogate pair goes whole; the empty text stays empty. */
export function withoutLast(text: string): string {
  return text.slice(0, text.length - lastCharLength(text));
}

/** A handwriting insert: one space before it when the text is not empty. */
export function withHandwriting(text: string, insert: string): string {
  return text === '' ? insert : `${text} ${insert}`;
}

/** The two-vowel strip's replacement: the last `n` code units give way to `key`. */
export function withEnd(text: string, n: number, key: string): string {
  return text.slice(0, Math.max(0, text.length - n)) + key;
}

/** What Share offers: the title (or "Untitled"), and the glyphs followed by the Latin in brackets. */
export function shareBody(
  title: string,
  latin: string,
  glyphs: string,
  L: Strings,
): { title: string; text: string } {
  return { title: title || L.untitled, text: latin === '' ? glyphs : `${glyphs}\n\n(${latin})` };
}
