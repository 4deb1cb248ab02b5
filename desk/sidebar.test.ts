import { describe, expect, it } from 'vitest';
import type { Document } from '../app/docStore';
import { BlockCache, type BlockLayout } from '../write/blocks';
import { toGlyphString, transliterate } from '../script';
import {
  FactsCache,
  cutAtCodePoint,
  docFacts,
  factsOfLayout,
  firstCodePoint,
  shortDate,
  sidebarEntries,
} from './sidebar';

const UP = Date.UTC(2026, 11, 13, 9, 0, 0);
const doc = (id: string, title: string, latin: string, up = UP): Document => ({ id, title, latin, up });

const DOCS = [doc('d3', 'Nsango', 'mbote mama'), doc('d2', 'Letter', 'Nkongo na Lingala'), doc('d1', '', '')];

describe('search', () => {
  it.each([
    ['empty search lists everything', '', ['d3', 'd2', 'd1']],
    ['only spaces list everything', '   ', ['d3', 'd2', 'd1']],
    ['capitals find lower-case text', 'MBOTE', ['d3']],
    ['the title is searched too', 'letter', ['d2']],
    ['title and text meet with a space', 'nsango mbote', ['d3']],
    ['surrounding spaces are trimmed', '  lingala ', ['d2']],
    ['no match lists nothing', 'zzz', []],
  ])('%s', (_name, search, ids) => {
    const got = sidebarEntries(DOCS, 'd2', search, 'en', new FactsCache());
    expect(got.map((e) => e.doc.id)).toEqual(ids);
  });
});

describe('entries', () => {
  it('mark the current document and describe each', () => {
    const [first, second, empty] = sidebarEntries(DOCS, 'd2', '', 'en', new FactsCache());
    expect(first).toMatchObject({ current: false, preview: toGlyphString('mbote mama') });
    expect(second!.current).toBe(true);
    const zita = transliterate('Nkongo na Lingala').filter((t) => t.kind === 'zita').length;
    expect(second!.meta).toBe(`${zita} zita · ${shortDate(UP, 'en')}`);
    expect(empty).toMatchObject({ preview: '—', chip: '·' });
    expect(empty!.meta.startsWith('0 zita · ')).toBe(true);
  });

  it('a line break shows as a space in the preview', () => {
    expect(docFacts('ba\nbe').preview).toBe(toGlyphString('ba be'));
  });

  it('a long text previews its first 40 code units; the chip is its first glyph', () => {
    const latin = 'ka '.repeat(100);
    const f = docFacts(latin);
    expect(f.preview).toBe(toGlyphString(latin).slice(0, 40));
    expect(f.chip).toBe(toGlyphString('ka'));
    expect(f.zita).toBe(100);
  });

  it('a text of white space has an empty preview and the dot chip', () => {
    expect(docFacts('  \n ')).toMatchObject({ chip: '·', zita: 0 });
  });
});

describe('cutting at code points', () => {
  it.each([
    ['short text whole', 'abc', 5, 'abc'],
    ['plain cut', 'abcdef', 4, 'abcd'],
    ['a pair at the cut is left out whole', 'abc😀d', 4, 'abc'],
    ['a pair before the cut is kept', 'ab😀d', 4, 'ab😀'],
  ])('%s', (_name, s, n, want) => {
    expect(cutAtCodePoint(s, n)).toBe(want);
  });

  it.each([
    ['  😀x', '😀'],
    ['\n', '·'],
    ['', '·'],
    [' ab', 'a'],
  ])('first code point of %j is %j', (s, want) => {
    expect(firstCodePoint(s, '·')).toBe(want);
  });

  it('an emoji text previews and chips whole characters', () => {
    const f = docFacts('😀'.repeat(30));
    expect(f.preview.length).toBe(40);
    expect(f.chip).toBe('😀');
    expect(docFacts('a' + '😀'.repeat(30)).preview.length).toBe(39);
  });
});

