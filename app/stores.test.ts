import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ConnectionStatus } from './connection';
import { RETRY_MS } from './pendingWrites';
import { ProgressStore } from './progressStore';
import { SettingsStore } from './settingsStore';
import { FakeWindow, MemoryStorage } from './testStorage';

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('settings store', () => {
  it('defaults on empty storage', () => {
    const s = new SettingsStore(new MemoryStorage());
    expect(s).toMatchObject({
      lang: 'en',
      kb: null,
      colorFont: false,
      theme: 'system',
      einkMode: false,
      writeFontSize: null,
      model: 'absent',
      pct: 0,
    });
  });

  it.each([
    ['kb wheel reads as hand', { 'velmora.kb': '"wheel"' }, { kb: 'hand' }],
    ['kb basa', { 'velmora.kb': '"basa"' }, { kb: 'basa' }],
    ['model downloading reads absent', { 'velmora.model': '"downloading"' }, { model: 'absent' }],
    ['model ready', { 'velmora.model': '"ready"' }, { model: 'ready' }],
    ['color 1 is off', { 'velmora.color': '1' }, { colorFont: false }],
    ['color "true" is off', { 'velmora.color': '"true"' }, { colorFont: false }],
    ['color true is on', { 'velmora.color': 'true' }, { colorFont: true }],
    ['eink "yes" is off', { 'velmora.einkMode': '"yes"' }, { einkMode: false }],
    ['theme dark', { 'velmora.theme': '"dark"' }, { theme: 'dark' }],
    ['an unknown theme reads as system', { 'velmora.theme': '"sepia"' }, { theme: 'system' }],
    [
      'a huge garbage theme reads as system',
      { 'velmora.theme': JSON.stringify('x'.repeat(5_000_000)) },
      { theme: 'system' },
    ],
    ['lang fr', { 'velmora.lang': '"fr"' }, { lang: 'fr' }],
    ['an unknown lang reads as en', { 'velmora.lang': '"de"' }, { lang: 'en' }],
    ['a lang named like an object member reads as en', { 'velmora.lang': '"constructor"' }, { lang: 'en' }],
    ['an unknown kb reads as none', { 'velmora.kb': '"qwerty"' }, { kb: null }],
    ['kb that is not a string', { 'velmora.kb': '3' }, { kb: null }],
    ['theme that is not a string', { 'velmora.theme': '{"x":1}' }, { theme: 'system' }],
    ['lang that is not a string', { 'velmora.lang': '[1]' }, { lang: 'en' }],
    ['font size number', { 'velmora.writeFontSize': '30' }, { writeFontSize: 30 }],
    ['tab bar collapsed', { 'velmora.tabBarCollapsed': 'true' }, { tabBarCollapsed: true }],
    ['tab bar "yes" is open', { 'velmora.tabBarCollapsed': '"yes"' }, { tabBarCollapsed: false }],
    ['font size text', { 'velmora.writeFontSize': '"big"' }, { writeFontSize: null }],
    [
      'unreadable JSON everywhere',
      { 'velmora.lang': '{', 'velmora.kb': '{', 'velmora.theme': '{' },
      { lang: 'en', kb: null, theme: 'system' },
    ],
  ])('%s', (_name, stored, want) => {
    expect(new SettingsStore(new MemoryStorage(stored))).toMatchObject(want);
  });

  it('setters and toggles store at once', () => {
    const kv = new MemoryStorage();
    const s = new SettingsStore(kv);
    let calls = 0;
    s.subscribe(() => calls++);
    s.setLang('fr');
    s.setKb('type');
    s.setTheme('dark');
    s.setWriteFontSize(40);
    s.toggleColorFont();
    s.toggleEinkMode();
    s.toggleEinkMode();
    s.toggleTabBarCollapsed();
    expect(calls).toBe(8);
    expect(Object.fromEntries(kv.map)).toEqual({
      'velmora.lang': '"fr"',
      'velmora.kb': '"type"',
      'velmora.theme': '"dark"',
      'velmora.writeFontSize': '40',
      'velmora.color': 'true',
      'velmora.einkMode': 'false',
      'velmora.tabBarCollapsed': 'true',
    });
    s.setWriteFontSize(null);
    expect(kv.map.get('velmora.writeFontSize')).toBe('null');
  });

  it('the pack install counts up in 220 ms steps, ignores taps while running, then is ready', () => {
    const kv = new MemoryStorage();
    const s = new SettingsStore(kv, () => 0.5); // 7.5 per step: 14 steps to 100
    s.startDownload();
    expect(s.model).toBe('downloading');
    vi.advanceTimersByTime(220);
    expect(s.pct).toBe(7.5);
    s.startDownload();
    expect(s.pct).toBe(7.5);
    vi.advanceTimersByTime(220 * 12);
    expect(s.model).toBe('downloading');
    expect(s.pct).toBe(97.5);
    vi.advanceTimersByTime(220);
    expect(s).toMatchObject({ model: 'ready', pct: 100 });
    expect(kv.map.get('velmora.model')).toBe('"ready"');
    vi.advanceTimersByTime(2200);
    expect(s.pct).toBe(100);
    s.removeModel();
    expect(s).toMatchObject({ model: 'absent', pct: 0 });
    expect(kv.map.get('velmora.model')).toBe('"absent"');
  });

  it('removeModel stops an install in progress', () => {
    const s = new SettingsStore(new MemoryStorage(), () => 0);
    s.startDownload();
    vi.advanceTimersByTime(440);
    s.removeModel();
    vi.advanceTimersByTime(10_000);
    expect(s).toMatchObject({ model: 'absent', pct: 0 });
  });
});

