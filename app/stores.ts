import { ConnectionStatus } from './connection';
import { DocStore } from './docStore';
import { ProgressStore } from './progressStore';
import { SettingsStore } from './settingsStore';

/** The four stores the app root creates once and hands to the screens. */
export interface Stores {
  docs: DocStore;
  settings: SettingsStore;
  progress: ProgressStore;
  conn: ConnectionStatus;
}

export function createStores(): Stores {
  return { docs: new DocStore(), settings: new SettingsStore(), progress: new ProgressStore(), conn: new ConnectionStatus() };
}
