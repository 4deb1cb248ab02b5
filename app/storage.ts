/**
 * The two storage primitives. Every persisted value is one local-storage entry whose key begins
 * with `velmora.` and whose value is JSON text.
 */

/** The part of the Web Storage interface the stores use. */
export interface KeyValue {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/** The page's local storage, or null where it cannot even be reached (blocked, no window). */
export function pageStorage(): KeyValue | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/**
 * Reads `key` as JSON. Gives `fallback` when the entry does not exist, or when reading or parsing
 * fails for any reason; a stored JSON null comes back as null.
 */
export function readStored(key: string, fallback: unknown, kv: KeyValue | null = pageStorage()): unknown {
  try {
    if (!kv) return fallback;
    const text = kv.getItem(key);
    if (text === null) return fallback;
    return JSON.parse(text) as unknown;
  } catch {
    return fallback;
  }
}

/**
 * Writes the JSON text of `value` under `key`. A failed write (storage full or unavailable) does not
 * throw; the result says whether the value reached the storage.
 */
export function writeStored(key: string, value: unknown, kv: KeyValue | null = pageStorage()): boolean {
  try {
    if (!kv) return false;
    kv.setItem(key, JSON.stringify(value));
    return true;
  } catch {
    return false;
  }
}

/** The storage keys, by the name under which the program refers to them. */
export const KEYS = {
  docs: 'velmora.docs',
  lang: 'velmora.lang',
  model: 'velmora.model',
  prog: 'velmora.progress',
  kb: 'velmora.kb',
  color: 'velmora.color',
  theme: 'velmora.theme',
  writeFontSize: 'velmora.writeFontSize',
  tabBarCollapsed: 'velmora.tabBarCollapsed',
  einkMode: 'velmora.einkMode',
  desk: 'velmora.desk',
} as const;