describe('progress store', () => {
  it.each([
    ['missing', undefined],
    ['not JSON', '{'],
    ['a list', '[1,2]'],
    ['false and wrong-typed fields', '{"traceI":false,"tPassed":"3","learned":null}'],
    [
      'negative, huge and endless numbers',
      '{"traceI":-4,"tPassed":1e300,"learned":9007199254740993,"streak":-0.5}',
    ],
  ])('%s record reads all counters as 0', (_name, stored) => {
    const kv = new MemoryStorage(stored === undefined ? {} : { 'velmora.progress': stored });
    expect(new ProgressStore(kv).prog).toEqual({ traceI: 0, tPassed: 0, learned: 0, streak: 0 });
  });

  it('a fractional counter reads as the whole number below it', () => {
    const kv = new MemoryStorage({ 'velmora.progress': '{"traceI":2.7,"tPassed":9007199254740991}' });
    expect(new ProgressStore(kv).prog).toMatchObject({ traceI: 2, tPassed: 9007199254740991 });
  });

  it('counts answers and traces, and reset stores an empty record', () => {
    const kv = new MemoryStorage({ 'velmora.progress': '{"learned":4,"streak":2}' });
    const p = new ProgressStore(kv);
    p.bumpStreak(true);
    expect(p.prog).toMatchObject({ learned: 5, streak: 3 });
    p.bumpStreak(false);
    expect(p.prog).toMatchObject({ learned: 5, streak: 0 });
    p.bumpTracePassed();
    p.advanceTrace();
    expect(kv.json('velmora.progress')).toEqual({ traceI: 1, tPassed: 1, learned: 5, streak: 0 });
    p.reset();
    expect(kv.map.get('velmora.progress')).toBe('{}');
    expect(p.prog).toEqual({ traceI: 0, tPassed: 0, learned: 0, streak: 0 });
    expect(new ProgressStore(kv).prog).toEqual({ traceI: 0, tPassed: 0, learned: 0, streak: 0 });
  });
});

