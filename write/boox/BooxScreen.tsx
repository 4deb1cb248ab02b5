import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { DocStore } from '../../app/docStore';
import type { Strings } from '../../app/strings';
import { GlyphBlocks, useBlockLayout } from '../GlyphBlocks';
import { loadRecognizer, type RecognizerModel } from '../recognizer';
import { importNote } from './importNote';
import { NOTE_ACCEPT, NOTE_LIMITS, noteTitle } from './noteFile';

type Status = 'idle' | 'busy' | 'error' | 'done';

/** Lets the busy state paint before the work starts. */
const PAINT_PAUSE_MS = 30;

/** Imports handwriting from a Boox `.note` file: pick, recognise, review and edit, open in Write. */
export function BooxScreen({
  docs,
  L,
  onOpenInWrite,
  loadModel = loadRecognizer,
}: {
  docs: DocStore;
  L: Strings;
  onOpenInWrite: () => void;
  /** Where the recogniser comes from; the page's by default. */
  loadModel?: () => Promise<RecognizerModel>;
}) {
  const [status, setStatus] = useState<Status>('idle');
  const [text, setText] = useState('');
  const [fileName, setFileName] = useState('');
  const input = useRef<HTMLInputElement>(null);
  // The import under way: a newer choice or leaving the screen stops it and drops its result.
  const run = useRef<{ stop: AbortController; timer: ReturnType<typeof setTimeout> } | null>(null);
  const layout = useBlockLayout(status === 'done' ? text : '');

  const cancel = () => {
    if (!run.current) return;
    clearTimeout(run.current.timer);
    run.current.stop.abort();
    run.current = null;
  };
  // A layout effect, so that it is in place before the first paint: leaving at once still cancels.
  useLayoutEffect(() => cancel, []);

  const onChoose = (e: Event) => {
    const el = e.currentTarget as HTMLInputElement;
    const file = el.files?.[0];
    // Cleared so that choosing the same file again is a new choice.
    el.value = '';
    if (!file) return;
    cancel();
    const stop = new AbortController();
    setStatus('busy');
    setFileName(file.name);
    const finish = (next: Status, recognised = '') => {
      if (stop.signal.aborted) return;
      run.current = null;
      setText(recognised);
      setStatus(next);
    };
    const timer = setTimeout(async () => {
      try {
        // Checked before reading, so a huge file is never loaded into memory.
        if (file.size > NOTE_LIMITS.fileBytes) throw new RangeError('file too large');
        const model = await loadModel();
        stop.signal.throwIfAborted();
        const bytes = new Uint8Array(await file.arrayBuffer());
        const pages = await importNote(bytes, model, { signal: stop.signal });
        finish(
          'done',
          pages
            .map((p) => p.text)
            .filter((t) => t !== '')
            .join('\n\n'),
        );
      } catch {
        finish('error');
      }
    }, PAINT_PAUSE_MS);
    run.current = { stop, timer };
  };

  const openInWrite = () => {
    docs.createDocWithContent(noteTitle(fileName), text);
    onOpenInWrite();
  };

  const busy = status === 'busy';
  return (
    <div class="screen boox">
      <header>
        <p class="eyebrow">{L.booxEyebrow}</p>
        <h1 class="screen-title">{L.booxTitle}</h1>
      </header>
      <p class="boox-hint">{L.booxHint}</p>
      <input
        ref={input}
        type="file"
        class="boox-file"
        accept={NOTE_ACCEPT}
        tabIndex={-1}
        aria-hidden="true"
        onChange={onChoose}
      />
      <button
        type="button"
        class="boox-pick"
        disabled={busy}
        aria-busy={busy}
        onClick={() => input.current?.click()}
      >
        {busy ? L.booxParsing : L.booxPick}
      </button>
      {status === 'error' && (
        <p class="boox-error" role="alert">
          {L.booxError}
        </p>
      )}
      {status === 'done' && (
        <section class="boox-review">
          <div class="boox-preview-card">
            <GlyphBlocks
              layout={layout}
              tail={text === '' ? ' ' : undefined}
              class="boox-preview"
              aria-hidden="true"
            />
          </div>
          <label class="boox-caption" for="boox-text">
            {L.booxReview}
          </label>
          <textarea
            id="boox-text"
            class="boox-text"
            rows={5}
            value={text}
            onInput={(e) => setText((e.currentTarget as HTMLTextAreaElement).value)}
          />
          <button type="button" class="boox-open" disabled={text.trim() === ''} onClick={openInWrite}>
            {L.openInWrite}
          </button>
        </section>
      )}
    </div>
  );
}
