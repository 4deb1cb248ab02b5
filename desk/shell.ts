/**
 * The desktop shell's commands: the menus and keyboard shortcuts name the same commands, and one
 * function says what each does to the screen, the reader flag and the desk preferences. The shell
 * component carries out the result.
 */
import type { SaveStatus } from '../app/docStore';
import type { ScreenId } from '../app/frame';
import type { Strings } from '../app/strings';
import { ZOOM_STEP, type DeskPrefs } from './prefs';

export type MenuId = 'file' | 'view' | 'insert' | 'go';

export type GoScreen = 'write' | 'read' | 'learn' | 'trace' | 'translate' | 'settings';

export type DeskCommand =
  | 'new'
  | 'delete'
  | 'share'
  | 'exportPage'
  | 'exportImage'
  | 'print'
  | 'boox'
  | 'glyph'
  | 'both'
  | 'latin'
  | 'reader'
  | 'rail'
  | 'side'
  | 'larger'
  | 'smaller'
  | 'color'
  | 'solid'
  | 'palette'
  | 'inspect'
  | 'board'
  | 'input'
  | `go:${GoScreen}`;

/** What the shell acts on outside its own flags. */
export type DeskEffect =
  'newDoc' | 'deleteDoc' | 'share' | 'exportPage' | 'exportImage' | 'print' | 'solid' | 'color';

export interface ShellState {
  screen: ScreenId;
  reader: boolean;
  prefs: DeskPrefs;
  colorFont: boolean;
}

/** One command's outcome: a new screen, reader flag, preference changes and an effect, each optional. */
export interface ShellStep {
  screen?: ScreenId;
  reader?: boolean;
  prefs?: Partial<DeskPrefs>;
  effect?: DeskEffect;
}

export const isWritingScreen = (screen: ScreenId): boolean => screen === 'write' || screen === 'docs';

const VIEW_OF = { glyph: 'glyph', both: 'both', latin: 'latin' } as const;

/**
 * What a command does. `viaKey` is set for keyboard shortcuts, which (unlike the Larger and Smaller
 * menu items) go to write first for the zoom too.
 */
export function commandStep(cmd: DeskCommand, s: ShellState, viaKey = false): ShellStep {
  const toWrite: ShellStep = isWritingScreen(s.screen) ? {} : { screen: 'write' };
  const p = s.prefs;
  switch (cmd) {
    case 'new':
      return { reader: false, screen: 'write', effect: 'newDoc' };
    case 'delete':
      return { effect: 'deleteDoc' };
    case 'share':
      return { effect: 'share' };
    case 'exportPage':
      return { effect: 'exportPage' };
    case 'exportImage':
      return { effect: 'exportImage' };
    case 'print':
      return { effect: 'print' };
    case 'boox':
      return { screen: 'boox' };
    case 'glyph':
    case 'both':
    case 'latin':
      return { ...toWrite, reader: false, prefs: { view: VIEW_OF[cmd] } };
    case 'reader':
      return { ...toWrite, reader: !s.reader };
    case 'rail':
      return { ...toWrite, prefs: { rail: !p.rail } };
    case 'side':
      return { ...toWrite, prefs: { side: !p.side } };
    case 'larger':
    case 'smaller':
      return {
        ...(viaKey ? toWrite : {}),
        prefs: { zoom: p.zoom + (cmd === 'larger' ? ZOOM_STEP : -ZOOM_STEP) },
      };
    case 'color':
      return { effect: 'color' };
    case 'solid':
      return { effect: 'solid' };
    case 'palette':
    case 'inspect':
      return { ...toWrite, prefs: { panel: cmd, side: true } };
    case 'board':
      return { ...toWrite, prefs: { board: !p.board } };
    case 'input':
      return { ...toWrite, prefs: { input: p.input === 'basa' ? 'latin' : 'basa' } };
    default:
      return { reader: false, screen: cmd.slice(3) as GoScreen };
  }
}

/** One menu item as the menu bar draws it. */
export interface MenuEntry {
  cmd: DeskCommand;
  label: string;
  /** Shortcut hint, display only. */
  key?: string;
  /** Drawn as on; absent on items that never are (plain actions). */
  on?: boolean;
}

export interface MenuModel {
  id: MenuId;
  label: string;
  items: MenuEntry[];
}

const readerClosedAnd = (s: ShellState, view: string) => !s.reader && s.prefs.view === view;

