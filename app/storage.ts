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

/** The text stored under `key`; null when there is none or the storage cannot be read. */
export function readText(key: string, kv: KeyValue | null = pageStorage()): string | null {
  try {
    return kv ? kv.getItem(key) : null;
  } catch {
    return null;
  }
}

/** Stores `text` under `key` as it is; false when it did not reach the storage. */
export function writeText(key: string, text: string, kv: KeyValue | null = pageStorage()): boolean {
  try {
    if (!kv) return false;
    kv.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

/** Parses stored JSON text; `fallback` for no text or text that is not JSON. */
export function parseStored(text: string | null, fallback: unknown): unknown {
  if (text === null) return fallback;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return fallback;
  }
}

/**
 * Reads `key` as JSON. Gives `fallback` when the entry does not exist, or when reading or parsing
 * fails for any reason; a stored JSON null comes back as null.
 */
export function readStored(key: string, fallback: unknown, kv: KeyValue | null = pageStorage()): unknown {
  return parseStored(readText(key, kv), fallback);
}

/**
 * Writes the JSON text of `value` under `key`. A failed write (storage full or unavailable) does not
 * throw; the result says whether the value reached the storage.
 */
export function writeStored(key: string, value: unknown, kv: KeyValue | null = pageStorage()): boolean {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch {
    return false;
  }
  return writeText(key, text, kv);
}

/** The storage keys, by the name under which the program refers to them. */
export const KEYS = {
  docs: 'velmora.docs',
  /** A stored document list that could not be read, kept as it was before the samples replaced it. */
  docsBackup: 'velmora.docsBackup',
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
