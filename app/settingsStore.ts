import { Emitter } from './emitter';
import { PendingWrites, type PageWindow } from './pendingWrites';
import { KEYS, pageStorage, readStored, type KeyValue } from './storage';
import { LANGS, type LangCode } from './strings';

export type ModelState = 'absent' | 'downloading' | 'ready';

/** One step of the simulated translation-pack install. */
export const PACK_STEP_MS = 220;

/** The colour themes, in the order Settings offers them. */
export const THEMES = ['system', 'light', 'dark'] as const;

/** The input methods of the Write screen, in the order Settings offers them. */
export const INPUT_METHODS = ['grid', 'hand', 'type', 'basa'] as const;

const isOneOf = <T extends string>(list: readonly T[], v: unknown): v is T =>
  typeof v === 'string' && (list as readonly string[]).includes(v);

/** Reads a stored language code: one with a string table, else `en`. */
export function storedLang(v: unknown): LangCode {
  return isOneOf(LANGS, v) ? v : 'en';
}

/** Reads a stored theme: `system`, `light` or `dark`; anything else is `system`. */
export function storedTheme(v: unknown): string {
  return isOneOf(THEMES, v) ? v : 'system';
}

/**
 * Reads the stored keyboard name: one of the input methods, else none. `wheel` is the older name of
 * the handwriting keyboard.
 */
export function storedKb(v: unknown): string | null {
  if (v === 'wheel') return 'hand';
  return isOneOf(INPUT_METHODS, v) ? v : null;
}

/** The user's choices, each stored under its own key the moment it changes. */
export class SettingsStore extends Emitter {
  lang: string;
  kb: string | null;
  colorFont: boolean;
  theme: string;
  einkMode: boolean;
  writeFontSize: number | null;
  /** Whether the narrow frame's tab bar is folded away. */
  tabBarCollapsed: boolean;
  model: ModelState;
  pct = 0;
  private timer: ReturnType<typeof setInterval> | undefined;
  private readonly writes: PendingWrites;

  constructor(
    kv: KeyValue | null = pageStorage(),
    private readonly random: () => number = Math.random,
    win: PageWindow | null = null,
  ) {
    super();
    this.writes = new PendingWrites(kv, win, () => this.emit());
    this.lang = storedLang(readStored(KEYS.lang, 'en', kv));
    this.kb = storedKb(readStored(KEYS.kb, null, kv));
    this.colorFont = readStored(KEYS.color, false, kv) === true;
    this.theme = storedTheme(readStored(KEYS.theme, 'system', kv));
    this.einkMode = readStored(KEYS.einkMode, false, kv) === true;
    const size = readStored(KEYS.writeFontSize, null, kv);
    this.writeFontSize = typeof size === 'number' && Number.isFinite(size) ? size : null;
    this.tabBarCollapsed = readStored(KEYS.tabBarCollapsed, false, kv) === true;
    this.model = readStored(KEYS.model, 'absent', kv) === 'ready' ? 'ready' : 'absent';
  }

  /** True while a choice has not reached the storage (it is being retried): it must not look saved. */
  get writeFailed(): boolean {
    return this.writes.failed;
  }

  setLang(code: string): void {
    this.lang = code;
    this.put(KEYS.lang, code);
  }

  setKb(name: string): void {
    this.kb = name;
    this.put(KEYS.kb, name);
  }

  setTheme(name: string): void {
    this.theme = name;
    this.put(KEYS.theme, name);
  }

  setWriteFontSize(px: number | null): void {
    this.writeFontSize = px;
    this.put(KEYS.writeFontSize, px);
  }

  toggleColorFont(): void {
    this.colorFont = !this.colorFont;
    this.put(KEYS.color, this.colorFont);
  }

  toggleEinkMode(): void {
    this.einkMode = !this.einkMode;
    this.put(KEYS.einkMode, this.einkMode);
  }

  toggleTabBarCollapsed(): void {
    this.tabBarCollapsed = !this.tabBarCollapsed;
    this.put(KEYS.tabBarCollapsed, this.tabBarCollapsed);
  }

  /** Simulated install of the translation pack: progress in random steps, then `ready`. */
  startDownload(): void {
    if (this.model === 'downloading') return;
    clearInterval(this.timer);
    this.pct = 0;
    this.model = 'downloading';
    this.emit();
    this.timer = setInterval(() => {
      this.pct = Math.min(100, this.pct + 4 + this.random() * 7);
      if (this.pct >= 100) {
        clearInterval(this.timer);
        this.timer = undefined;
        this.writes.put(KEYS.model, 'ready');
        this.model = 'ready';
      }
      this.emit();
    }, PACK_STEP_MS);
  }

  removeModel(): void {
    clearInterval(this.timer);
    this.timer = undefined;
    this.writes.put(KEYS.model, 'absent');
    this.model = 'absent';
    this.pct = 0;
    this.emit();
  }

  dispose(): void {
    clearInterval(this.timer);
    this.writes.dispose();
  }

  private put(key: string, value: unknown): void {
    this.writes.put(key, value);
    this.emit();
  }
}
