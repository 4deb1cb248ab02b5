import { describe, expect, it } from 'vitest';
import { pickStrings } from '../app/strings';
import { SYL, composeSyllable, type VowelChoice } from '../script';
import { barePick, cvvOptions, gridArgs, vowelStep, type GridActions } from './grid';

const L = pickStrings('en');
const g = (spelling: string) => String.fromCharCode(SYL.get(spelling)!);

describe('cvvOptions', () => {
  it.each<[string, string | null | undefined, string | null, string[]]>([
    ['ku offers kua, kue, kuo, kuu (no kui)', 'ku', 'ku', ['kua', 'kue', 'kuo', 'kuu']],
    ['capitals count as lower case', 'Ku', 'ku', ['kua', 'kue', 'kuo', 'kuu']],
    ['tshi', 'tshi', 'tshi', ['tshia', 'tshie', 'tshii', 'tshio', 'tshiu']],
    ['di', 'di', 'di', ['dia', 'die', 'dii', 'dio']],
    ['yu', 'yu', 'yu', ['yua', 'yue', 'yuu']],
    ['end of a longer text', 'mbote ku', 'ku', ['kua', 'kue', 'kuo', 'kuu']],
    ['kiku: a vowel before the stem', 'kiku', 'ku', ['kua', 'kue', 'kuo', 'kuu']],
    ['nku: nk takes no two-vowel ending, and n is a consonant before ku', 'nku', null, []],
    ['mbi', 'mbi', null, []],
    ['ending in a space', 'ku ', null, []],
    ['ending in an apostrophe', "ku'", null, []],
    ['ending in another vowel', 'ka', null, []],
    ['empty', '', null, []],
    ['absent', undefined, null, []],
  ])('%s', (_name, text, stem, keys) => {
    const r = cvvOptions(text);
    expect(r?.stem ?? null).toBe(stem);
    expect(r?.opts.map((o) => o.key) ?? []).toEqual(keys);
    for (const o of r?.opts ?? []) expect(o.key).toBe(r!.stem + o.v);
  });
});

describe('vowel step and bare pick', () => {
  it.each<[string, string | null, VowelChoice, boolean, string | null]>([
    ['K then A', 'K', 'A', false, 'ka'],
    ['nasal B then E', 'B', 'E', true, 'mbe'],
    ['nasal M then A writes nma', 'M', 'A', true, 'nma'],
    ['C then I', 'C', 'I', false, 'dji'],
    ['C then bare: C has no bare glyph', 'C', 'NONE', false, null],
    ['K then bare', 'K', 'NONE', false, 'k'],
    ['a vowel without a consonant', null, 'A', false, null],
  ])('%s', (_name, picked, v, nasal, want) => {
    expect(vowelStep(picked, v, nasal)).toBe(want);
  });

  it.each([
    ['K', false, 'k'],
    ['C', false, 'dj'],
    ['B', true, 'mb'],
  ] as const)('bare %s (nasal %s) writes %s', (letter, nasal, want) => {
    expect(barePick(letter, nasal)).toBe(want);
  });
});

