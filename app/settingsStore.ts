import { Emitter } from './emitter';
import { KEYS, pageStorage, readStored, writeStored, type KeyValue } from './storage';

export type ModelState = 'absent' | 'downloading' | 'ready';

/** One step of the simulated translation-pack install. */
export const PACK_STEP_MS = 220;

/** Reads the stored keyboard name; `wheel` is the older name of the handwriting keyboard. */
export function storedKb(v: unknown): string | null {
  if (typeof v !== 'string') return null;
  return v === 'wheel' ? 'hand' : v;
}

/** The user's choices, each stored under its own key the moment it changes. */
export class SettingsStore extends Emitter {
  lang: string;
  kb: string | null;
  colorFont: boolean;
  theme: string;
  einkMode: boolean;
  writeFontSize: number | null;
  model: ModelState;
  pct = 0;
  private timer: ReturnType<typeof setInterval> | undefined;

  constructor(
    private readonly kv: KeyValue | null = pageStorage(),
    private readonly random: () => number = Math.random,
  ) {
    super();
    const lang = readStored(KEYS.lang, 'en', kv);
    this.lang = typeof lang === 'string' ? lang : 'en';
    this.kb = storedKb(readStored(KEYS.kb, null, kv));
    this.colorFont = readStored(KEYS.color, false, kv) === true;
    const theme = readStored(KEYS.theme, 'system', kv);
    this.theme = typeof theme === 'string' ? theme : 'system';
    this.einkMode = readStored(KEYS.einkMode, false, kv) === true;
    const size = readStored(KEYS.writeFontSize, null, kv);
    this.writeFontSize = typeof size === 'number' && Number.isFinite(size) ? size : null;
    this.model = readStored(KEYS.model, 'absent', kv) === 'ready' ? 'ready' : 'absent';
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
        writeStored(KEYS.model, 'ready', this.kv);
        this.model = 'ready';
      }
      this.emit();
    }, PACK_STEP_MS);
  }

  removeModel(): void {
    clearInterval(this.timer);
    this.timer = undefined;
    writeStored(KEYS.model, 'absent', this.kv);
    this.model = 'absent';
    this.pct = 0;
    this.emit();
  }

  dispose(): void {
    clearInterval(this.timer);
  }

  private put(key: string, value: unknown): void {
    writeStored(key, value, this.kv);
    this.emit();
  }
}
