import type { CSSProperties } from 'preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Strings } from '../app/strings';
import { GLYPH_FACE } from '../app/theme';
import { ChunkReader } from './readingChunks';

/** Whether the page sizes text areas to their content itself (the style sheet asks for it). */
const sizesItself = typeof CSS !== 'undefined' && CSS.supports?.('field-sizing', 'content') === true;

/**
 * Sets a text area's height to its content's, so it grows and shrinks with the text. Only where the
 * page cannot do it itself: reading the height lays the whole text out once more.
 */
function fitHeight(el: HTMLTextAreaElement): void {
  el.style.height = 'auto';
  const border = el.offsetHeight - el.clientHeight;
  el.style.height = `${el.scrollHeight + border}px`;
}

/** A reading block's length, for the height it is given before it is first laid out. */
const unitsStyle = (units: number) => ({ '--read-units': String(units) }) as unknown as CSSProperties;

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
    if (box.current && !sizesItself) fitHeight(box.current);
  }, [text]);

  const reader = useMemo(() => new ChunkReader(), []);
  const blocks = useMemo(() => reader.read(text), [text]);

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
              <div class="read-block" key={i} style={unitsStyle(b.length)}>
                {b}
              </div>
            ))}
      </div>
      <p class="read-note">{L.readNote}</p>
    </div>
  );
}
