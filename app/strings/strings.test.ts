import { describe, expect, it } from 'vitest';
import { LANGS, TABLES, pickStrings, type Strings } from '.';
import { en } from './en';

/** Every key path of a table with the shape of its value: "s" for a string, list lengths for lists. */
function shape(v: unknown, path = ''): Record<string, string> {
  if (typeof v === 'string') return { [path]: 's' };
  if (Array.isArray(v)) {
    return v.reduce<Record<string, string>>((acc, item, i) => ({ ...acc, ...shape(item, `${path}[${i}]`) }), {
      [path]: `list ${v.length}`,
    });
  }
  if (v && typeof v === 'object') {
    return Object.entries(v).reduce<Record<string, string>>(
      (acc, [k, item]) => ({ ...acc, ...shape(item, path ? `${path}.${k}` : k) }),
      {},
    );
  }
  return { [path]: typeof v };
}

const others = LANGS.filter((c) => c !== 'en').map((c) => [c, TABLES[c]] as const);

describe('string tables', () => {
  it('the English table has the listed sizes and list shapes', () => {
    expect(Object.keys(en.desk)).toHaveLength(83);
    expect(en.tabs).toHaveLength(6);
    expect(en.units).toHaveLength(4);
    for (const u of en.units) expect(u).toHaveLength(2);
    expect(en.kbNames).toHaveLength(4);
    expect(en.desk.viewTabs).toHaveLength(3);
    expect(en.desk.panelTabs).toHaveLength(2);
  });

  it.each(others)('%s has exactly the English keys and list shapes, and no empty text', (_code, table) => {
    expect(shape(table)).toEqual(shape(en));
    for (const [path, kind] of Object.entries(shape(table))) {
      if (kind !== 's') continue;
      const text = path
        .split(/\.|\[|\]\.?/)
        .filter(Boolean)
        .reduce<unknown>((o, k) => (o as Record<string, unknown>)[k], table);
      expect(text, path).not.toBe('');
    }
  });

  const joiners: [string, (t: Strings) => string, 'lead' | 'trail' | 'both'][] = [
    ['streak', (t) => t.streak, 'lead'],
    ['learnedWord', (t) => t.learnedWord, 'lead'],
    ['tracedWord', (t) => t.tracedWord, 'lead'],
    ['dlOf', (t) => t.dlOf, 'lead'],
    ['docsOn', (t) => t.docsOn, 'lead'],
    ['notInPack', (t) => t.notInPack, 'lead'],
    ['glyphOf', (t) => t.glyphOf, 'trail'],
    ['step2', (t) => t.step2, 'trail'],
    ['desk.savedTo', (t) => t.desk.savedTo, 'trail'],
    ['desk.flagOne', (t) => t.desk.flagOne, 'lead'],
    ['desk.flagMany', (t) => t.desk.flagMany, 'lead'],
    ['solidCapA', (t) => t.solidCapA, 'trail'],
    ['solidCapB', (t) => t.solidCapB, 'lead'],
  ];
  it.each(LANGS)('%s keeps the spaces of the joining strings', (code) => {
    for (const [name, get, side] of joiners) {
      const s = get(TABLES[code]);
      if (side !== 'trail') expect(s.startsWith(' '), `${code} ${name}`).toBe(true);
      if (side !== 'lead') expect(s.endsWith(' '), `${code} ${name}`).toBe(true);
    }
  });

  it.each(LANGS)('%s keeps Mandombe terms and the product name', (code) => {
    const t = TABLES[code];
    expect(t.mazitaWord).toBe('mazita');
    expect(t.bksp).toBe('⌫ vutukisa');
    expect(t.desk.viewTabs[0]).toBe('zita');
    expect(t.tableTitle).toBe('Mazita ma Mandombe');
    for (const s of [t.docsEyebrow, t.about, t.desk.exportPageFooter, t.desk.addedKey])
      expect(s).toContain('Velmora');
    // The script's name and its terms are written as they are, never as common nouns.
    expect(JSON.stringify(t)).not.toMatch(/\b(mandombe|nzanza)\b/);
  });

  it.each([
    [
      'fr',
      ['Docs', 'Écrire', 'Lire', 'Apprendre', 'Tracer', 'Traduire'],
      'Velmora · hors ligne',
      " d'affilée",
      'voyelle pour ',
      'enregistré dans ',
    ],
    [
      'es',
      ['Docs', 'Escribir', 'Leer', 'Aprender', 'Trazar', 'Traducir'],
      'Velmora · sin conexión',
      ' seguidas',
      'vocal para ',
      'guardado en ',
    ],
    [
      'pt',
      ['Docs', 'Escrever', 'Ler', 'Aprender', 'Traçar', 'Traduzir'],
      'Velmora · offline',
      ' seguidas',
      'vogal para ',
      'salvo em ',
    ],
  ] as const)('%s telling rows', (code, tabs, eyebrow, streak, step2, savedTo) => {
    const t = pickStrings(code);
    expect(t.tabs).toEqual(tabs);
    expect([t.docsEyebrow, t.streak, t.step2, t.desk.savedTo]).toEqual([eyebrow, streak, step2, savedTo]);
  });
});

describe('pickStrings', () => {
  it.each([
    ['de', 'English'],
    [null, 'English'],
    [undefined, 'English'],
    ['', 'English'],
    ['toString', 'English'],
    ['__proto__', 'English'],
    ['fr', 'Français'],
    ['es', 'Español'],
    ['pt', 'Português'],
  ])('%s gives %s', (code, name) => {
    expect(pickStrings(code).langName).toBe(name);
  });
});