/** The four menus with their items, labels, hints and on-states. */
export function buildMenus(s: ShellState, L: Strings, prefix: string): MenuModel[] {
  const d = L.desk;
  const hint = (k: string) => prefix + k;
  const go = (screen: GoScreen, label: string): MenuEntry => ({
    cmd: `go:${screen}`,
    label,
    on: screen === 'write' ? isWritingScreen(s.screen) : s.screen === screen,
  });
  return [
    {
      id: 'file',
      label: d.menuFile,
      items: [
        { cmd: 'new', label: L.newDoc, key: hint('N') },
        { cmd: 'delete', label: d.deleteDoc },
        { cmd: 'share', label: L.share },
        { cmd: 'exportPage', label: d.exportPage },
        { cmd: 'exportImage', label: d.exportImage },
        { cmd: 'print', label: d.print, key: hint('P') },
        { cmd: 'boox', label: L.boox },
      ],
    },
    {
      id: 'view',
      label: d.menuView,
      items: [
        { cmd: 'glyph', label: d.glyphsOnly, key: hint('1'), on: readerClosedAnd(s, 'glyph') },
        { cmd: 'both', label: d.split, key: hint('2'), on: readerClosedAnd(s, 'both') },
        { cmd: 'latin', label: d.latinOnly, key: hint('3'), on: readerClosedAnd(s, 'latin') },
        { cmd: 'reader', label: d.reader, key: hint('4'), on: s.reader },
        { cmd: 'rail', label: d.documents, key: hint('B'), on: s.prefs.rail },
        { cmd: 'side', label: d.sidePanel, key: hint('J'), on: s.prefs.side },
        { cmd: 'larger', label: d.larger, key: hint('+') },
        { cmd: 'smaller', label: d.smaller, key: hint('\u2212') },
        { cmd: 'color', label: d.colorByGroup, on: s.colorFont },
        { cmd: 'solid', label: d.solid },
      ],
    },
    {
      id: 'insert',
      label: d.menuInsert,
      items: [
        { cmd: 'palette', label: d.palette, on: s.prefs.side && s.prefs.panel === 'palette' },
        { cmd: 'inspect', label: d.inspector, on: s.prefs.side && s.prefs.panel === 'inspect' },
        { cmd: 'board', label: d.board, key: hint('K'), on: s.prefs.board },
        { cmd: 'input', label: d.basaKeys, key: hint('M'), on: s.prefs.input === 'basa' },
      ],
    },
    {
      id: 'go',
      label: d.menuGo,
      items: [
        go('write', L.tabs[1]!),
        go('read', L.tabs[2]!),
        go('learn', L.tabs[3]!),
        go('trace', L.tabs[4]!),
        go('translate', L.tabs[5]!),
        go('settings', L.settings),
      ],
    },
  ];
}

const SHORTCUTS: Readonly<Record<string, DeskCommand>> = {
  n: 'new',
  '1': 'glyph',
  '2': 'both',
  '3': 'latin',
  '4': 'reader',
  '=': 'larger',
  '+': 'larger',
  '-': 'smaller',
  b: 'rail',
  k: 'board',
  j: 'side',
  m: 'input',
};

/** Commands a held key may repeat; the others create or switch something and act once per press. */
const REPEATABLE: ReadonlySet<DeskCommand> = new Set(['larger', 'smaller']);

export type KeyLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'> & { repeat?: boolean };

/**
 * The shortcut a key press names: Ctrl or ⌘ held, Alt not; Shift plays no part. `act` is false for an
 * auto-repeat of a command that must run once per press (its default is still suppressed).
 */
export function shortcutOf(e: KeyLike): { cmd: DeskCommand; act: boolean } | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey || typeof e.key !== 'string') return null;
  const cmd = SHORTCUTS[e.key.toLowerCase()];
  if (!cmd) return null;
  return { cmd, act: !e.repeat || REPEATABLE.has(cmd) };
}

/** "⌘" on Apple platforms, else "Ctrl+". */
export function shortcutPrefix(platform: string): string {
  return /Mac|iPhone|iPad/.test(platform) ? '⌘' : 'Ctrl+';
}

/** The name the menu bar shows for a screen; nothing on the writing screens. */
export function screenLabel(screen: ScreenId, L: Strings): string {
  if (isWritingScreen(screen)) return '';
  if (screen === 'boox') return L.boox;
  if (screen === 'settings') return L.settings;
  const i = ['docs', 'write', 'read', 'learn', 'trace', 'translate'].indexOf(screen);
  return L.tabs[i] ?? '';
}

/** The shared text of Share: the glyphs, and the Latin in brackets when there is any. */
export function shareBody(glyphs: string, latin: string): string {
  return latin === '' ? glyphs : `${glyphs}\n\n(${latin})`;
}

/** A saved path as the toast shows it: a home folder (/home/NAME or /Users/NAME) becomes "~". */
export function shownPath(path: string): string {
  return path.replace(/^\/(?:home|Users)\/[^/]+(?=\/|$)/, '~');
}

/** A short message in the status slot, for `ms` milliseconds; `undo` adds an Undo button. */
export interface Toast {
  text: string;
  ms: number;
  undo?: () => void;
}

export const TOAST_MS = 1800;
export const SAVED_TO_MS = 5000;
export const UNDO_MS = 6000;

/**
 * What the status slot shows: the toast, else "Saving…" while the documents are being saved, else the
 * save state. A failed last write shows "Couldn't save", never "saved locally". `hot` draws it in the
 * accent colour.
 */
export function statusText(
  toast: Toast | null,
  status: SaveStatus,
  L: Strings,
): { text: string; hot: boolean; failed: boolean } {
  if (toast) return { text: toast.text, hot: true, failed: false };
  if (status === 'failed') return { text: L.notSaved, hot: false, failed: true };
  if (status === 'saving') return { text: L.saving, hot: true, failed: false };
  return { text: L.desk.savedLocally, hot: false, failed: false };
}
