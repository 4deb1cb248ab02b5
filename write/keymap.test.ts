import { describe, expect, it } from 'vitest';
import { GROUPS, spellingOf } from '../script';
import {
  ADDED_KEYS,
  BASA_KEY_CODES,
  BASA_KEY_TITLES,
  BASA_LAYOUT,
  KEY_ROWS,
  LATIN_KEY_LIGHTS,
  LIT_LOOKBACK,
  MOBILE_BASA_LAYOUT,
  VOWEL_KEY_LETTERS,
  accentOptions,
  basaDeleteLength,
  basaKeyInsert,
  boardAction,
  keyCapLabel,
  keyCodeAction,
  keyId,
  lastCharLength,
  litKeyForText,
} from './keymap';

const shift = (code: string) => ({ code, shiftKey: true });

// One table for the mapping helpers: what is called, and what it must give.
describe('key mapping', () => {
  it.each<[string, () => unknown, unknown]>([
    // boardAction: consonants type their spelling
    ['consonant D', () => boardAction('c', 'D'), { insert: 'd' }],
    ['consonant C types dj', () => boardAction('c', 'C'), { insert: 'dj' }],
    ['consonant X types ch', () => boardAction('c', 'X'), { insert: 'ch' }],
    ['consonant Q types tch', () => boardAction('c', 'Q'), { insert: 'tch' }],
    ['vowel key U', () => boardAction('v', 'U'), { insert: 'u' }],
    ['numeral 7', () => boardAction('n', '7'), { insert: '7' }],
    ['space bar', () => boardAction('s', 'NZILA'), { insert: ' ' }],
    ['NZILA function key', () => boardAction('k', 'NZILA'), { insert: ' ' }],
    ['YINGETA breaks the line', () => boardAction('k', 'YINGETA'), { insert: '\n' }],
    ['VUTUKISA deletes', () => boardAction('k', 'VUTUKISA'), { del: true }],
    ['KIKAKU types a syllable break', () => boardAction('k', 'KIKAKU'), { insert: "'" }],
    ['SOBA arms the nasal', () => boardAction('k', 'SOBA'), { nasal: true }],
    ['* does nothing', () => boardAction('k', '*'), null],
    ['⇤ ⇥ does nothing', () => boardAction('k', '⇤ ⇥'), null],
    ['MVL | NSK does nothing', () => boardAction('k', 'MVL | NSK'), null],
    ['TALA does nothing', () => boardAction('k', 'TALA'), null],
    ['middle dot types the full stop', () => boardAction('f', '·'), { insert: '.' }],
    ['bullet types the colon', () => boardAction('f', '•'), { insert: ':' }],
    ['apostrophe mark', () => boardAction('f', "'"), { insert: "'" }],
    ['comma', () => boardAction('f', ','), { insert: ',' }],
    ['question mark', () => boardAction('f', '?'), { insert: '?' }],
    ['left arrow', () => boardAction('f', '←'), { move: -1 }],
    ['right arrow', () => boardAction('f', '→'), { move: 1 }],
    ['up arrow', () => boardAction('f', '↑'), { line: -1 }],
    ['down arrow', () => boardAction('f', '↓'), { line: 1 }],
    ['caret mark is inert', () => boardAction('f', '^'), null],
    ['bar mark is inert', () => boardAction('f', '|'), null],
    ['blank mark of the mobile board', () => boardAction('f', ''), null],
    ['group key', () => boardAction('m', 'Nkenge'), null],
    // keyCodeAction: clicks on the Basa keys board
    ['KeyQ click', () => keyCodeAction('KeyQ'), { insert: 'd' }],
    ['KeyC click', () => keyCodeAction('KeyC'), { insert: 'tch' }],
    ['Digit3 click', () => keyCodeAction('Digit3'), { insert: '3' }],
    ['Period click never shifted', () => keyCodeAction('Period'), { insert: 'u' }],
    ['KeyU click', () => keyCodeAction('KeyU'), null],
    ['Minus click', () => keyCodeAction('Minus'), null],
    // basaKeyInsert: physical keys
    ['Period', () => basaKeyInsert({ code: 'Period' }), 'u'],
    ['Shift+Period is the full stop', () => basaKeyInsert(shift('Period')), '.'],
    ['KeyU types nothing', () => basaKeyInsert({ code: 'KeyU' }), ''],
    ['Shift+KeyU types nothing', () => basaKeyInsert(shift('KeyU')), ''],
    ['Shift+KeyA has no nasal form', () => basaKeyInsert(shift('KeyA')), 'm'],
    ['Shift+KeyJ is a vowel', () => basaKeyInsert(shift('KeyJ')), 'i'],
    ['Shift+KeyW', () => basaKeyInsert(shift('KeyW')), 'mb'],
    ['Shift+KeyC', () => basaKeyInsert(shift('KeyC')), 'ntsh'],
    ['Shift+KeyB', () => basaKeyInsert(shift('KeyB')), 'nsh'],
    ['Shift+KeyN', () => basaKeyInsert(shift('KeyN')), 'ndj'],
    ['Ctrl held: default', () => basaKeyInsert({ code: 'KeyQ', ctrlKey: true }), null],
    ['Alt held: default', () => basaKeyInsert({ code: 'KeyQ', altKey: true }), null],
    ['Meta held: default', () => basaKeyInsert({ code: 'KeyQ', metaKey: true }), null],
    ['digits keep their default', () => basaKeyInsert({ code: 'Digit1' }), null],
    ['space keeps its default', () => basaKeyInsert({ code: 'Space' }), null],
    ['Enter keeps its default', () => basaKeyInsert({ code: 'Enter' }), null],
    ['brackets keep their default', () => basaKeyInsert({ code: 'BracketLeft' }), null],
    // basaDeleteLength
    ['delete in empty text', () => basaDeleteLength(''), 0],
    ['delete after ka', () => basaDeleteLength('ka'), 1],
    ['delete tch whole', () => basaDeleteLength('katch'), 3],
    ['delete ch whole', () => basaDeleteLength('kach'), 2],
    ['delete dj whole', () => basaDeleteLength('dj'), 2],
    ['delete TCH in capitals', () => basaDeleteLength('TCH'), 3],
    ['delete an emoji whole', () => basaDeleteLength('a😀'), 2],
    ['delete a lone emoji', () => basaDeleteLength('😀'), 2],
    ['delete a lone high surrogate', () => basaDeleteLength('a\ud83d'), 1],
    ['delete a lone low surrogate', () => basaDeleteLength('a\ude00'), 1],
    ['last char of empty text', () => lastCharLength(''), 0],
    ['last char, a letter outside the basic plane', () => lastCharLength('x\u{1d400}'), 2],
    // litKeyForText
    ['tch lights Q, not X', () => litKeyForText('tch'), 'c:Q'],
    ['dj lights C, not J', () => litKeyForText('dj'), 'c:C'],
    ['ch lights X', () => litKeyForText('kach'), 'c:X'],
    ['ka lights A', () => litKeyForText('ka'), 'v:A'],
    ['capitals light too', () => litKeyForText('KA'), 'v:A'],
    ['k lights K', () => litKeyForText('mbok'), 'c:K'],
    ['7 lights the 7 key', () => litKeyForText('ka7'), 'n:7'],
    ['? lights nothing', () => litKeyForText('ka?'), null],
    ['a space lights nothing', () => litKeyForText('ka '), null],
    ['empty text lights nothing', () => litKeyForText(''), null],
    // accentOptions
    ['held a', () => accentOptions({ insert: 'a' }), ['á', 'à', 'â', 'ǎ']],
    ['held e', () => accentOptions({ insert: 'e' }), ['é', 'è', 'ê', 'ě', 'ɛ', 'ɛ\u0301']],
    ['held o', () => accentOptions({ insert: 'o' }), ['ó', 'ò', 'ô', 'ǒ', 'ɔ', 'ɔ\u0301']],
    ['held u', () => accentOptions({ insert: 'u' }), ['ú', 'ù', 'û', 'ǔ', 'ü']],
    ['held consonant', () => accentOptions({ insert: 'k' }), null],
    ['held syllable', () => accentOptions({ insert: 'ka' }), null],
    ['held delete', () => accentOptions({ del: true }), null],
    ['key without action', () => accentOptions(null), null],
    // keyCapLabel
    ['cap of KeyQ', () => keyCapLabel('KeyQ'), 'Q'],
    ['cap of Digit0', () => keyCapLabel('Digit0'), '0'],
    ['cap of Backquote', () => keyCapLabel('Backquote'), '`'],
    ['cap of Quote', () => keyCapLabel('Quote'), "'"],
    ['cap of Slash', () => keyCapLabel('Slash'), '/'],
    ['cap of an unknown code', () => keyCapLabel('F1'), 'F1'],
  ])('%s', (_name, call, want) => {
    expect(call()).toEqual(want);
  });
});

