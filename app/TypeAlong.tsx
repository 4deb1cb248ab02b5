import { useState } from 'preact/hooks';
import { toGlyphString } from '../script';

/** A Latin text box whose text is shown in Mandombe as it is typed. */
export function TypeAlong({ label = 'Latin', initial = '' }: { label?: string; initial?: string }) {
  const [latin, setLatin] = useState(initial);
  return (
    <div class="type-along">
      <label>
        <span>{label}</span>
        <textarea
          value={latin}
          onInput={(e) => setLatin(e.currentTarget.value)}
          spellcheck={false}
          autocapitalize="off"
          rows={3}
        />
      </label>
      <output class="glyphs" aria-live="polite" data-testid="type-along-glyphs">
        {toGlyphString(latin)}
      </output>
    </div>
  );
}
