import { describe, expect, it } from 'vitest';
import { GROUPS, NASAL_PREFIXES, NCODA, SYL, VOWELS, spellingOf } from '../script';
import { buildCandidates } from '../write/recognizer';
import { glyphPlaces, letterPlace, placeDetail, zitaPlace } from './places';

const cp = (spelling: string): number => {
  const c = SYL.get(spelling);
  if (c === undefined) throw new Error(`no spelling ${spelling}`);
  return c;
};

/**
 * The consonant letter a candidate's Latin spelling was made from: the letter whose plain or nasal onset,
 * followed by one vowel or nothing, spells it. Worked out from the spelling alone, not from the tables.
 */
function letterOfSpelling(latin: string): string[] {
  const suffixes = ['', ...VOWELS.map((v) => v.toLowerCase())];
  const found = new Set<string>();
  for (const g of GROUPS)
    for (const letter of g.cons)
      for (const onset of [
        spellingOf(letter),
        NASAL_PREFIXES.get(spellingOf(letter)) ?? 'n' + spellingOf(letter),
      ])
        for (const s of suffixes) if (onset + s === latin) found.add(letter);
  return [...found];
}

describe('zita places', () => {
  it('places every recogniser candidate at the group and tempo of the consonant it spells', () => {
    const candidates = buildCandidates();
    expect(candidates.length).toBeGreaterThan(150);
    for (const { glyph, latin } of candidates) {
      const letters = letterOfSpelling(latin);
      expect(letters, latin).toHaveLength(1);
      const expected = letterPlace(letters[0]!);
      expect(expected, latin).toBeDefined();
      expect([...glyph], latin).toHaveLength(1);
      expect(zitaPlace(glyph.codePointAt(0)), latin).toBe(expected);
      // The same syllable with a folded coda sits in the same place.
      const coda = NCODA.get(latin);
      if (coda !== undefined) expect(zitaPlace(coda), `${latin}+n`).toBe(expected);
    }
  });

  it('agrees with the code point table on every mapped code point', () => {
    for (const [c, { group, tempo }] of glyphPlaces) {
      const place = zitaPlace(c)!;
      expect([place.groupIndex, place.tempoIndex]).toEqual([group, tempo]);
      expect(place.group).toBe(GROUPS[group]);
      expect(place.fam).toBe(GROUPS[group]!.fam);
    }
  });

  it.each([
    // spelling or code point, detail line
    ['ka', 'Pakundungu · Nkandu · 2º · 45°'],
    ['di', 'Pakundungu · Nkenge · 1º · 0°'],
    ['sha', 'Pakundungu · Nkandu · Nzanza'],
    ['nsho', 'Pakundungu · Nkandu · Nzanza'],
    ['tsha', 'Pelekete · Konzo · Nzanza'],
    ['ndja', 'Pakundungu · Nkenge · Nzanza'],
    ['ja', 'Pelekete · Nsona · Nzanza'],
    ['z', 'Pelekete · Konzo · 4º · 135°'],
    ['mbu', 'Pakundungu · Nkandu · 1º · 0°'],
    ['ye', 'Pelekete · Nsona · 4º · 135°'],
  ])('%s reads %s', (spelling, detail) => {
    expect(placeDetail(zitaPlace(cp(spelling)))).toBe(detail);
  });

  it.each([
    ['kua (two vowels)', cp('kua')],
    ['a (vowel alone)', cp('a')],
    ['bla (cluster)', cp('bla')],
    ['he', cp('he')],
    ['kua with coda', NCODA.get('kua')],
    ['the digit 0', 0xe030],
    ['the nasal mark', 0xe3ff],
    ['a Latin letter', 'k'.charCodeAt(0)],
    ['no code point', undefined],
    ['null', null],
  ])('%s has no place and an empty detail line', (_name, c) => {
    expect(zitaPlace(c)).toBeUndefined();
    expect(placeDetail(zitaPlace(c))).toBe('');
  });

  it('places a coda glyph where its plain glyph is', () => {
    expect(zitaPlace(NCODA.get('ka'))).toBe(zitaPlace(cp('ka')));
    expect(zitaPlace(NCODA.get('ntsho'))).toBe(zitaPlace(cp('tsho')));
  });

  it('gives each consonant letter its group and its index in the group as tempo', () => {
    const rows = GROUPS[0]!.cons.map((_, t) => GROUPS.map((g) => letterPlace(g.cons[t]!)!.tempo));
    expect(rows.map((r) => new Set(r).size)).toEqual([1, 1, 1, 1, 1]);
    expect(rows.map((r) => r[0])).toEqual(['1º · 0°', '2º · 45°', '3º · 90°', '4º · 135°', 'Nzanza']);
    expect(letterPlace('X')!.group.n).toBe('Nkandu');
    expect(letterPlace('H')).toBeUndefined();
    expect(letterPlace('k')).toBeUndefined();
  });
});
