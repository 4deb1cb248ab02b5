import { describe, expect, it } from 'vitest';
import { en } from '../app/strings/en';
import { fr } from '../app/strings/fr';
import type { ScreenId } from '../app/frame';
import { DEFAULT_PREFS, type DeskPrefs } from './prefs';
import {
  buildMenus,
  commandStep,
  screenLabel,
  shareBody,
  shortcutOf,
  shortcutPrefix,
  shownPath,
  statusText,
  type DeskCommand,
  type ShellState,
} from './shell';

const state = (over: Partial<ShellState> = {}, prefs: Partial<DeskPrefs> = {}): ShellState => ({
  screen: 'write',
  reader: false,
  colorFont: false,
  ...over,
  prefs: { ...DEFAULT_PREFS, ...prefs },
});

describe('what each command does', () => {
  // From Learn with the reader open: which commands go to write first, which close the reader.
  const learn = state(
    { screen: 'learn', reader: true },
    { rail: true, side: false, board: true, input: 'latin', zoom: 32 },
  );
  it.each<[DeskCommand, object]>([
    ['new', { screen: 'write', reader: false, effect: 'newDoc' }],
    ['delete', { effect: 'deleteDoc' }],
    ['share', { effect: 'share' }],
    ['exportPage', { effect: 'exportPage' }],
    ['exportImage', { effect: 'exportImage' }],
    ['print', { effect: 'print' }],
    ['boox', { screen: 'boox' }],
    ['glyph', { screen: 'write', reader: false, prefs: { view: 'glyph' } }],
    ['both', { screen: 'write', reader: false, prefs: { view: 'both' } }],
    ['latin', { screen: 'write', reader: false, prefs: { view: 'latin' } }],
    ['reader', { screen: 'write', reader: false }],
    ['rail', { screen: 'write', prefs: { rail: false } }],
    ['side', { screen: 'write', prefs: { side: true } }],
    ['larger', { prefs: { zoom: 36 } }],
    ['smaller', { prefs: { zoom: 28 } }],
    ['color', { effect: 'color' }],
    ['solid', { effect: 'solid' }],
    ['palette', { screen: 'write', prefs: { panel: 'palette', side: true } }],
    ['inspect', { screen: 'write', prefs: { panel: 'inspect', side: true } }],
    ['board', { screen: 'write', prefs: { board: false } }],
    ['input', { screen: 'write', prefs: { input: 'basa' } }],
    ['go:write', { screen: 'write', reader: false }],
    ['go:read', { screen: 'read', reader: false }],
    ['go:settings', { screen: 'settings', reader: false }],
  ])('menu %s', (cmd, want) => {
    expect(commandStep(cmd, learn)).toEqual(want);
  });

  it('on a writing screen nothing switches screens first', () => {
    expect(commandStep('glyph', state({ screen: 'docs' }))).toEqual({
      reader: false,
      prefs: { view: 'glyph' },
    });
    expect(commandStep('reader', state({ screen: 'write' }))).toEqual({ reader: true });
  });

  it('the zoom shortcuts go to write first, the menu items do not', () => {
    expect(commandStep('larger', learn, true)).toEqual({ screen: 'write', prefs: { zoom: 36 } });
    expect(commandStep('smaller', learn, false)).toEqual({ prefs: { zoom: 28 } });
  });

  it('Basa keys switches back to Latin', () => {
    expect(commandStep('input', state({}, { input: 'basa' })).prefs).toEqual({ input: 'latin' });
  });
});

