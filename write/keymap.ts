/**
 * The Basa board and the physical key mapping: board layouts, what each key does, which key lights
 * for the text before the caret, how much a backspace removes, and the accents a held vowel offers.
 * Every key ends as Latin text; documents are stored in Latin only.
 */
import { GROUPS, NASAL_PREFIXES, spellingOf } from '../script';

/** Key kinds: consonant, vowel, numeral, mark ("mauve"), group, function, space bar. */
export type KeyKind = 'c' | 'v' | 'n' | 'f' | 'm' | 'k' | 's';

export interface BoardCell {
  readonly kind: KeyKind;
  readonly label: string;
  /** Share of the row's free space. */
  readonly w: number;
}

/** What a key of a desktop board does: exactly one field. */
export type BoardAction =
  | { readonly insert: string }
  | { readonly del: true }
  | { readonly nasal: true }
  | { readonly move: -1 | 1 }
  | { readonly line: -1 | 1 };

/** A key's id: its kind, a colon and its label (keys standing twice share one id). */
export const keyId = (kind: KeyKind, label: string): string => `${kind}:${label}`;

/** Cells written compactly: "k *:0.9" is kind k, label "*", width 0.9. */
function row(spec: string[]): BoardCell[] {
  return spec.map((s) => {
    const kind = s[0] as KeyKind;
    const rest = s.slice(2);
    const m = /^(.*):(\d+(?:\.\d+)?)$/.exec(rest);
    return Object.freeze({ kind, label: m ? m[1]! : rest, w: m ? Number(m[2]) : 1 });
  });
}

/** The desktop board, row by row, as on the photographed keyboard (plus the added keys). */
export const BASA_LAYOUT: readonly (readonly BoardCell[])[] = Object.freeze([
  row([
    'k *:0.9',
    'n 1',
    'n 2',
    'n 3',
    'n 4',
    'n 5',
    'n 6',
    'n 7',
    'n 8',
    'n 9',
    'n 0',
    'f ·',
    'm Nkenge',
    'k VUTUKISA:1.5',
  ]),
  row([
    'k ⇤ ⇥:1.4',
    'c D',
    'c B',
    'c K',
    'f ,',
    'f !',
    'f ?',
    'f ;',
    'c P',
    'c G',
    'c F',
    'm Nkandu',
    'm Nsona',
    'k YINGETA:1.2',
  ]),
  row([
    'k MVL | NSK:1.7',
    'c M',
    'c N',
    'c W',
    'f ^',
    'f |',
    'f •',
    'c Y',
    'c T',
    'c L',
    "f '",
    'm Konzo',
    'k YINGETA:1.1',
  ]),
  row([
    'k SOBA:1.2',
    'k KIKAKU:1.2',
    'c V',
    'f →',
    'c Q',
    'c J',
    'c X',
    'c C',
    'f ←',
    'c S',
    'v U',
    'v E',
    'k SOBA:1.2',
  ]),
  row(['k TALA', 'k NZILA', 'c R', 'f ↑', 's NZILA:4.2', 'f ↓', 'c Z', 'v O', 'v A', 'v I', 'k TALA']),
]);

/** Mark keys that the Write screen's board leaves blank: the middle dot and the four punctuation keys. */
const MOBILE_BLANK = new Set(['·', ',', '!', '?', ';']);

/** The Write screen's board: the desktop board with the blank mark keys of the photograph. */
export const MOBILE_BASA_LAYOUT: readonly (readonly BoardCell[])[] = Object.freeze(
  BASA_LAYOUT.map((r) =>
    r.map((c) => (c.kind === 'f' && MOBILE_BLANK.has(c.label) ? Object.freeze({ ...c, label: '' }) : c)),
  ),
);

/** Tooltips of the mobile board's function keys, the same in every interface language. */
export const BASA_KEY_TITLES: Readonly<Record<string, string>> = Object.freeze({
  '*': 'function unknown',
  '⇤ ⇥': 'function unknown',
  TALA: 'function unknown — sits where ctrl/fn would',
  SOBA: 'shift — behavior unconfirmed',
  'MVL | NSK': "capslock to NSK (diminutive) forms — those don't exist in the font yet",
});

/** The vowel keys, in board order, and the letter each types. */
export const VOWEL_KEY_LETTERS: ReadonlyMap<string, string> = new Map([
  ['U', 'u'],
  ['E', 'e'],
  ['O', 'o'],
  ['A', 'a'],
  ['I', 'i'],
]);

/** Keys that are blank or unexplained on the photographed board. */
export const ADDED_KEYS: ReadonlySet<string> = new Set(['f:,', 'f:!', 'f:?', 'f:;', 'f:·', 'f:•', 'k:SOBA']);

