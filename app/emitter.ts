/** The subscribe half of every store: listeners run after each change. */
export class Emitter {
  private readonly listeners = new Set<() => void>();
  /** Grows by one at every change, so a late subscriber can tell that it missed one. */
  version = 0;

  subscribe(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => {
      this.listeners.delete(fn);
    };
  }

  protected emit(): void {
    this.version += 1;
    for (const fn of [...this.listeners]) fn();
  }
}
