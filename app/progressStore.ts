import { Emitter } from './emitter';
import { PendingWrites, type PageWindow } from './pendingWrites';
import { KEYS, pageStorage, readStored, type KeyValue } from './storage';

/** Learning progress, stored whole under `velmora.progress`. */
export interface Progress {
  traceI: number;
  tPassed: number;
  learned: number;
  streak: number;
}

/** A stored counter as a whole number from 0 up to the largest exact one; anything else counts 0. */
function counter(v: unknown): number {
  return typeof v === 'number' && v >= 0 && v <= Number.MAX_SAFE_INTEGER ? Math.floor(v) : 0;
}

/** Reads a stored progress record; a missing, false, negative or non-numeric field counts 0. */
export function readProgress(raw: unknown): Progress {
  const r = raw !== null && typeof raw === 'object' ? (raw as Record<string, unknown>) : {};
  return {
    traceI: counter(r.traceI),
    tPassed: counter(r.tPassed),
    learned: counter(r.learned),
    streak: counter(r.streak),
  };
}

export class ProgressStore extends Emitter {
  prog: Progress;
  private readonly writes: PendingWrites;

  constructor(kv: KeyValue | null = pageStorage(), win: PageWindow | null = null) {
    super();
    this.prog = readProgress(readStored(KEYS.prog, {}, kv));
    this.writes = new PendingWrites(kv, win, () => this.emit());
  }

  /** True while the record has not reached the storage (it is being retried): it must not look saved. */
  get writeFailed(): boolean {
    return this.writes.failed;
  }

  bumpStreak(correct: boolean): void {
    const p = this.prog;
    this.save(correct ? { ...p, streak: p.streak + 1, learned: p.learned + 1 } : { ...p, streak: 0 });
  }

  bumpTracePassed(): void {
    this.save({ ...this.prog, tPassed: this.prog.tPassed + 1 });
  }

  advanceTrace(): void {
    this.save({ ...this.prog, traceI: this.prog.traceI + 1 });
  }

  reset(): void {
    this.writes.put(KEYS.prog, {});
    this.prog = { traceI: 0, tPassed: 0, learned: 0, streak: 0 };
    this.emit();
  }

  private save(p: Progress): void {
    this.prog = p;
    this.writes.put(KEYS.prog, p);
    this.emit();
  }

  dispose(): void {
    this.writes.dispose();
  }
}
