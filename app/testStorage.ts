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
