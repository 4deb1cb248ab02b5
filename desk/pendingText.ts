/**
 * The typed text of the desktop editor on its way to the document store. A keystroke's text is drawn
 * at once and stored right after the frame that shows it, so storing the whole document list never
 * delays the glyphs on the screen. Every change is stored; keys that arrive within one frame are
 * stored together, with the latest text.
 */
import type { DocStore } from '../app/docStore';

export type Schedule = (run: () => void) => void;

export class PendingText {
  private pending: { id: string; text: string } | null = null;
  private scheduled = false;

  constructor(
    private readonly docs: DocStore,
    private readonly schedule: Schedule,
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
    this.schedule(() => {
      this.scheduled = false;
      this.flush();
    });
  }

  /** Stores the waiting text now, into the document it was typed in. */
  flush(): void {
    const p = this.pending;
    if (!p) return;
    this.pending = null;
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
