import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  DocStore,
  freshId,
  listJson,
  mergeDocs,
  relativeAge,
  repairDocs,
  wordCount,
  type Document,
} from './docStore';
import { RETRY_MS } from './pendingWrites';
import { readStored, writeStored } from './storage';
import { runIsolated } from './testIsolated';
import { FakeWindow, MemoryStorage, SharedStorage } from './testStorage';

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
    ['not JSON', 'not json at all', true],
    ['JSON null', 'null', false],
    ['blank', '  ', false],
    ['an object', '{"id":"d5","title":"x"}', true],
    ['a number', '17', true],
    ['a string', '"docs"', true],
  ])(
    'a stored value that is %s gives the samples and is replaced, kept as a backup first',
    (_name, stored, backup) => {
      const kv = new MemoryStorage({ 'velmora.docs': stored });
      const s = new DocStore(kv);
      expect(s.docs.map((d) => d.id)).toEqual(['d1', 'd2']);
      expect(kv.json('velmora.docs')).toEqual(s.docs);
      expect(kv.map.get('velmora.docsBackup')).toBe(backup ? stored : undefined);
      expect(s.saveStatus).toBe('saved');
    },
  );

  it('an unreadable list is not replaced while its backup cannot be written, and is once it can', () => {
    const garbage = `[${'x'.repeat(200)}`;
    const kv = new MemoryStorage({ 'velmora.docs': garbage });
    kv.quota = garbage.length * 1.5;
    const s = new DocStore(kv);
    expect(s.docs.map((d) => d.id)).toEqual(['d1', 'd2']);
    expect(kv.map.get('velmora.docs')).toBe(garbage);
    expect(kv.map.has('velmora.docsBackup')).toBe(false);
    expect(s.saveStatus).toBe('failed');
    s.touch({ latin: 'kua' });
    expect(kv.map.get('velmora.docs')).toBe(garbage);
    kv.quota = Infinity;
    vi.advanceTimersByTime(RETRY_MS);
    expect(kv.map.get('velmora.docsBackup')).toBe(garbage);
    expect((kv.json('velmora.docs') as Document[])[0]).toMatchObject({ id: 'd1', latin: 'kua' });
    expect(s.saveStatus).toBe('saved');
  });

  it.each(['1e300', '-1e300', '9007199254740993'])(
    'dates of %s repeat in the list: the start ends, with the dates repaired',
    async (up) => {
      vi.useRealTimers(); // the worker's time limit runs on real time
      const stored = `[{"up":${up}},{"up":${up}},{"id":"d7","up":${up}}]`;
      const docs = await runIsolated<Document[]>(
        new URL('./docStore.ts', import.meta.url).pathname,
        `(m, text) => {
          const map = new Map([['velmora.docs', text]]);
          const kv = { getItem: (k) => map.get(k) ?? null, setItem: (k, v) => void map.set(k, v) };
          return new m.DocStore(kv).docs;
        }`,
        stored,
        5000,
      );
      expect(docs).toHaveLength(3);
      expect(new Set(docs.map((d) => d.id)).size).toBe(3);
      expect(docs[2]!.id).toBe('d7');
      for (const d of docs) expect(Math.abs(d.up - Date.now())).toBeLessThan(60_000);
    },
    20_000,
  );

  it.each([
    ['stored as the store writes it', JSON.stringify([{ id: 'd5', title: 't', latin: 'kua', up: 5 }]), 0],
    ['an empty list', '[]', 0],
    ['missing', undefined, 1],
    ['needing a repair', JSON.stringify([{ id: 'd5', title: 't', latin: 'kua', up: '5' }]), 1],
    ['needing a migration', JSON.stringify([{ id: 'd7', title: 'Nkunga wa Kongo', latin: '', up: 5 }]), 1],
    ['stored with other spacing', '[ {"id":"d5","title":"t","latin":"kua","up":5} ]', 1],
  ])('a start writes the list back only when it differs from what is stored: %s', (_name, stored, writes) => {
    const kv = new MemoryStorage(stored === undefined ? {} : { 'velmora.docs': stored });
    const setItem = vi.spyOn(kv, 'setItem');
    const s = new DocStore(kv);
    expect(setItem).toHaveBeenCalledTimes(writes);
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
    [8.64e15, 8.64e15],
    [-8.64e15, -8.64e15],
    [8.64e15 + 1, NOW],
    [-8.64e15 - 1, NOW],
    [1e300, NOW],
    [Infinity, NOW],
    [12.6, 13],
  ])('a stored date of %d reads as %d (a Date must be able to hold it)', (up, want) => {
    expect(repairDocs([{ id: 'd3', up }], NOW)![0]!.up).toBe(want);
  });

  it.each([
    [5, ['d5', 'd6', 'd8'], 'd7'],
    [5, [], 'd5'],
    [1e300, [], 'd0'],
    [NaN, ['d0'], 'd1'],
    [-1e300, ['d0', 'd1', 'd2'], 'd3'],
  ])('freshId(%d, %j) = %s', (ms, taken, want) => {
    expect(freshId(ms, new Set(taken))).toBe(want);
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

  it('the stored text is the JSON of the list as it is now, through edits, new, deleted and other-tab documents', () => {
    // Documents already written keep their JSON; a stale one would show here as a byte difference.
    const kv = new MemoryStorage();
    const s = new DocStore(kv);
    const stored = () => kv.map.get('velmora.docs');
    const awkward = ['"quoted" \\ back', 'line\nbreak\ttab', 'mbote 😀', 'lone \ud800 half', ''];
    const steps: [string, () => void][] = [
      ['edit the current one', () => s.edit('kua')],
      ['edit it again', () => s.edit(awkward[0]!)],
      ['retitle', () => s.editTitle(awkward[2]!)],
      ['create with content', () => void s.createDocWithContent(awkward[1]!, awkward[3]!)],
      ['edit the new one', () => s.edit(awkward[4]!)],
      ['switch and edit', () => (s.setCurId('d2'), s.edit('nsango'))],
      ['delete one', () => s.deleteDoc('d1')],
      [
        'another tab changes one',
        () => {
          const theirs = JSON.parse(stored()!) as Document[];
          theirs[0] = { ...theirs[0]!, latin: 'from the other tab', up: NOW + 9_000 };
          kv.setItem('velmora.docs', JSON.stringify(theirs));
          s.edit('after it');
        },
      ],
    ];
    for (const [what, step] of steps) {
      vi.advanceTimersByTime(1000);
      step();
      expect(stored(), what).toBe(JSON.stringify(s.docs));
    }
    expect(listJson([])).toBe('[]');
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
    ['\u00a0kua\u2003mbote\u3000\ufeff', 2],
    ['ñ\u2028é\u200bx', 2],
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

describe('a failed write is tried again until it reaches the storage', () => {
  it.each([
    ['after a short wait', (_win: FakeWindow) => vi.advanceTimersByTime(RETRY_MS)],
    ['when the page is closed', (win: FakeWindow) => win.dispatchEvent(new Event('pagehide'))],
    ['when the page is hidden', (win: FakeWindow) => win.hide()],
  ])('%s', (_name, trigger) => {
    const kv = new MemoryStorage();
    const win = new FakeWindow();
    const s = new DocStore(kv, win);
    kv.broken = true;
    s.touch({ latin: 'kept at last' });
    vi.advanceTimersByTime(RETRY_MS * 3);
    expect(s.saveStatus).toBe('failed');
    kv.broken = false;
    let seen = 0;
    s.subscribe(() => seen++);
    trigger(win);
    expect((kv.json('velmora.docs') as Document[])[0]?.latin).toBe('kept at last');
    expect(s.saveStatus).toBe('saved');
    expect(seen).toBeGreaterThan(0);
    s.dispose();
  });

  it('stops trying once written, and a visible page does not count as hidden', () => {
    const kv = new MemoryStorage();
    const win = new FakeWindow();
    const s = new DocStore(kv, win);
    kv.broken = true;
    s.touch({ latin: 'a' });
    kv.broken = false;
    win.dispatchEvent(new Event('visibilitychange'));
    expect(s.saveStatus).toBe('failed');
    vi.advanceTimersByTime(RETRY_MS);
    expect(s.saveStatus).toBe('saved');
    expect(vi.getTimerCount()).toBe(0);
    s.dispose();
  });
});

describe('merging the list another tab stored', () => {
  const doc = (id: string, up: number, latin = id): Document => ({ id, title: '', latin, up });
  const A = doc('d1000000000001', 1);
  const B = doc('d1000000000002', 2);
  const X = doc('d1000000000005', 5);
  const Y = doc('d1000000000006', 6);
  it.each<[string, Document[], Document[], Document[], Document[]]>([
    ['nothing changed', [A, B], [A, B], [A, B], [A, B]],
    ['each side created one: both kept, newest first', [A], [Y, A], [X, A], [Y, X, A]],
    ['the other side created one: it comes first', [A], [A], [X, A], [X, A]],
    [
      'the other side changed one later',
      [A, B],
      [A, B],
      [A, doc(B.id, 9, 'theirs')],
      [A, doc(B.id, 9, 'theirs')],
    ],
    [
      'this side changed one later',
      [A, B],
      [A, doc(B.id, 9, 'ours')],
      [A, doc(B.id, 7, 'theirs')],
      [A, doc(B.id, 9, 'ours')],
    ],
    ['a tie keeps this side', [A], [doc(A.id, 4, 'ours')], [doc(A.id, 4, 'theirs')], [doc(A.id, 4, 'ours')]],
    ['the other side deleted one', [A, B], [A, B], [A], [A]],
    ['this side deleted one', [A, B], [A], [A, B], [A]],
    ['deleted there, changed here: kept', [A, B], [A, doc(B.id, 9, 'ours')], [A], [A, doc(B.id, 9, 'ours')]],
    [
      'deleted here, changed there: kept',
      [A, B],
      [A],
      [A, doc(B.id, 9, 'theirs')],
      [A, doc(B.id, 9, 'theirs')],
    ],
  ])('%s', (_name, base, ours, theirs, want) => {
    expect(mergeDocs(base, ours, theirs)).toEqual(want);
  });
});

describe('two tabs on one storage', () => {
  function twoTabs() {
    const shared = new SharedStorage();
    const a = shared.tab();
    const b = shared.tab();
    const tabA = new DocStore(a.kv, a.win);
    const tabB = new DocStore(b.kv, b.win);
    shared.deliver();
    const stored = () => (shared.json('velmora.docs') as Document[]).map((d) => d.id);
    return { shared, tabA, tabB, stored };
  }

  it('a document created in one tab survives the other tab saving, and shows there', () => {
    const { shared, tabA, tabB, stored } = twoTabs();
    const seenB: string[][] = [];
    tabB.subscribe(() => seenB.push(tabB.docs.map((d) => d.id)));
    const created = tabA.createDocWithContent('from A', 'kua');
    shared.deliver();
    expect(seenB.at(-1)).toEqual([created, 'd1', 'd2']);
    vi.setSystemTime(NOW + 10);
    tabB.setCurId('d2');
    tabB.edit('edited in B');
    expect(stored()).toEqual([created, 'd1', 'd2']);
    shared.deliver();
    expect(tabA.docs).toEqual(tabB.docs);
    expect(tabA.docs[2]).toMatchObject({ id: 'd2', latin: 'edited in B', up: NOW + 10 });
  });

  it('writes made before the other tab heard of them are merged, not overwritten', () => {
    const { shared, tabA, tabB, stored } = twoTabs();
    const first = tabA.createDocWithContent('A', 'a');
    vi.setSystemTime(NOW + 1);
    const second = tabB.createDocWithContent('B', 'b');
    expect(stored()).toEqual([second, first, 'd1', 'd2']);
    shared.deliver();
    expect(tabA.docs.map((d) => d.id)).toEqual([second, first, 'd1', 'd2']);
    expect(tabA.curId).toBe(first);
  });

  it('a deletion reaches the other tab and is not brought back by its next save', () => {
    const { shared, tabA, tabB, stored } = twoTabs();
    tabB.setCurId('d2');
    tabA.deleteDoc('d2');
    shared.deliver();
    expect(tabB.docs.map((d) => d.id)).toEqual(['d1']);
    expect(tabB.curId).toBe('d1');
    tabB.edit('still here');
    expect(stored()).toEqual(['d1']);
  });

  it('listens no more once disposed', () => {
    const { shared, tabA, tabB } = twoTabs();
    tabB.dispose();
    tabA.createDoc();
    shared.deliver();
    expect(tabB.docs).toHaveLength(2);
  });
});
