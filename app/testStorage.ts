import type { KeyValue } from './storage';

/**
 * In-memory storage for tests. `quota` caps the total characters held (a write beyond it throws
 * like a full storage); `broken` makes every access throw like unavailable storage.
 */
export class MemoryStorage implements KeyValue {
  readonly map = new Map<string, string>();
  quota = Infinity;
  broken = false;

  constructor(entries: Record<string, string> = {}) {
    for (const [k, v] of Object.entries(entries)) this.map.set(k, v);
  }

  getItem(key: string): string | null {
    if (this.broken) throw new Error('SecurityError: storage unavailable');
    return this.map.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    if (this.broken) throw new Error('SecurityError: storage unavailable');
    let used = key.length + value.length;
    for (const [k, v] of this.map) if (k !== key) used += k.length + v.length;
    if (used > this.quota) throw new Error('QuotaExceededError');
    this.map.set(key, value);
  }

  json(key: string): unknown {
    const v = this.map.get(key);
    return v === undefined ? undefined : JSON.parse(v);
  }
}

/** A stand-in window: events, and the page's visibility for `visibilitychange`. */
export class FakeWindow extends EventTarget {
  readonly document: { visibilityState: DocumentVisibilityState } = { visibilityState: 'visible' };

  /** Hides the page the way a browser does: the state changes, then the event fires. */
  hide(): void {
    this.document.visibilityState = 'hidden';
    this.dispatchEvent(new Event('visibilitychange'));
  }
}

/**
 * One storage shared by several tabs. Each tab writes through its own view; as in a browser, the
 * other tabs learn of a write by a `storage` event that arrives later (when `deliver` is called).
 */
export class SharedStorage extends MemoryStorage {
  private readonly queue: { to: FakeWindow; key: string; oldValue: string | null; newValue: string }[] = [];
  private readonly wins: FakeWindow[] = [];

  /** A new tab: its view of the storage and its window. */
  tab(): { kv: KeyValue; win: FakeWindow } {
    const win = new FakeWindow();
    this.wins.push(win);
    const kv: KeyValue = {
      getItem: (key) => this.getItem(key),
      setItem: (key, value) => {
        const oldValue = this.map.get(key) ?? null;
        this.setItem(key, value);
        for (const to of this.wins) if (to !== win) this.queue.push({ to, key, oldValue, newValue: value });
      },
    };
    return { kv, win };
  }

  /** Delivers the `storage` events of every write so far. */
  deliver(): void {
    for (const { to, ...fields } of this.queue.splice(0))
      to.dispatchEvent(Object.assign(new Event('storage'), fields));
  }
}
