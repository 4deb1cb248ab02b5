/** Pure pieces of the app frame: screens and tabs, entry points, derived texts. */
import type { Document, SaveStatus } from './docStore';
import type { ModelState } from './settingsStore';
import type { Strings } from './strings';

export type ScreenId = 'docs' | 'write' | 'read' | 'learn' | 'trace' | 'translate' | 'boox' | 'settings';

export const SCREENS: readonly ScreenId[] = [
  'docs',
  'write',
  'read',
  'learn',
  'trace',
  'translate',
  'boox',
  'settings',
];

/** The tab bar, in order: the screen and the word whose first two glyphs the tab shows. */
export const TABS: readonly { key: ScreenId; word: string }[] = [
  { key: 'docs', word: 'velmora' },
  { key: 'write', word: 'soneka' },
  { key: 'read', word: 'tanga' },
  { key: 'learn', word: 'longa' },
  { key: 'trace', word: 'tanga' },
  { key: 'translate', word: 'mbandu' },
];

/** The window event that opens the Read screen; its `detail` is the text to read. */
export const OPEN_READ_EVENT = 'velmora:openRead';

/** Width from which the desktop workspace takes the window. */
export const WIDE_QUERY = '(min-width: 960px)';

/** The text of a `#read=` address hash, or null when there is none or it is not valid percent-encoding. */
export function readHashText(hash: string): string | null {
  const m = /^#read=(.+)$/s.exec(hash);
  if (!m) return null;
  try {
    return decodeURIComponent(m[1]!);
  } catch {
    return null;
  }
}

/**
 * Ctrl+P or ⌘+P in either case, never with Alt held. Some key events carry no key at all (form
 * autofill sends such keydown events); they are never the shortcut.
 */
export function isPrintShortcut(
  e: Partial<Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>>,
): boolean {
  return (
    Boolean(e.ctrlKey || e.metaKey) && !e.altKey && typeof e.key === 'string' && e.key.toLowerCase() === 'p'
  );
}

/** Size of the stored document list as shown in Settings: whole KB, at least 1. */
export function storageSizeText(docs: readonly Document[]): string {
  return `${Math.max(1, Math.round(JSON.stringify(docs).length / 1024))} KB`;
}

/** The translation-pack button: Remove when installed, the percentage while installing, else Download. */
export function packLabel(L: Strings, model: ModelState, pct: number): string {
  if (model === 'ready') return L.remove;
  if (model === 'downloading') return `${Math.round(pct)}%`;
  return L.get;
}

/** The save state text of the screens. */
export function saveText(L: Strings, status: SaveStatus): string {
  return status === 'failed' ? L.notSaved : status === 'saving' ? L.saving : L.saved;
}