/** Accented forms offered when a key that types a bare vowel is held (ɛ́ and ɔ́ carry a combining acute). */
export const ACCENTS: Readonly<Record<string, readonly string[]>> = Object.freeze({
  a: ['á', 'à', 'â', 'ǎ'],
  e: ['é', 'è', 'ê', 'ě', 'ɛ', 'ɛ\u0301'],
  i: ['í', 'ì', 'î', 'ǐ'],
  o: ['ó', 'ò', 'ô', 'ǒ', 'ɔ', 'ɔ\u0301'],
  u: ['ú', 'ù', 'û', 'ǔ', 'ü'],
});
export const ACCENT_HOLD_MS = 450;

/** What each physical key types in Basa keys mode, by key code (position on a US layout). */
export const BASA_KEY_CODES: ReadonlyMap<string, string> = new Map([
  ['KeyQ', 'd'],
  ['KeyW', 'b'],
  ['KeyE', 'k'],
  ['KeyR', 'r'],
  ['KeyT', 'z'],
  ['KeyY', 'y'],
  ['KeyI', 'p'],
  ['KeyO', 'g'],
  ['KeyP', 'f'],
  ['Backquote', ':'],
  ['Quote', "'"],
  ['KeyA', 'm'],
  ['KeyS', 'n'],
  ['KeyD', 'w'],
  ['KeyF', ','],
  ['KeyG', '!'],
  ['KeyH', '?'],
  ['KeyJ', 'i'],
  ['KeyK', 't'],
  ['KeyL', 'l'],
  ['Semicolon', 'o'],
  ['KeyZ', 'v'],
  ['KeyX', ';'],
  ['KeyC', 'tch'],
  ['KeyV', 'j'],
  ['KeyB', 'ch'],
  ['KeyN', 'dj'],
  ['KeyM', 'a'],
  ['Comma', 's'],
  ['Period', 'u'],
  ['Slash', 'e'],
]);
/** Keys that type something else with Shift held. */
export const SHIFT_KEY_CODES: ReadonlyMap<string, string> = new Map([['Period', '.']]);
/** Keys that type nothing in Basa keys mode (their default is suppressed). */
export const SILENT_KEY_CODES: ReadonlySet<string> = new Set(['KeyU']);

/** The rows of the Basa keys board, by key code. */
export const KEY_ROWS: readonly (readonly string[])[] = Object.freeze([
  ['Backquote', ...'1234567890'.split('').map((d) => `Digit${d}`), 'Minus', 'Equal'],
  [
    'KeyQ',
    'KeyW',
    'KeyE',
    'KeyR',
    'KeyT',
    'KeyY',
    'KeyU',
    'KeyI',
    'KeyO',
    'KeyP',
    'BracketLeft',
    'BracketRight',
  ],
  ['KeyA', 'KeyS', 'KeyD', 'KeyF', 'KeyG', 'KeyH', 'KeyJ', 'KeyK', 'KeyL', 'Semicolon', 'Quote'],
  ['KeyZ', 'KeyX', 'KeyC', 'KeyV', 'KeyB', 'KeyN', 'KeyM', 'Comma', 'Period', 'Slash'],
]);

const CAP_LABELS: Readonly<Record<string, string>> = {
  Backquote: '`',
  Minus: '-',
  Equal: '=',
  BracketLeft: '[',
  BracketRight: ']',
  Semicolon: ';',
  Quote: "'",
  Comma: ',',
  Period: '.',
  Slash: '/',
};

/** What a key cap shows for a key code. */
export function keyCapLabel(code: string): string {
  if (code.startsWith('Key')) return code.slice(3);
  if (code.startsWith('Digit')) return code.slice(5);
  return CAP_LABELS[code] ?? code;
}

/** Keys lit in Latin mode by the name of the key pressed. */
export const LATIN_KEY_LIGHTS: Readonly<Record<string, string>> = Object.freeze({
  ' ': 's:NZILA',
  Backspace: 'k:VUTUKISA',
  Enter: 'k:YINGETA',
  Tab: 'k:⇤ ⇥',
});

const FUNCTION_ACTIONS: Readonly<Record<string, BoardAction>> = {
  NZILA: { insert: ' ' },
  YINGETA: { insert: '\n' },
  VUTUKISA: { del: true },
  KIKAKU: { insert: "'" },
  SOBA: { nasal: true },
};