describe('failed settings and progress writes', () => {
  it.each([
    [
      'a setting',
      (kv: MemoryStorage, win: FakeWindow) => new SettingsStore(kv, Math.random, win),
      (s: SettingsStore | ProgressStore) => (s as SettingsStore).setLang('pt'),
      'velmora.lang',
      'pt',
    ],
    [
      'the pack state',
      (kv: MemoryStorage, win: FakeWindow) => new SettingsStore(kv, Math.random, win),
      (s: SettingsStore | ProgressStore) => (s as SettingsStore).removeModel(),
      'velmora.model',
      'absent',
    ],
    [
      'progress',
      (kv: MemoryStorage, win: FakeWindow) => new ProgressStore(kv, win),
      (s: SettingsStore | ProgressStore) => (s as ProgressStore).bumpStreak(true),
      'velmora.progress',
      { traceI: 0, tPassed: 0, learned: 1, streak: 1 },
    ],
    [
      'a progress reset',
      (kv: MemoryStorage, win: FakeWindow) => new ProgressStore(kv, win),
      (s: SettingsStore | ProgressStore) => (s as ProgressStore).reset(),
      'velmora.progress',
      {},
    ],
  ] as const)(
    '%s that did not reach the storage is reported, retried, and then saved',
    (_name, make, change, key, want) => {
      const kv = new MemoryStorage();
      const win = new FakeWindow();
      const s = make(kv, win);
      expect(s.writeFailed).toBe(false);
      kv.broken = true;
      change(s);
      expect(s.writeFailed).toBe(true);
      vi.advanceTimersByTime(RETRY_MS);
      expect(s.writeFailed).toBe(true);
      kv.broken = false;
      let seen = 0;
      s.subscribe(() => seen++);
      win.hide();
      expect(s.writeFailed).toBe(false);
      expect(kv.json(key)).toEqual(want);
      expect(seen).toBe(1);
      s.dispose();
    },
  );
});

describe('connection status', () => {
  function fakeWindow(
    protocol: string,
    onLine: boolean,
    ready?: Promise<unknown>,
    extra: object = {},
  ): Window {
    const target = new EventTarget();
    return Object.assign(target, extra, {
      location: { protocol },
      navigator: { onLine, ...(ready ? { serviceWorker: { ready } } : {}) },
    }) as unknown as Window;
  }

  it('follows online and offline events', () => {
    const win = fakeWindow('http:', false);
    const c = new ConnectionStatus(win);
    expect(c.online).toBe(false);
    win.dispatchEvent(new Event('online'));
    expect(c.online).toBe(true);
    win.dispatchEvent(new Event('offline'));
    expect(c.online).toBe(false);
    c.dispose();
    win.dispatchEvent(new Event('online'));
    expect(c.online).toBe(false);
  });

  it('worker state: ready over http once the registration is ready, none elsewhere', async () => {
    vi.useRealTimers();
    const web = new ConnectionStatus(fakeWindow('https:', true, Promise.resolve()));
    expect(web.sw).toBe('pending');
    await Promise.resolve();
    expect(web.sw).toBe('ready');
    const failed = new ConnectionStatus(fakeWindow('http:', true, Promise.reject(new Error('no'))));
    await Promise.resolve();
    expect(failed.sw).toBe('pending');
    expect(new ConnectionStatus(fakeWindow('velmora:', true, Promise.resolve())).sw).toBe('none');
    expect(new ConnectionStatus(fakeWindow('http:', true)).sw).toBe('none');
  });

  it('offline readiness: the worker cache being ready, or the desktop program that holds every file', async () => {
    vi.useRealTimers();
    const host = new ConnectionStatus(
      fakeWindow('velmora:', true, undefined, { velmoraHost: { invoke() {} } }),
    );
    expect([host.sw, host.inHost, host.offlineReady]).toEqual(['none', true, true]);
    expect(new ConnectionStatus(fakeWindow('velmora:', true)).offlineReady).toBe(false);
    const web = new ConnectionStatus(fakeWindow('https:', true, Promise.resolve()));
    expect(web.offlineReady).toBe(false);
    await Promise.resolve();
    expect(web.offlineReady).toBe(true);
  });

  it('holds an install prompt and shows it once', () => {
    const win = fakeWindow('http:', true);
    const c = new ConnectionStatus(win);
    c.install();
    expect(c.canInstall).toBe(false);
    const prompt = vi.fn(() => Promise.resolve());
    const e = Object.assign(new Event('beforeinstallprompt', { cancelable: true }), { prompt });
    win.dispatchEvent(e);
    expect(e.defaultPrevented).toBe(true);
    expect(c.canInstall).toBe(true);
    c.install();
    c.install();
    expect(prompt).toHaveBeenCalledTimes(1);
    expect(c.canInstall).toBe(false);
  });
});
