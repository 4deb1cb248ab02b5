// Long jobs written as generators: each `yield` marks a point where the job may pause. The same job
// runs straight through for callers that want a plain result, or in time slices on the page so that
// the interface keeps drawing between slices.

/** A job that pauses at each `yield` and finally returns T. */
export type Work<T> = Generator<void, T, void>;

/** Runs a job to its end without pausing. */
export function runNow<T>(work: Work<T>): T {
  for (;;) {
    const step = work.next();
    if (step.done) return step.value;
  }
}

export interface SliceOptions {
  /** Longest stretch of work between two pauses, in milliseconds. */
  sliceMs?: number;
  /** Stops the job at its next pause; the promise then rejects with the signal's reason. */
  signal?: AbortSignal;
  /** How to give the thread back; the next task by default. */
  pause?: () => Promise<void>;
  /** The clock the slices are measured with. */
  now?: () => number;
}

/** Gives the thread back for one task: a message to ourselves, which is not throttled like a timer. */
export function nextTask(): Promise<void> {
  if (typeof MessageChannel !== 'function') return new Promise((resolve) => setTimeout(resolve, 0));
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** Runs a job in slices of at most about `sliceMs`, pausing between them. */
export async function runSliced<T>(work: Work<T>, options: SliceOptions = {}): Promise<T> {
  const { sliceMs = 25, signal, pause = nextTask, now = () => performance.now() } = options;
  let start = now();
  try {
    for (;;) {
      signal?.throwIfAborted();
      const step = work.next();
      if (step.done) return step.value;
      if (now() - start >= sliceMs) {
        await pause();
        start = now();
      }
    }
  } finally {
    // An abandoned job releases what it holds (its `finally` blocks run).
    work.return(undefined as never);
  }
}