const MARK_ACTIONS: Readonly<Record<string, BoardAction>> = {
  "'": { insert: "'" },
  ',': { insert: ',' },
  '!': { insert: '!' },
  '?': { insert: '?' },
  ';': { insert: ';' },
  '·': { insert: '.' },
  '•': { insert: ':' },
  '←': { move: -1 },
  '→': { move: 1 },
  '↑': { line: -1 },
  '↓': { line: 1 },
};

/** What a key of a desktop board does, or null for a key that does nothing. */
export function boardAction(kind: KeyKind, label: string): BoardAction | null {
  switch (kind) {
    case 'c':
      return GROUPS.some((g) => g.cons.includes(label)) ? { insert: spellingOf(label) } : null;
    case 'v': {
      const v = VOWEL_KEY_LETTERS.get(label);
      return v ? { insert: v } : null;
    }
    case 'n':
      return /^\d$/.test(label) ? { insert: label } : null;
    case 's':
      return { insert: ' ' };
    case 'k':
      return FUNCTION_ACTIONS[label] ?? null;
    case 'f':
      return MARK_ACTIONS[label] ?? null;
    default:
      return null;
  }
}

/** What a key of the Basa keys board does when clicked (never with Shift). */
export function keyCodeAction(code: string): BoardAction | null {
  const text = BASA_KEY_CODES.get(code);
  if (text !== undefined) return { insert: text };
  const digit = /^Digit(\d)$/.exec(code);
  return digit ? { insert: digit[1]! } : null;
}

/** The modifier state and physical key of a key press. */
export interface KeyPress {
  code: string;
  shiftKey?: boolean;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
}

/**
 * What a physical key types in Basa keys mode: a text, the empty text (type nothing and suppress the
 * key), or null (no answer: the key keeps its default behaviour).
 */
export function basaKeyInsert(e: KeyPress): string | null {
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  if (e.shiftKey) {
    const shifted = SHIFT_KEY_CODES.get(e.code);
    if (shifted !== undefined) return shifted;
  }
  const text = BASA_KEY_CODES.get(e.code);
  if (text !== undefined) return e.shiftKey ? (NASAL_PREFIXES.get(text) ?? text) : text;
  if (SILENT_KEY_CODES.has(e.code)) return '';
  return null;
}

const isHighSurrogate = (c: number) => c >= 0xd800 && c <= 0xdbff;
const isLowSurrogate = (c: number) => c >= 0xdc00 && c <= 0xdfff;

/** Code units of the text's last character: 2 for a surrogate pair, 1 otherwise, 0 for the empty text. */
export function lastCharLength(text: string): number {
  const n = text.length;
  if (n === 0) return 0;
  return n >= 2 && isLowSurrogate(text.charCodeAt(n - 1)) && isHighSurrogate(text.charCodeAt(n - 2)) ? 2 : 1;
}

/**
 * How many code units a backspace removes before the caret: a whole tch, ch or dj (any case), else
 * the last character (a surrogate pair whole), 0 for the empty text.
 */
export function basaDeleteLength(before: string): number {
  const t = before.slice(-3).toLowerCase();
  if (t.endsWith('tch')) return 3;
  if (t.endsWith('ch') || t.endsWith('dj')) return 2;
  return lastCharLength(before);
}

/** The lighting candidates in order: consonants group by group, then the vowel keys. */
const LIGHT_CANDIDATES: readonly { id: string; suffix: string }[] = [
  ...GROUPS.flatMap((g) => g.cons.map((letter) => ({ id: keyId('c', letter), suffix: spellingOf(letter) }))),
  ...[...VOWEL_KEY_LETTERS].map(([key, letter]) => ({ id: keyId('v', key), suffix: letter })),
];

/** How many characters before the caret decide the lit key (the longest spelling has four). */
export const LIT_LOOKBACK = 4;

/**
 * The board key that the text before the caret lights: the longest spelling it ends with, or a digit.
 * Only the last `LIT_LOOKBACK` characters of `before` count.
 */
export function litKeyForText(before: string): string | null {
  const t = before.slice(-LIT_LOOKBACK).toLowerCase();
  if (t === '') return null;
  let best: string | null = null;
  let bestLen = 0;
  for (const c of LIGHT_CANDIDATES)
    if (c.suffix.length > bestLen && t.endsWith(c.suffix)) {
      best = c.id;
      bestLen = c.suffix.length;
    }
  if (best) return best;
  const last = t[t.length - 1]!;
  return last >= '0' && last <= '9' ? keyId('n', last) : null;
}

/** The accented vowels a held key offers: for keys that type exactly a, e, i, o or u. */
export function accentOptions(action: BoardAction | null): readonly string[] | null {
  if (!action || !('insert' in action)) return null;
  return Object.hasOwn(ACCENTS, action.insert) ? ACCENTS[action.insert]! : null;
}
