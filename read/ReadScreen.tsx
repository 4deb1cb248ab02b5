import type { CSSProperties } from 'preact';
import { useEffect, useMemo, useState } from 'preact/hooks';
import { LongTextArea } from '../app/LongTextArea';
import type { Strings } from '../app/strings';
import { GLYPH_FACE } from '../app/theme';
import { ChunkReader } from './readingChunks';

/** The box's text is in the glyph font. */
const GLYPH_BOX = { fontFamily: GLYPH_FACE };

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

  useEffect(() => {
    if (initialText === null || initialText === undefined) return;
    setText(initialText);
    onConsumedInitialText?.();
  }, [initialText]);

  const reader = useMemo(() => new ChunkReader(), []);
  const blocks = useMemo(() => reader.read(text), [text]);

  return (
    <div class="screen read">
      <header>
        <p class="eyebrow">{L.readEyebrow}</p>
        <h1 class="screen-title">{L.readTitle}</h1>
      </header>
      <LongTextArea
        class="read-input"
        areaClass="mandombe-input"
        data-testid="read-text"
        value={text}
        placeholder={L.readPlaceholder}
        aria-label={L.readPlaceholder}
        spellcheck={false}
        boxStyle={GLYPH_BOX}
        charWidthEm={1}
        onText={setText}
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
