import { describe, expect, it } from 'vitest';
import {
  GROUPS,
  HUE_BY_CODE_POINT,
  MARK,
  NCODA,
  PUNCT_CODES,
  SYL,
  VOWELS,
  composeSyllable,
  glyphPlaces,
  groupOf,
  hasBareGlyph,
  hueOf,
  placeOf,
  punctGlyph,
  spellingOf,
  type VowelChoice,
} from './index';

// The published code point listing: each row gives the code point of its first spelling.
const LISTING = `
E400 a b d e f g i j k l m n o p r s
E410 t u v w y z ba be bi bia bie bii bio biu bla ble
E420 bli blo blu bo bra bre bri bro bru bu bua bue bui buo buu da
E430 de di dia die dii dio dja dje dji djia djie djii djio djiu djo dju
E440 djua djue djui djuo djuu dla dle dli dlo dlu do dra dre dri dro dru
E450 du dua due dui duo duu fa fe fi fia fie fii fio fiu fla fle
E460 fli flo flu fo fra fre fri fro fru fu fua fue fui fuo fuu ga
E470 ge gi gia gie gii gio giu gla gle gli glo glu go gra gre gri
E480 gro gru gu gua gue gui guo guu ha he hi ho hu ja je ji
E490 jia jie jii jio jiu jo ju jua jue jui juo juu ka ke ki kia
E4A0 kie kii kio kiu kla kle kli klo klu ko kra kre kri kro kru ku
E4B0 kua kue kuo kuu la le li lia lie lii lio liu lo lu lua lue
E4C0 lui luo luu ma mba mbe mbi mbo mbu me mfa mfe mfi mfo mfu mi
E4D0 mia mie mii mio miu mo mpa mpe mpi mpo mpu mu mua mue mui muo
E4E0 muu mva mve mvi mvo mvu na nda nde ndi ndja ndje ndji ndjo ndju ndo
E4F0 ndu ne nga nge ngi ngo ngu ni nia nie nii nio niu nja nje nji
E500 njo nju nka nke nki nko nku no nsa nse nsha nshe nshi nsho nshu nshua
E510 nshue nshui nshuo nsi nso nsu nta nte nti nto ntsha ntshe ntshi ntsho ntshu ntu
E520 nu nua nue nui nuo nuu nza nze nzi nzo nzu pa pe pi pia pie
E530 pii pio piu pla ple pli plo plu po pra pre pri pro pru pu pua
E540 pue pui puo puu ra re ri ria rie rii rio riu ro ru rua rue
E550 rui ruo ruu sa se sha she shi shia shie shii shio shiu sho shu shua
E560 shue shui shuo shuu si sia sie sii sio siu so su sua sue sui suo
E570 suu ta te ti tia tie tii tio tiu to tra tre tri tro tru tsha
E580 tshe tshi tshia tshie tshii tshio tshiu tsho tshu tshua tshue tshui tshuo tshuu tu tua
E590 tue tui tuo tuu va ve vi via vie vii vio viu vo vra vre vri
E5A0 vro vru vu vua vue vui vuo vuu wa we wi wo wu ya ye yi
E5B0 yia yie yii yio yiu yo yu yua yue yuu za ze zi zo zra zre
E5C0 zri zro zru zu zua zue zui zuo zuu`;

const cpOf = (s: string): number => {
  const cp = SYL.get(s);
  if (cp === undefined) throw new Error(`no spelling ${s}`);
  return cp;
};

