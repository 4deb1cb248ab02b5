import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DocStore, freshId, relativeAge, repairDocs, wordCount, type Document } from './docStore';
import { readStored, writeStored } from './storage';
import { MemoryStorage } from './testStorage';

const NOW = Date.UTC(2026, 11, 13, 9, 0, 0);

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('readStored and writeStored', () => {
  it.each([
    ['missing entry', new MemoryStorage(), 'fb'],
    ['text that is not JSON', new MemoryStorage({ k: '{oops' }), 'fb'],
    ['stored JSON null', new MemoryStorage({ k: 'null' }), null],
    ['a stored number', new MemoryStorage({ k: '42' }), 42],
  ])('%s', (_name, kv, want) => {
    expect(readStored('k', 'fb', kv)).toEqual(want);
  });

  it('gives the fallback when storage cannot be read or reached', () => {
    const kv = new MemoryStorage({ k: '1' });
    kv.broken = true;
    expect(readStored('k', 'fb', kv)).toBe('fb');
    expect(readStored('k', 'fb', null)).toBe('fb');
  });

  it('reports a failed write instead of throwing', () => {
    const kv = new MemoryStorage();
    expect(writeStored('k', { a: 1 }, kv)).toBe(true);
    expect(kv.map.get('k')).toBe('{"a":1}');
    kv.quota = 5;
    expect(writeStored('k', 'longer than five', kv)).toBe(false);
    kv.broken = true;
    expect(writeStored('k', 1, kv)).toBe(false);
    expect(writeStored('k', 1, null)).toBe(false);
  });
});

describe('loading the document list', () => {
  it('first start: two samples, d1 current, written back', () => {
    const kv = new MemoryStorage();
    const s = new DocStore(kv);
    expect(s.docs.map((d) => d.id)).toEqual(['d1', 'd2']);
    expect(s.curId).toBe('d1');
    expect(s.docs[0]).toEqual({
      id: 'd1',
      title: 'Umuntu ngumuntu ngabantu',
      latin: 'Umuntu ngumuntu ngabantu.',
      up: NOW - 7_200_000,
    });
    expect(s.docs[1]?.up).toBe(NOW - 90_000_000);
    expect(kv.json('velmora.docs')).toEqual(s.docs);
  });

  it.each([
    ['not JSON', 'not json at all'],
    ['JSON null', 'null'],
    ['an object', '{"id":"d5","title":"x"}'],
    ['a number', '17'],
    ['a string', '"docs"'],
  ])('a stored value that is %s gives the samples and is replaced', (_name, stored) => {
    const kv = new MemoryStorage({ 'velmora.docs': stored });
    const s = new DocStore(kv);
    expect(s.docs.map((d) => d.id)).toEqual(['d1', 'd2']);
    expect(kv.json('velmora.docs')).toEqual(s.docs);
  });

  it('an empty list stays empty', () => {
    const s = new DocStore(new MemoryStorage({ 'velmora.docs': '[]' }));
    expect(s.docs).toEqual([]);
    expect(s.curId).toBeNull();
    expect(s.cur()).toEqual({ id: '', title: '', latin: '', up: 0 });
  });

  it('repairs damaged documents field by field and drops none', () => {
    const stored = [
      { id: 'd9', title: 'fine', latin: 'kua', up: 5 },
      { id: 'd9', title: 'same id twice', latin: 'a', up: 7 },
      { title: 12, latin: null, up: 'yesterday' },
      'not a record',
      { id: '', latin: 'no id', up: 5 },
    ];
    const docs = repairDocs(stored, NOW) as Document[];
    expect(docs).toHaveLength(5);
    expect(docs[0]).toEqual({ id: 'd9', title: 'fine', latin: 'kua', up: 5 });
    expect(docs[1]).toMatchObject({ title: 'same id twice', latin: 'a', up: 7 });
    expect(docs[2]).toMatchObject({ title: '12', latin: '', up: NOW });
    expect(docs[3]).toMatchObject({ title: '', latin: '', up: NOW });
    expect(docs[4]).toMatchObject({ latin: 'no id', up: 5 });
    const ids = docs.map((d) => d.id);
    expect(new Set(ids).size).toBe(5);
    for (const id of ids) expect(id).toMatch(/^d\d+$/);
  });

  it.each([
    [
      'd1 emptied by the user',
      { id: 'd1', title: 'mine', latin: '  \n', up: 3 },
      { title: 'Umuntu ngumuntu ngabantu', latin: 'Umuntu ngumuntu ngabantu.', up: 3 },
    ],
    [
      'd1 with the old sample text',
      { id: 'd1', title: 'x', latin: 'Nkala mzuri, nyota moja.\nKongo na Lingala.', up: 3 },
      { latin: 'Umuntu ngumuntu ngabantu.' },
    ],
    [
      'd1 with the user’s own text',
      { id: 'd1', title: 'x', latin: 'kua', up: 3 },
      { title: 'x', latin: 'kua' },
    ],
    [
      'the old letter title',
      { id: 'd7', title: 'Letter to Mama Pellisk', latin: 'a', up: 3 },
      { title: 'Letter to Mama Quarnel' },
    ],
    [
      'the old song title',
      { id: 'd7', title: 'Nkunga wa Kongo', latin: 'a', up: 3 },
      { title: 'Umuntu ngumuntu ngabantu', latin: 'a' },
    ],
  ])('migration: %s', (_name, doc, want) => {
    const kv = new MemoryStorage({ 'velmora.docs': JSON.stringify([doc]) });
    const s = new DocStore(kv);
    expect(s.docs[0]).toMatchObject({ ...want, id: doc.id });
    expect(kv.json('velmora.docs')).toEqual(s.docs);
  });
});

