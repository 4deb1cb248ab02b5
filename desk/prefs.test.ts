import { describe, expect, it } from 'vitest';
import { MemoryStorage } from '../app/testStorage';
import { DEFAULT_PREFS, DeskPrefsStore, mergePrefs, prefsFrom } from './prefs';

const stored = (value: string) => new MemoryStorage({ 'velmora.desk': value });

describe('loading desk preferences', () => {
  it.each([
    ['no entry', new MemoryStorage()],
    ['text that is not JSON', stored('{nope')],
    ['a JSON list', stored('[1,2]')],
    ['a JSON string', stored('"both"')],
    ['JSON null', stored('null')],
  ])('%s gives the defaults', (_name, kv) => {
    expect(new DeskPrefsStore(kv).prefs).toEqual(DEFAULT_PREFS);
  });

  it('takes each field only when it has the right type', () => {
    const p = prefsFrom({
      view: 'latin',
      panel: 'sideways',
      zoom: '40',
      rail: false,
      tall: 'yes',
      board: 0,
      side: false,
      sideWidth: 420,
      input: 'basa',
    });
    expect(p).toEqual({
      ...DEFAULT_PREFS,
      view: 'latin',
      rail: false,
      side: false,
      sideWidth: 420,
      input: 'basa',
    });
  });

  it.each([
    [{ zoom: Number.NaN }, DEFAULT_PREFS.zoom],
    [{ zoom: null }, DEFAULT_PREFS.zoom],
    [{ zoom: 80 }, 80],
    [{ zoom: 4 }, 4],
  ])('zoom of %j reads as %s (kept out of range until an update)', (raw, want) => {
    expect(prefsFrom(raw).zoom).toBe(want);
  });

  it('a stored null width is the automatic width; a width that is not a number is too', () => {
    expect(prefsFrom({ sideWidth: null }).sideWidth).toBeNull();
    expect(prefsFrom({ sideWidth: '300px' }).sideWidth).toBeNull();
  });
});

describe('updating desk preferences', () => {
  it('the first update of any field clamps a stored zoom of 80 to 56 and stores the record', () => {
    const kv = stored('{"zoom":80}');
    const s = new DeskPrefsStore(kv);
    expect(s.prefs.zoom).toBe(80);
    s.update({ rail: false });
    expect(s.prefs.zoom).toBe(56);
    expect(kv.json('velmora.desk')).toMatchObject({ zoom: 56, rail: false });
  });

  it('Larger from 32 reaches 56 after six steps and stays there; Smaller stops at 16', () => {
    const kv = new MemoryStorage();
    const s = new DeskPrefsStore(kv);
    const seen: number[] = [];
    for (let i = 0; i < 8; i++) {
      s.update((p) => ({ zoom: p.zoom + 4 }));
      seen.push(s.prefs.zoom);
    }
    expect(seen).toEqual([36, 40, 44, 48, 52, 56, 56, 56]);
    expect(kv.json('velmora.desk')).toMatchObject({ zoom: 56 });
    for (let i = 0; i < 12; i++) s.update((p) => ({ zoom: p.zoom - 4 }));
    expect(s.prefs.zoom).toBe(16);
  });

  it('two updates in one handler keep both', () => {
    const s = new DeskPrefsStore(new MemoryStorage());
    s.update({ panel: 'inspect' });
    s.update((p) => ({ side: !p.side, rail: p.panel === 'inspect' ? false : p.rail }));
    s.update((p) => ({ side: !p.side }));
    expect(s.prefs).toMatchObject({ panel: 'inspect', rail: false, side: true });
  });

  it('fields this version does not know round-trip through load and update', () => {
    const kv = stored('{"view":"glyph","future":{"a":[1,2]},"theme2":"x"}');
    const s = new DeskPrefsStore(kv);
    s.update({ board: false });
    expect(kv.json('velmora.desk')).toEqual({
      ...DEFAULT_PREFS,
      view: 'glyph',
      board: false,
      future: { a: [1, 2] },
      theme2: 'x',
    });
  });

  it('a failed write keeps the new record in use', () => {
    const kv = new MemoryStorage();
    kv.quota = 0;
    const s = new DeskPrefsStore(kv);
    s.update({ view: 'latin' });
    expect(s.prefs.view).toBe('latin');
    expect(kv.map.has('velmora.desk')).toBe(false);
  });

  it('tells its listeners after each update', () => {
    const s = new DeskPrefsStore(new MemoryStorage());
    const views: string[] = [];
    s.subscribe(() => views.push(s.prefs.view));
    s.update({ view: 'glyph' });
    s.update({ view: 'latin' });
    expect(views).toEqual(['glyph', 'latin']);
  });

  it.each([
    ['a width to a whole pixel', { sideWidth: 301.6 }, { sideWidth: 302 }],
    ['back to the automatic width', { sideWidth: null }, { sideWidth: null }],
    ['a zoom step off the grid', { zoom: 33.2 }, { zoom: 33 }],
    ['a value of the wrong type is ignored', { view: 'wide' as never }, { view: 'both' }],
  ])('merges %s', (_name, partial, want) => {
    expect(mergePrefs({ ...DEFAULT_PREFS, sideWidth: 400 }, partial)).toMatchObject(want);
  });
});