describe('dates', () => {
  it.each([
    ['a date out of range', 8.64e15 + 1, 'en'],
    ['not a number', Number.NaN, 'en'],
  ])('%s shows a dash', (_name, up, lang) => {
    expect(shortDate(up, lang)).toBe('—');
  });

  it('a locale that is not valid still formats the date', () => {
    expect(shortDate(UP, 'not a locale!')).toMatch(/\d/);
  });

  it('follows the language', () => {
    expect(shortDate(UP, 'en')).toBe('12/13/26');
    expect(shortDate(UP, 'fr')).toBe('13/12/2026');
  });

  it('a broken date in a stored document does not break the list', () => {
    const list = sidebarEntries(
      [doc('x', 't', 'ka', Number.POSITIVE_INFINITY)],
      'x',
      '',
      'en',
      new FactsCache(),
    );
    expect(list[0]!.meta).toBe('1 zita · —');
  });
});

describe('the facts cache', () => {
  it('converts a document again only when its text changes', () => {
    const seen: string[] = [];
    const cache = new FactsCache((latin, blocks) => {
      seen.push(latin);
      return factsOfLayout(blocks.layout(latin));
    });
    const others = Array.from({ length: 50 }, (_, i) => doc(`o${i}`, '', `ka ${i}`));
    let cur = doc('c', '', 'b');
    sidebarEntries([cur, ...others], 'c', '', 'en', cache);
    expect(seen.length).toBe(51);
    seen.length = 0;
    for (const latin of ['ba', 'bal', 'bale']) {
      cur = { ...cur, latin };
      sidebarEntries([cur, ...others], 'c', '', 'en', cache);
    }
    expect(seen).toEqual(['ba', 'bal', 'bale']);
  });

  it('the document being edited keeps its block layout: untouched blocks are not converted again', () => {
    const layouts: BlockLayout[] = [];
    const cache = new FactsCache((latin, blocks) => {
      const layout = blocks.layout(latin);
      layouts.push(layout);
      return factsOfLayout(layout);
    });
    const para = 'mbote mama '.repeat(200) + '\n';
    let cur = doc('c', '', para.repeat(20));
    const other = doc('o', '', 'ka');
    sidebarEntries([cur, other], 'c', '', 'en', cache);
    cur = { ...cur, latin: cur.latin + 'k' };
    const [entry] = sidebarEntries([cur, other], 'c', '', 'en', cache);
    const [before, after] = [layouts[0]!, layouts.at(-1)!];
    expect(after.blocks.length).toBe(before.blocks.length + 1);
    expect(after.blocks.slice(0, -1).every((b, i) => b.tokens === before.blocks[i]!.tokens)).toBe(true);
    expect(entry!.meta.split(' ')[0]).toBe(String(docFacts(cur.latin).zita));
    expect(docFacts(cur.latin).zita).toBe(20 * 800 + 1);
  });

  it("the editor's layout of the current text is used as it is; a layout of another text is not", () => {
    const seen: string[] = [];
    const cache = new FactsCache((latin, blocks) => {
      seen.push(latin);
      return factsOfLayout(blocks.layout(latin));
    });
    const layout = new BlockCache().layout('mbote mama');
    const [entry] = sidebarEntries([doc('c', '', 'mbote mama')], 'c', '', 'en', cache, layout);
    expect(seen).toEqual([]);
    expect(entry!.preview).toBe(toGlyphString('mbote mama'));
    sidebarEntries([doc('c', '', 'mbote mamas')], 'c', '', 'en', cache, layout);
    expect(seen).toEqual(['mbote mamas']);
  });

  it('a search looks at the current title and text after an edit', () => {
    const cache = new FactsCache();
    const d = doc('a', 'one', 'ka');
    expect(sidebarEntries([d], 'a', 'two', 'en', cache)).toHaveLength(0);
    expect(sidebarEntries([{ ...d, title: 'two' }], 'a', 'two', 'en', cache)).toHaveLength(1);
    expect(sidebarEntries([{ ...d, latin: 'twofold' }], 'a', 'twofold', 'en', cache)).toHaveLength(1);
  });

  it('forgets deleted documents', () => {
    const seen: string[] = [];
    const cache = new FactsCache((latin, blocks) => {
      seen.push(latin);
      return factsOfLayout(blocks.layout(latin));
    });
    sidebarEntries([doc('a', '', 'x'), doc('b', '', 'y')], 'a', '', 'en', cache);
    sidebarEntries([doc('b', '', 'y')], 'b', '', 'en', cache);
    sidebarEntries([doc('a', '', 'x'), doc('b', '', 'y')], 'a', '', 'en', cache);
    expect(seen).toEqual(['x', 'y', 'x']);
  });
});