describe('shortcuts', () => {
  const key = (
    k: string,
    mods: Partial<{
      ctrlKey: boolean;
      metaKey: boolean;
      altKey: boolean;
      shiftKey: boolean;
      repeat: boolean;
    }> = {},
  ) => ({
    key: k,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    ...mods,
  });
  it.each([
    ['Ctrl+N', key('n', { ctrlKey: true }), 'new'],
    ['⌘N', key('n', { metaKey: true }), 'new'],
    ['Ctrl+Shift+N (upper-case key)', key('N', { ctrlKey: true, shiftKey: true }), 'new'],
    ['Ctrl+1', key('1', { ctrlKey: true }), 'glyph'],
    ['Ctrl+2', key('2', { ctrlKey: true }), 'both'],
    ['Ctrl+3', key('3', { ctrlKey: true }), 'latin'],
    ['Ctrl+4', key('4', { ctrlKey: true }), 'reader'],
    ['Ctrl+=', key('=', { ctrlKey: true }), 'larger'],
    ['Ctrl+Shift+= gives +', key('+', { ctrlKey: true, shiftKey: true }), 'larger'],
    ['Ctrl+-', key('-', { ctrlKey: true }), 'smaller'],
    ['Ctrl+B', key('b', { ctrlKey: true }), 'rail'],
    ['Ctrl+K', key('k', { ctrlKey: true }), 'board'],
    ['Ctrl+J', key('j', { ctrlKey: true }), 'side'],
    ['Ctrl+M', key('m', { ctrlKey: true }), 'input'],
  ])('%s', (_name, e, cmd) => {
    expect(shortcutOf(e)).toEqual({ cmd, act: true });
  });

  it.each([
    ['Ctrl+Alt+1', key('1', { ctrlKey: true, altKey: true })],
    ['a bare 1', key('1')],
    ['Shift+1', key('!', { shiftKey: true })],
    ['Ctrl+P (the root prints)', key('p', { ctrlKey: true })],
    ['Ctrl+X', key('x', { ctrlKey: true })],
    ['a key event without a key', { ctrlKey: true, metaKey: false, altKey: false } as never],
  ])('%s is not a shortcut', (_name, e) => {
    expect(shortcutOf(e)).toBeNull();
  });

  it.each([
    ['new', 'n', false],
    ['glyph', '1', false],
    ['reader', '4', false],
    ['rail', 'b', false],
    ['input', 'm', false],
    ['larger', '=', true],
    ['smaller', '-', true],
  ])('a held key repeating %s acts again: %s', (cmd, k, act) => {
    expect(shortcutOf(key(k, { ctrlKey: true, repeat: true }))).toEqual({ cmd, act });
  });
});

describe('menus', () => {
  const find = (menus: ReturnType<typeof buildMenus>, cmd: DeskCommand) =>
    menus.flatMap((m) => m.items).find((i) => i.cmd === cmd)!;

  it('lists File, View, Insert and Go with their items in order', () => {
    const menus = buildMenus(state(), en, 'Ctrl+');
    expect(menus.map((m) => m.label)).toEqual(['File', 'View', 'Insert', 'Go']);
    expect(menus.map((m) => m.items.map((i) => i.label))).toEqual([
      [
        'New document',
        'Delete this document',
        'Share',
        'Export readable page',
        'Export image',
        'Print',
        'Import Boox',
      ],
      [
        'Glyphs only',
        'Split',
        'Latin only',
        'Reader',
        'Documents',
        'Side panel',
        'Larger',
        'Smaller',
        'Color by group',
        'Solid type (3D)',
      ],
      ['Palette', 'Inspector', 'Board', 'Basa keys'],
      ['Write', 'Read', 'Learn', 'Trace', 'Translate', 'Settings'],
    ]);
  });

  it('shows hints with the platform prefix; Smaller uses the minus sign', () => {
    const hints = (p: string) =>
      buildMenus(state(), en, p)
        .flatMap((m) => m.items)
        .filter((i) => i.key)
        .map((i) => i.key);
    expect(hints('Ctrl+')).toEqual([
      'Ctrl+N',
      'Ctrl+P',
      'Ctrl+1',
      'Ctrl+2',
      'Ctrl+3',
      'Ctrl+4',
      'Ctrl+B',
      'Ctrl+J',
      'Ctrl++',
      'Ctrl+\u2212',
      'Ctrl+K',
      'Ctrl+M',
    ]);
    expect(hints('⌘')[0]).toBe('⌘N');
  });

  it.each<[string, ShellState, DeskCommand[]]>([
    ['defaults on write', state(), ['both', 'rail', 'side', 'palette', 'board', 'go:write']],
    ['reader open', state({ reader: true }), ['reader', 'rail', 'side', 'palette', 'board', 'go:write']],
    [
      'inspector, glyphs, Basa keys, colour, on Learn',
      state(
        { screen: 'learn', colorFont: true },
        { view: 'glyph', panel: 'inspect', input: 'basa', rail: false, board: false },
      ),
      ['glyph', 'side', 'color', 'inspect', 'input', 'go:learn'],
    ],
    [
      'side panel closed: neither tab is on',
      state({ screen: 'docs' }, { side: false }),
      ['both', 'rail', 'board', 'go:write'],
    ],
  ])('items drawn as on: %s', (_name, s, on) => {
    const menus = buildMenus(s, en, 'Ctrl+');
    expect(
      menus
        .flatMap((m) => m.items)
        .filter((i) => i.on)
        .map((i) => i.cmd),
    ).toEqual(on);
  });

  it('plain actions carry no on-state; toggles and choices do', () => {
    const items = buildMenus(state(), en, 'Ctrl+').flatMap((m) => m.items);
    expect(items.filter((i) => i.on === undefined).map((i) => i.cmd)).toEqual([
      'new',
      'delete',
      'share',
      'exportPage',
      'exportImage',
      'print',
      'boox',
      'larger',
      'smaller',
      'solid',
    ]);
  });

  it('takes its labels from the interface language', () => {
    expect(find(buildMenus(state(), fr, 'Ctrl+'), 'go:read').label).toBe(fr.tabs[2]);
  });
});