describe('syllable table', () => {
  const rows = LISTING.trim()
    .split('\n')
    .map((line) => line.split(' '));

  it('matches every row of the code point listing', () => {
    expect(rows).toHaveLength(29);
    for (const [first, ...spellings] of rows) {
      spellings.forEach((s, i) => expect([s, SYL.get(s)]).toEqual([s, parseInt(first!, 16) + i]));
    }
  });

  it('has 565 spellings on 457 gapless code points, primaries before their aliases', () => {
    expect(SYL.size).toBe(565);
    const cps = [...new Set(SYL.values())];
    expect(cps).toHaveLength(457);
    // The first 457 entries are the primaries, in code point order.
    expect([...SYL.values()].slice(0, 457)).toEqual(cps.map((_, i) => 0xe400 + i));
    expect(Math.max(...cps)).toBe(0xe5c8);
    const listed = rows.flatMap(([, ...s]) => s);
    expect([...SYL.keys()].slice(0, 457)).toEqual(listed);
  });

  it.each([
    ['cha', 'sha'],
    ['xa', 'sha'],
    ['chuu', 'shuu'],
    ['xuu', 'shuu'],
    ['tcha', 'tsha'],
    ['txa', 'tsha'],
    ['nchua', 'nshua'],
    ['nxa', 'nsha'],
    ['ntcha', 'ntsha'],
    ['ntxu', 'ntshu'],
    ['qua', 'ka'],
    ['ça', 'sa'],
    ['ssa', 'sa'],
    ['quu', 'ku'],
    ['ca', 'ka'],
    ['co', 'ko'],
    ['cu', 'ku'],
    ['ce', 'se'],
    ['ci', 'si'],
  ])('alias %s shares the code point of %s', (alias, primary) => {
    expect(SYL.get(alias)).toBe(cpOf(primary));
  });

  it('puts the twenty loanword aliases last, in their order', () => {
    expect([...SYL.keys()].slice(-20).join(' ')).toBe(
      'qua ça ssa que çe sse qui çi ssi quo ço sso quu çu ssu ca co cu ce ci',
    );
  });

  it('has no bare dj, sh, tsh, h, c, q or x', () => {
    for (const s of ['dj', 'sh', 'tsh', 'h', 'c', 'q', 'x']) expect(SYL.has(s)).toBe(false);
  });
});

describe('coda table', () => {
  it('has 523 keys on the gapless range U+E600..U+E7B2, each 0x1EA past its plain glyph', () => {
    expect(NCODA.size).toBe(523);
    const cps = [...new Set(NCODA.values())].sort((a, b) => a - b);
    expect(cps).toHaveLength(435);
    expect(cps[0]).toBe(0xe600);
    expect(cps.at(-1)).toBe(0xe7b2);
    expect(cps.every((cp, i) => cp === 0xe600 + i)).toBe(true);
    for (const [key, cp] of NCODA) expect([key, cp - cpOf(key)]).toEqual([key, 0x1ea]);
  });

  it.each([
    ['ba', 0xe600],
    ['ka', 0xe686],
    ['sha', 0xe73f],
    ['zuu', 0xe7b2],
    ['cha', 0xe73f],
  ])('%s → U+%s', (key, cp) => expect(NCODA.get(key)).toBe(cp));

  it('holds no one-letter spelling and none of the qu, ç, ss and c aliases', () => {
    for (const key of ['a', 'b', 'n', 'ca', 'qua', 'ça', 'ssa', 'ci', 'quu'])
      expect(NCODA.has(key)).toBe(false);
  });
});

describe('groups, hues and places', () => {
  it('keeps the four groups with their fields', () => {
    expect(GROUPS.map((g) => [g.n, g.fam, g.cons.join(''), g.vk.join(''), g.order, g.nv, g.hue])).toEqual([
      ['Nkenge', 'Pakundungu', 'DMVRC', '67890', 'VC', '-', 42],
      ['Nkandu', 'Pakundungu', 'BKNWX', '!@#$%', 'CV', '+', 68],
      ['Nsona', 'Pelekete', 'GPTYJ', '12345', 'CV', '=', 232],
      ['Konzo', 'Pelekete', 'FLSZQ', '^&*()', 'VC', '_', 190],
    ]);
    expect(VOWELS).toEqual(['I', 'U', 'E', 'O', 'A']);
    expect(MARK).toBe(0xe3ff);
  });

  it('gives 187 plain and 170 coda code points a hue, none claimed twice', () => {
    const plain = [...HUE_BY_CODE_POINT.keys()].filter((cp) => cp < 0xe600);
    expect(plain).toHaveLength(187);
    expect(HUE_BY_CODE_POINT.size - plain.length).toBe(170);
    // Each plain code point's hue is the hue of the one group that reaches it.
    const owners = new Map<number, Set<number>>();
    for (const g of GROUPS)
      for (const letter of g.cons)
        for (const nasal of [false, true])
          for (const v of [...VOWELS, 'NONE'] as VowelChoice[]) {
            const r = composeSyllable(letter, v, nasal);
            if (r.g.length === 1 && SYL.get(r.latin) === r.g.charCodeAt(0)) {
              const set = owners.get(r.g.charCodeAt(0)) ?? new Set();
              set.add(g.hue);
              owners.set(r.g.charCodeAt(0), set);
            }
          }
    for (const [cp, hues] of owners) expect([cp, [...hues]]).toEqual([cp, [HUE_BY_CODE_POINT.get(cp)]]);
  });

  it.each([
    ['ka', 68],
    ['nka', 68],
    ['mba', 68],
    ['da', 42],
    ['ga', 232],
    ['fa', 190],
    ['sha', 68],
    ['a', undefined],
    ['kua', undefined],
    ['bla', undefined],
    ['ha', undefined],
    ['1', undefined],
  ])('hue of %s is %s', (s, hue) => {
    expect(hueOf(SYL.get(s) ?? PUNCT_CODES.get(s))).toBe(hue);
    if (NCODA.has(s)) expect(hueOf(NCODA.get(s))).toBe(hue);
  });

  it('places 357 code points by group and tempo', () => {
    expect(glyphPlaces.size).toBe(357);
    expect(placeOf(cpOf('ka'))).toEqual({ group: 1, tempo: 1 });
    expect(placeOf(NCODA.get('ka'))).toEqual({ group: 1, tempo: 1 });
    expect(placeOf(cpOf('sha'))).toEqual({ group: 1, tempo: 4 });
    expect(placeOf(cpOf('ndja'))).toEqual({ group: 0, tempo: 4 });
    expect(placeOf(cpOf('z'))).toEqual({ group: 3, tempo: 3 });
    expect(placeOf(cpOf('kua'))).toBeUndefined();
    expect(placeOf(cpOf('a'))).toBeUndefined();
    expect(placeOf(undefined)).toBeUndefined();
  });
});

