import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Strings } from '../app/strings';
import { GLYPH_FACE } from '../app/theme';
import { decodeMandombe } from '../script';
import { blockEnds } from '../write/blocks';

/**
 * The reading cut into the same blocks as long glyph texts: each block is laid out only while it is
 * near the visible area, so a long paste costs the reading's visible part only.
 */
function readingBlocks(reading: string): string[] {
  const out: string[] = [];
  let start = 0;
  for (const end of blockEnds(reading)) {
    out.push(reading.slice(start, end));
    start = end;
  }
  return out;
}

/** Sets a text area's height to its content's, so it grows and shrinks with the text. */
function fitHeight(el: HTMLTextAreaElement): void {
  el.style.height = 'auto';
  const border = el.offsetHeight - el.clientHeight;
  el.style.height = `${el.scrollHeight + border}px`;
}

/** Paste Mandombe and see its Latin reading. */
export function ReadScreen({
  L,
  initialText,
  onConsumedInitialText,
}: {
  L: Strings;
  initialText?: string | null;
  onConsumedInitialText?: () => void;
}) {
  const [text, setText] = useState(() => initialText ?? '');
  const box = useRef<HTMLTextAreaElement>(null);

  useEffect(() => {
    if (initialText === null || initialText === undefined) return;
    setText(initialText);
    onConsumedInitialText?.();
  }, [initialText]);

  useLayoutEffect(() => {
    if (box.current) fitHeight(box.current);
  }, [text]);

  const reading = useMemo(() => decodeMandombe(text), [text]);
  const blocks = useMemo(() => readingBlocks(reading), [reading]);

  return (
    <div class="screen read">
      <header>
        <p class="eyebrow">{L.readEyebrow}</p>
        <h1 class="screen-title">{L.readTitle}</h1>
      </header>
      <textarea
        ref={box}
        class="mandombe-input read-input"
        data-testid="read-text"
        rows={3}
        value={text}
        placeholder={L.readPlaceholder}
        aria-label={L.readPlaceholder}
        spellcheck={false}
        style={{ fontFamily: GLYPH_FACE }}
        onInput={(e) => setText(e.currentTarget.value)}
      />
      <div class={`read-out${text === '' ? ' empty' : ''}`} data-testid="read-out" aria-live="polite">
        {text === ''
          ? L.readEmpty
          : blocks.map((b, i) => (
              <div class="read-block" key={i}>
                {b}
              </div>
            ))}
      </div>
      <p class="read-note">{L.readNote}</p>
    </div>
  );
}
