/**
 * The recognition quiz: six built-in questions, focus questions handed over from the reader, wrong
 * answers drawn from the syllable table, and the lesson cards' state.
 */
import {
  GROUPS,
  SYL,
  composeSyllable,
  hasBareGlyph,
  normalizeLatin,
  spellingOf,
  type Vowel,
} from '../script';
import { letterPlace, placeDetail, zitaPlace } from './places';

export interface QuizItem {
  readonly consonant: string;
  readonly vowel: Vowel;
  readonly nasal: boolean;
  /** Three wrong spellings. */
  readonly wrong: readonly [string, string, string];
}

export const quizItems: readonly QuizItem[] = Object.freeze([
  { consonant: 'K', vowel: 'A', nasal: false, wrong: ['ta', 'nga', 'so'] },
  { consonant: 'M', vowel: 'O', nasal: false, wrong: ['mu', 'po', 'la'] },
  // "te" shares the consonant and differs in the vowel only, like the other two pairs of close calls.
  { consonant: 'T', vowel: 'I', nasal: false, wrong: ['ka', 'ne', 'te'] },
  { consonant: 'B', vowel: 'U', nasal: true, wrong: ['bu', 'nde', 'vo'] },
  { consonant: 'S', vowel: 'E', nasal: false, wrong: ['ze', 'fe', 'si'] },
  { consonant: 'G', vowel: 'A', nasal: false, wrong: ['ja', 'ya', 'pa'] },
] as const);

/** A zita handed over for practice: its glyph, its Latin text as written, and its code point if known. */
export interface LearnFocus {
  readonly g: string;
  readonly latin: string;
  readonly cp?: number | null;
}

export interface Question {
  /** The glyph to show. */
  readonly g: string;
  /** The right spelling. */
  readonly correct: string;
  /** Every option (the right one included), in ascending character-code order. */
  readonly options: readonly string[];
  /** Família, group and tempo joined by " · ", or empty when the glyph has no place. */
  readonly detail: string;
}

const DISTRACTOR_STRIDE = 97;
const DISTRACTOR_SEED = 7919;

const byCodeUnits = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

function gcd(a: number, b: number): number {
  while (b) [a, b] = [b, a % b];
  return a;
}

/**
 * Up to `want` distinct entries of `pool`, stepping by 97 from position `start`. The walk ends when it has
 * enough, when every entry is taken, or when it has visited every position the stride can reach (a pool
 * whose size shares a factor with 97 comes back to its first position early).
 */
export function strideWalk(pool: readonly string[], start: number, want = 3): string[] {
  const n = pool.length;
  if (n === 0) return [];
  const reachable = n / gcd(n, DISTRACTOR_STRIDE);
  const picks: string[] = [];
  let p = start;
  for (let visited = 0; visited < reachable && picks.length < want && picks.length < n; visited++) {
    const entry = pool[p % n]!;
    if (!picks.includes(entry)) picks.push(entry);
    p += DISTRACTOR_STRIDE;
  }
  return picks;
}

/** Spellings of the same length from the syllable table, sorted, without the spelling and its glyph. */
function distractorPool(spelling: string, cp: number | null | undefined): string[] {
  const pool: string[] = [];
  for (const [key, keyCp] of SYL) {
    if (key.length !== spelling.length || key === spelling) continue;
    if (cp != null && keyCp === cp) continue;
    pool.push(key);
  }
  return pool.sort(byCodeUnits);
}

/** Up to three wrong spellings for a focus question. */
export function pickDistractors(spelling: string, cp?: number | null): string[] {
  const pool = distractorPool(spelling, cp);
  const seed = cp ?? spelling.length;
  return strideWalk(pool, (seed * DISTRACTOR_SEED) % Math.max(1, pool.length));
}

function question(g: string, correct: string, wrong: readonly string[], detail: string): Question {
  return { g, correct, options: [correct, ...wrong].sort(byCodeUnits), detail };
}

/** The question at `index` (any integer), or the focus question when a focus is given. */
export function currentQuestion(index: number, focus?: LearnFocus | null): Question {
  if (focus) {
    const correct = normalizeLatin(focus.latin).w;
    return question(focus.g, correct, pickDistractors(correct, focus.cp), placeDetail(zitaPlace(focus.cp)));
  }
  const item = quizItems[((Math.trunc(index) % quizItems.length) + quizItems.length) % quizItems.length]!;
  const { g, latin } = composeSyllable(item.consonant, item.vowel, item.nasal);
  return question(g, latin, item.wrong, placeDetail(letterPlace(item.consonant)));
}

export type OptionMark = 'correct' | 'wrong' | 'none';

/** How an option shows: green when right (once answered), red when chosen and wrong. */
export function optionMark(option: string, q: Question, chosen: string | null): OptionMark {
  if (chosen === null) return 'none';
  if (option === q.correct) return 'correct';
  return option === chosen ? 'wrong' : 'none';
}

/** Lesson card k (1 to 4) reads done once more than 3 × (k − 1) answers were right. */
export function unitDone(k: number, learned: number): boolean {
  return learned > 3 * (k - 1);
}

/** One cell of the glyph table: the consonant's bare glyph (if it has one) and its spelling. */
export interface TableCell {
  readonly letter: string;
  readonly spelling: string;
  /** The bare glyph, or null when the consonant has none. */
  readonly g: string | null;
  readonly hue: number;
}

/** The table rows, one per tempo, each with one cell per group in table order. */
export const tableRows: readonly (readonly TableCell[])[] = GROUPS[0]!.cons.map((_, tempo) =>
  GROUPS.map((group) => {
    const letter = group.cons[tempo]!;
    return Object.freeze({
      letter,
      spelling: spellingOf(letter),
      g: hasBareGlyph(letter) ? composeSyllable(letter, 'NONE', false).g : null,
      hue: group.hue,
    });
  }),
);