describe('letters, digits and punctuation', () => {
  it('spells letters and knows which have a bare glyph', () => {
    expect(['C', 'Q', 'X', 'J', 'K', 'M'].map(spellingOf)).toEqual(['dj', 'tch', 'ch', 'j', 'k', 'm']);
    const noBare = GROUPS.flatMap((g) => g.cons).filter((l) => !hasBareGlyph(l));
    expect(noBare).toEqual(['C', 'X', 'Q']);
    expect(groupOf('K')?.n).toBe('Nkandu');
    expect(groupOf('k')).toBeUndefined();
    expect(groupOf('H')).toBeUndefined();
  });

  it('maps digits and punctuation in order, the full stop to itself', () => {
    expect([...PUNCT_CODES]).toEqual([
      ...'0123456789,!?;:'.split('').map((ch, i) => [ch, 0xe030 + i]),
      ['.', 46],
    ]);
    expect(punctGlyph('2')).toBe('\ue032');
    expect(punctGlyph('.')).toBe('.');
  });
});

describe('composeSyllable', () => {
  it.each<[string, VowelChoice | undefined, boolean, string, string, number | undefined]>([
    ['K', 'A', false, '\ue49c', 'ka', 68],
    ['K', 'A', true, '\ue502', 'nka', 68],
    ['X', 'E', true, String.fromCharCode(cpOf('nshe')), 'nshe', 68],
    ['M', 'A', true, '\ue4c3', 'nma', 42],
    ['B', 'NONE', true, '\ue401', 'mb', 68],
    ['B', undefined, false, '\ue401', 'b', 68],
    ['C', 'NONE', false, '-C', 'dj', 42],
    ['C', 'NONE', true, '-c', 'ndj', 42],
    ['X', 'NONE', false, 'X+', 'ch', 68],
    ['X', 'NONE', true, 'x+', 'nsh', 68],
    ['Q', 'NONE', false, '_Q', 'tch', 190],
    ['Q', 'NONE', true, '_q', 'ntsh', 190],
    ['H', 'A', false, String.fromCharCode(cpOf('ha')), 'ha', 42],
    ['X', 'A', false, String.fromCharCode(cpOf('sha')), 'cha', 68],
  ])('%s %s nasal=%s → %j %s', (letter, vowel, nasal, g, latin, hue) => {
    expect(composeSyllable(letter, vowel, nasal)).toEqual({ g, latin, hue });
  });

  it('gives the letter itself, without hue, when nothing matches outside the groups', () => {
    expect(composeSyllable('Ŋ', 'NONE', false)).toEqual({ g: 'Ŋ', latin: 'ŋ' });
  });

  it('splits the 240 calls over the groups 187 / 47 / 6', () => {
    let first = 0;
    let fallback = 0;
    let legacy = 0;
    for (const g of GROUPS)
      for (const letter of g.cons)
        for (const v of [...VOWELS, 'NONE'] as VowelChoice[])
          for (const nasal of [false, true]) {
            const r = composeSyllable(letter, v, nasal);
            if (r.g.length !== 1) legacy++;
            else if (SYL.get(r.latin) === r.g.charCodeAt(0)) first++;
            else fallback++;
          }
    expect([first, fallback, legacy]).toEqual([187, 47, 6]);
  });
});