describe('gridArgs', () => {
  function withLog(picked: string | null, nasal: boolean, text = '') {
    const log: string[] = [];
    const act: GridActions = {
      pick: (l) => log.push(`pick ${l}`),
      toggleNasal: () => log.push('nasal'),
      vowel: (v) => log.push(`vowel ${v}`),
      replaceEnd: (n, t) => log.push(`replace ${n} ${t}`),
      append: (t) => log.push(`append ${JSON.stringify(t)}`),
      back: () => log.push('back'),
    };
    return { args: gridArgs({ picked, nasal }, text, L, act, false), log };
  }

  it.each([
    [null, false, 'pick a consonant (mvuala)'],
    ['B', false, 'vowel for b'],
    ['B', true, 'vowel for nb'],
    ['C', false, 'vowel for c'],
  ] as const)('step label with %s, nasal %s', (picked, nasal, want) => {
    expect(withLog(picked, nasal).args.stepLabel).toBe(want);
  });

  it('rows are the tempos, columns the groups, labels the spellings (with n while nasal)', () => {
    const { args } = withLog(null, false);
    expect(args.famRow).toEqual([
      { name: 'Pakundungu', hue: 42 },
      { name: 'Pelekete', hue: 232 },
    ]);
    expect(args.alphaCols.map((c) => c.name)).toEqual(['Nkenge', 'Nkandu', 'Nsona', 'Konzo']);
    expect(args.consRows.map((r) => r.tempo)).toEqual(['0°', '45°', '90°', '135°', 'nz']);
    const byGroup = [0, 1, 2, 3].map((c) => args.consRows.map((r) => r.cells[c]!.label).join(' '));
    expect(byGroup).toEqual(['d m v r dj', 'b k n w ch', 'g p t y j', 'f l s z tch']);
    const nasalLabels = withLog(null, true).args.consRows[0]!.cells.map((c) => c.label);
    expect(nasalLabels).toEqual(['nd', 'nb', 'ng', 'nf']);
  });

  it('C, X and Q have no bare glyph and show their glyph with A', () => {
    const cells = withLog(null, false).args.consRows[4]!.cells;
    expect(cells.map((c) => [c.letter, c.hasBare, c.glyph])).toEqual([
      ['C', false, g('dja')],
      ['X', false, composeSyllable('X', 'A').g],
      ['J', true, g('j')],
      ['Q', false, composeSyllable('Q', 'A').g],
    ]);
  });

  it('vowel keys without a consonant: the vowels themselves, all inactive', () => {
    const keys = withLog(null, false).args.vowelKeys;
    expect(keys.map((k) => [k.label, k.glyph, k.active])).toEqual([
      ['i', g('i'), false],
      ['u', g('u'), false],
      ['e', g('e'), false],
      ['o', g('o'), false],
      ['a', g('a'), false],
      ['bare', '', false],
    ]);
  });

  it.each([
    ['K', false, ['ki', 'ku', 'ke', 'ko', 'ka', 'bare'], [true, true, true, true, true, true], g('k')],
    ['K', true, ['nki', 'nku', 'nke', 'nko', 'nka', 'bare'], [true, true, true, true, true, true], g('k')],
    ['C', false, ['dji', 'dju', 'dje', 'djo', 'dja', 'bare'], [true, true, true, true, true, false], ''],
  ] as const)('vowel keys with %s picked (nasal %s)', (picked, nasal, labels, active, bareGlyph) => {
    const keys = withLog(picked, nasal).args.vowelKeys;
    expect(keys.map((k) => k.label)).toEqual(labels);
    expect(keys.map((k) => k.active)).toEqual(active);
    expect(keys[5]!.glyph).toBe(bareGlyph);
    expect(keys[4]!.glyph).toBe(composeSyllable(picked, 'A', nasal).g);
  });

  it('nasal M with A shows the glyph of ma but is labelled nma', () => {
    const a = withLog('M', true).args.vowelKeys[4]!;
    expect([a.glyph, a.label]).toEqual([g('ma'), 'nma']);
  });

  it('taps reach the actions: cells pick, vowels step, the strip replaces the stem, bottom keys edit', () => {
    const { args, log } = withLog('K', false, 'mbote Ku');
    expect(args.consRows[1]!.cells.find((c) => c.letter === 'K')!.selected).toBe(true);
    args.consRows[2]!.cells[3]!.tap();
    args.vowelKeys[1]!.tap();
    expect(args.hasCvv).toBe(true);
    expect(args.cvvStem).toBe('ku');
    expect(args.cvvStrip.map((k) => [k.label, k.glyph])).toEqual(
      ['kua', 'kue', 'kuo', 'kuu'].map((k) => [k, g(k)]),
    );
    args.cvvStrip[1]!.tap();
    args.onSpace();
    args.onEnter();
    args.onBack();
    args.onToggleNasal();
    expect(log).toEqual([
      'pick S',
      'vowel U',
      'replace 2 kue',
      'append " "',
      'append "\\n"',
      'back',
      'nasal',
    ]);
  });

  it('no strip while the text offers no continuation', () => {
    const { args } = withLog(null, false, 'mbote ');
    expect([args.hasCvv, args.cvvStem, args.cvvStrip]).toEqual([false, '', []]);
  });
});