describe('texts of the shell', () => {
  it.each<[ScreenId, string]>([
    ['write', ''],
    ['docs', ''],
    ['read', 'Read'],
    ['learn', 'Learn'],
    ['trace', 'Trace'],
    ['translate', 'Translate'],
    ['boox', 'Import Boox'],
    ['settings', 'Settings'],
  ])('screen label of %s', (screen, want) => {
    expect(screenLabel(screen, en)).toBe(want);
  });

  it.each([
    ['MacIntel', '⌘'],
    ['iPhone', '⌘'],
    ['iPad', '⌘'],
    ['Linux x86_64', 'Ctrl+'],
    ['Win32', 'Ctrl+'],
    ['', 'Ctrl+'],
  ])('shortcut prefix on %j', (platform, want) => {
    expect(shortcutPrefix(platform)).toBe(want);
  });

  it.each([
    ['', '', ''],
    ['\uE400', '', '\uE400'],
    ['\uE400', 'a', '\uE400\n\n(a)'],
  ])('share text of %j and %j', (glyphs, latin, want) => {
    expect(shareBody(glyphs, latin)).toBe(want);
  });

  it.each([
    ['/home/anna/Downloads/a.html', '~/Downloads/a.html'],
    ['/Users/bo b/Downloads/x (2).html', '~/Downloads/x (2).html'],
    ['/home/anna', '~'],
    ['/root/Downloads/a.html', '/root/Downloads/a.html'],
    ['/srv/home/anna/a.html', '/srv/home/anna/a.html'],
    ['C:\\Users\\anna\\Downloads\\a.html', 'C:\\Users\\anna\\Downloads\\a.html'],
    ['/homeless/a.html', '/homeless/a.html'],
  ])('shown path of %s', (path, want) => {
    expect(shownPath(path)).toBe(want);
  });

  it.each([
    ['a toast first', { text: 'Copied', ms: 1800 }, 'failed', { text: 'Copied', hot: true }],
    [
      'a failed write is never "saved locally"',
      null,
      'failed',
      { text: "Couldn't save", hot: false, failed: true },
    ],
    ['saving', null, 'saving', { text: 'Saving…', hot: true }],
    ['saved', null, 'saved', { text: 'saved locally', hot: false, failed: false }],
  ] as const)('status slot: %s', (_name, toast, status, want) => {
    expect(statusText(toast, status, en)).toMatchObject(want);
  });
});
