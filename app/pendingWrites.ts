import { writeStored, type KeyValue } from './storage';

/** How long a write that failed waits before it is tried again, for as long as it keeps failing. */
export const RETRY_MS = 2000;

/** The part of the window the stores listen to. */
export type PageWindow = Pick<Window, 'addEventListener' | 'removeEventListener'> & {
  readonly document?: { readonly visibilityState?: DocumentVisibilityState };
};

/**
 * The writes of one store that have not reached the storage yet. A write that fails is kept (the
 * latest one per key) and tried again every `RETRY_MS`, and at once when the page is hidden or closed,
 * until it succeeds; `failed` says whether any is still waiting, so a screen never shows it as saved.
 */
export class PendingWrites {
  private readonly pending = new Map<string, () => boolean>();
  private timer: ReturnType<typeof setTimeout> | undefined;
  private readonly off: (() => void)[] = [];

  /** `onRetried` runs after each retry, so the store can show the new state. */
  constructor(
    private readonly kv: KeyValue | null,
    win: PageWindow | null,
    private readonly onRetried: () => void,
  ) {
    if (!win) return;
    const flush = () => this.flush();
    const onVisibility = () => {
      if (win.document?.visibilityState === 'hidden') this.flush();
    };
    win.addEventListener('pagehide', flush);
    win.addEventListener('visibilitychange', onVisibility);
    this.off.push(
      () => win.removeEventListener('pagehide', flush),
      () => win.removeEventListener('visibilitychange', onVisibility),
    );
  }

  get failed(): boolean {
    return this.pending.size > 0;
  }

  /** Stores the JSON text of `value` under `key`; false when it has to wait for a retry. */
  put(key: string, value: unknown): boolean {
    return this.run(key, () => writeStored(key, value, this.kv));
  }

  /**
   * Runs `write`, which gives true once its value reached the storage. A failed one replaces any
   * earlier failed write of the same key and is run again later.
   */
  run(key: string, write: () => boolean): boolean {
    const ok = write();
    if (ok) this.pending.delete(key);
    else this.pending.set(key, write);
    this.arm();
    return ok;
  }

  /** Tries every waiting write again now. */
  flush(): void {
    if (this.pending.size === 0) return;
    for (const [key, write] of [...this.pending]) if (write()) this.pending.delete(key);
    this.arm();
    this.onRetried();
  }

  dispose(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
    for (const f of this.off.splice(0)) f();
  }

  private arm(): void {
    if (this.pending.size === 0) {
      clearTimeout(this.timer);
      this.timer = undefined;
    } else if (this.timer === undefined) {
      this.timer = setTimeout(() => {
        this.timer = undefined;
        this.flush();
      }, RETRY_MS);
    }
  }
}