describe('board tables', () => {
  const ids = (layout: typeof BASA_LAYOUT) => new Set(layout.flat().map((c) => keyId(c.kind, c.label)));

  it('the desktop board holds every consonant once, the five vowels and ten digits, in rows of 14, 14, 13, 13, 11', () => {
    expect(BASA_LAYOUT.map((r) => r.length)).toEqual([14, 14, 13, 13, 11]);
    const cells = BASA_LAYOUT.flat();
    const cons = cells.filter((c) => c.kind === 'c').map((c) => c.label);
    expect(cons.sort()).toEqual(GROUPS.flatMap((g) => g.cons).sort());
    expect(cells.filter((c) => c.kind === 'v').map((c) => c.label)).toEqual(['U', 'E', 'O', 'A', 'I']);
    expect(cells.filter((c) => c.kind === 'n').map((c) => c.label)).toEqual('1234567890'.split(''));
    expect(cells.find((c) => c.kind === 's')).toEqual({ kind: 's', label: 'NZILA', w: 4.2 });
    expect(cells.filter((c) => c.label === 'YINGETA').map((c) => c.w)).toEqual([1.2, 1.1]);
  });

  it('the mobile board differs only in five blank mark keys', () => {
    const changed = BASA_LAYOUT.flatMap((r, i) => r.filter((c, j) => MOBILE_BASA_LAYOUT[i]![j] !== c));
    expect(changed.map((c) => c.label)).toEqual(['·', ',', '!', '?', ';']);
    const mobile = MOBILE_BASA_LAYOUT.flat().filter((c) => c.kind === 'f' && c.label === '');
    expect(mobile).toHaveLength(5);
  });

  it('lights, added keys, titles and vowel letters name keys that exist', () => {
    const desk = ids(BASA_LAYOUT);
    for (const id of [...Object.values(LATIN_KEY_LIGHTS), ...ADDED_KEYS]) expect(desk.has(id)).toBe(true);
    for (const label of Object.keys(BASA_KEY_TITLES)) expect(desk.has(keyId('k', label))).toBe(true);
    for (const v of VOWEL_KEY_LETTERS.keys()) expect(desk.has(keyId('v', v))).toBe(true);
    for (const code of BASA_KEY_CODES.keys()) expect(KEY_ROWS.flat()).toContain(code);
  });
});

describe('the lit key needs only the last characters before the caret', () => {
  // The desktop editor passes only the last LIT_LOOKBACK characters of a long document.
  const spellings = GROUPS.flatMap((g) => g.cons.map((letter) => [letter, spellingOf(letter)] as const));
  it.each(spellings)('%s (typed %s) lights a consonant key from the tail alone', (_, sp) => {
    expect(sp.length).toBeLessThanOrEqual(LIT_LOOKBACK);
    expect(litKeyForText(`mbote mama ${sp}`.slice(-LIT_LOOKBACK))).toMatch(/^c:/);
  });
});
