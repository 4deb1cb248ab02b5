import { ConnectionStatus } from './connection';
import { DocStore } from './docStore';
import { ProgressStore } from './progressStore';
import { SettingsStore } from './settingsStore';
import type { KeyValue } from './storage';

/** The four stores the app root creates once and hands to the screens. */
export interface Stores {
  docs: DocStore;
  settings: SettingsStore;
  progress: ProgressStore;
  conn: ConnectionStatus;
}

/**
 * The stores over one storage and one window: the window's events drive the connection status, the
 * retries of failed writes and the changes other tabs make.
 */
export function createStores(kv: KeyValue | null, win: Window): Stores {
  return {
    docs: new DocStore(kv, win),
    settings: new SettingsStore(kv, Math.random, win),
    progress: new ProgressStore(kv, win),
    conn: new ConnectionStatus(win),
  };
}