describe('document operations', () => {
  it('creates documents at the front, current, stored; same-millisecond ids differ', () => {
    const kv = new MemoryStorage();
    const s = new DocStore(kv);
    const a = s.createDoc();
    const b = s.createDocWithContent('T', 'kua');
    expect(a).toBe(`d${NOW}`);
    expect(b).toBe(`d${NOW + 1}`);
    expect(s.docs.map((d) => d.id)).toEqual([b, a, 'd1', 'd2']);
    expect(s.curId).toBe(b);
    expect(s.cur()).toEqual({ id: b, title: 'T', latin: 'kua', up: NOW });
    expect(kv.json('velmora.docs')).toEqual(s.docs);
    expect(freshId(5, new Set(['d5', 'd6', 'd8']))).toBe('d7');
  });

  it('deleting the current document makes the first remaining one current; the last leaves none', () => {
    const kv = new MemoryStorage();
    const s = new DocStore(kv);
    s.setCurId('d2');
    s.deleteDoc('d2');
    expect(s.curId).toBe('d1');
    s.deleteDoc('d1');
    expect(s.docs).toEqual([]);
    expect(s.curId).toBeNull();
    expect(s.cur()).toEqual({ id: '', title: '', latin: '', up: 0 });
    expect(kv.json('velmora.docs')).toEqual([]);
  });

  it('deleting another document keeps the current one', () => {
    const s = new DocStore(new MemoryStorage());
    s.deleteDoc('d2');
    expect(s.curId).toBe('d1');
  });

  it('touch merges into the current document, stores the list and keeps order', () => {
    const kv = new MemoryStorage();
    const s = new DocStore(kv);
    s.setCurId('d2');
    vi.setSystemTime(NOW + 1000);
    s.touch({ latin: 'kua' });
    expect(s.docs.map((d) => d.id)).toEqual(['d1', 'd2']);
    expect(s.docs[1]).toEqual({ id: 'd2', title: 'Letter to Mama Quarnel', latin: 'kua', up: NOW + 1000 });
    s.touch({ title: 'New' });
    expect(s.docs[1]).toMatchObject({ title: 'New', latin: 'kua' });
    expect(kv.json('velmora.docs')).toEqual(s.docs);
  });

  it('the saving indicator lasts 700 ms after the last touch', () => {
    const s = new DocStore(new MemoryStorage());
    const seen: boolean[] = [];
    s.subscribe(() => seen.push(s.saving));
    s.touch({ latin: 'a' });
    vi.advanceTimersByTime(500);
    s.touch({ latin: 'ab' });
    vi.advanceTimersByTime(699);
    expect(s.saving).toBe(true);
    vi.advanceTimersByTime(1);
    expect(s.saving).toBe(false);
    expect(seen.at(-1)).toBe(false);
  });

  it('touch without a current document stores the list unchanged and runs the indicator', () => {
    const kv = new MemoryStorage();
    const s = new DocStore(kv);
    s.setCurId('gone');
    const before = structuredClone(s.docs);
    s.touch({ latin: 'x' });
    expect(s.docs).toEqual(before);
    expect(s.saving).toBe(true);
  });
});

