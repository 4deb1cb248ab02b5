/** The subscribe half of every store: listeners run after each change. */
export class Emitter {
  private readonly listeners = new Set<() => void>();

  subscribe(fn: () => void): () => void {
    this.listeners.add(fn);
    return () => {
      this.listeners.delete(fn);
    };
  }

  protected emit(): void {
    for (const fn of [...this.listeners]) fn();
  }
}
