/**
 * The typed text of the desktop editor on its way to the document store. A keystroke's text is drawn
 * at once and stored right after the frame that shows it, so storing the whole document list never
 * delays the glyphs on the screen. Keys that arrive before it is stored are stored together, with the
 * latest text.
 *
 * Storing writes the whole list (half a megabyte with fifty long documents), and while it runs the
 * next key waits. So after a write that took `d` ms the next one waits until `WRITE_SPACING` × `d`
 * has passed, and at least `WRITE_GAP_MS`: a key after a pause is stored right after its frame, while
 * keys that keep coming are stored together a few times a second, instead of once a frame. (Where the
 * storage is written by another process, as in the desktop window, a write's cost hardly shows on this
 * thread, yet that process copies the whole list each time and takes the processor from drawing.)
 * The latest text is always stored; a page that is hidden or closed stores what waits at once
 * (`flush`).
 */
import type { DocStore } from '../app/docStore';

export type Schedule = (run: () => void) => void;
/** Runs `run` after `ms` milliseconds. */
export type Later = (ms: number, run: () => void) => void;

/** How many times a write's own duration passes before the next write (after the first). */
export const WRITE_SPACING = 4;
/**
 * The least time from the end of one write to the next while keys keep coming: below the document
 * store's "Saving…" time, so the indicator stays on for as long as typed text waits.
 */
export const WRITE_GAP_MS = 500;

export class PendingText {
  private pending: { id: string; text: string } | null = null;
  private scheduled = false;
  /** No write before this time (the clock's), set from the last write's duration. */
  private notBefore = -Infinity;

  constructor(
    private readonly docs: DocStore,
    private readonly schedule: Schedule,
    private readonly clock: () => number = () => performance.now(),
    private readonly later: Later = (ms, run) => void setTimeout(run, ms),
  ) {}

  /** The text to show for document `id`: what was typed and is not stored yet, else what is stored. */
  textFor(id: string, stored: string): string {
    return this.pending !== null && this.pending.id === id ? this.pending.text : stored;
  }

  get waiting(): boolean {
    return this.pending !== null;
  }

  /** Takes the new text of document `id` and arranges for it to be stored. */
  set(id: string, text: string): void {
    this.pending = { id, text };
    if (this.scheduled) return;
    this.scheduled = true;
    this.schedule(() => this.due());
  }

  /** The scheduled run: stores now, or once the spacing after the last write has passed. */
  private due(): void {
    const wait = this.pending === null ? 0 : this.notBefore - this.clock();
    if (wait > 0) {
      this.later(wait, () => this.due());
      return;
    }
    this.scheduled = false;
    this.flush();
  }

  /** Stores the waiting text now, into the document it was typed in. */
  flush(): void {
    const p = this.pending;
    if (!p) return;
    this.pending = null;
    const started = this.clock();
    this.store(p);
    const ended = this.clock();
    this.notBefore = ended + Math.max(WRITE_GAP_MS, WRITE_SPACING * (ended - started));
  }

  private store(p: { id: string; text: string }): void {
    const { docs } = this;
    const shown = docs.cur().id;
    if (shown === p.id) {
      // The shown document (or, with none stored, the first edit creates one).
      docs.edit(p.text);
    } else if (p.id === '') {
      docs.createDocWithContent('', p.text);
    } else if (docs.docs.some((d) => d.id === p.id)) {
      // Another document came up in between: the text still goes to its own document.
      const keep = docs.curId;
      docs.setCurId(p.id);
      docs.edit(p.text);
      docs.setCurId(keep);
    }
    // A document deleted in between stays deleted.
  }
}