describe('edits from the Write screens', () => {
  it.each([
    ['text', (s: DocStore) => s.edit('kua'), { title: '', latin: 'kua' }],
    ['title', (s: DocStore) => s.editTitle('kua'), { title: 'kua', latin: '' }],
  ] as const)('the first %s edit of an empty list creates a document holding it', (_name, act, want) => {
    const kv = new MemoryStorage({ 'velmora.docs': '[]' });
    const s = new DocStore(kv);
    act(s);
    expect(s.docs).toHaveLength(1);
    expect(s.cur()).toMatchObject({ ...want, id: `d${NOW}`, up: NOW });
    expect(kv.json('velmora.docs')).toEqual(s.docs);
    vi.setSystemTime(NOW + 5);
    act(s);
    expect(s.docs).toHaveLength(1);
    expect(s.cur().up).toBe(NOW + 5);
  });

  it('an edit lands in the shown document when curId names none', () => {
    const kv = new MemoryStorage();
    const s = new DocStore(kv);
    s.setCurId('gone');
    expect(s.cur().id).toBe('d1');
    s.edit('mbote');
    expect(s.curId).toBe('d1');
    expect(s.docs.map((d) => d.latin)).toEqual(['mbote', 'Mbote mama, nsango nini?']);
    expect(kv.json('velmora.docs')).toEqual(s.docs);
    expect(s.saving).toBe(true);
  });
});

describe('a failed write is never reported as saved', () => {
  it.each([
    [
      'full',
      (kv: MemoryStorage): void => void (kv.quota = 10),
      (kv: MemoryStorage): void => void (kv.quota = Infinity),
    ],
    [
      'unavailable',
      (kv: MemoryStorage): void => void (kv.broken = true),
      (kv: MemoryStorage): void => void (kv.broken = false),
    ],
  ])('storage %s', (_name, breakIt, mend) => {
    const kv = new MemoryStorage();
    const s = new DocStore(kv);
    expect(s.saveStatus).toBe('saved');
    breakIt(kv);
    s.touch({ latin: 'lost' });
    expect(s.writeFailed).toBe(true);
    expect(s.saveStatus).toBe('failed');
    vi.advanceTimersByTime(700);
    expect(s.saving).toBe(false);
    expect(s.saveStatus).toBe('failed');
    expect(s.cur().latin).toBe('lost');
    mend(kv);
    s.touch({ latin: 'kept' });
    expect(s.saveStatus).toBe('saving');
    vi.advanceTimersByTime(700);
    expect(s.saveStatus).toBe('saved');
    expect((kv.json('velmora.docs') as Document[])[0]?.latin).toBe('kept');
  });

  it('a start on unavailable storage shows the samples and reports the failed write', () => {
    const kv = new MemoryStorage();
    kv.broken = true;
    const s = new DocStore(kv);
    expect(s.docs.map((d) => d.id)).toEqual(['d1', 'd2']);
    expect(s.saveStatus).toBe('failed');
  });
});

describe('card helpers', () => {
  it.each([
    [undefined, 0],
    ['', 0],
    ['   \n\t ', 0],
    ['kua', 1],
    ['  mbote   mama,\n nsango  ', 3],
  ])('wordCount(%j) = %i', (text, n) => {
    expect(wordCount(text)).toBe(n);
  });

  it.each([
    [0, 'now'],
    [29_000, 'now'],
    [30_000, '1m'],
    [59.4 * 60_000, '59m'],
    [59.6 * 60_000, '1h'],
    [36 * 3_600_000, '2d'],
    [-5 * 60_000, 'now'],
  ])('relativeAge %i ms ago = %s', (ago, text) => {
    expect(relativeAge(NOW - ago, NOW)).toBe(text);
  });
});
