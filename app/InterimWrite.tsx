import { toGlyphString } from '../script';
import type { DocStore } from './docStore';
import { saveText } from './frame';
import { GLYPH_FACE } from './theme';
import type { Strings } from './strings';
import { useStore } from './useStore';

/**
 * The Write screen until the input methods exist: the current document's title, its save state,
 * and a Latin typing field whose text is shown in Mandombe as it is typed.
 */
export function InterimWrite({ docs, L }: { docs: DocStore; L: Strings }) {
  useStore(docs);
  const doc = docs.cur();
  const status = docs.saveStatus;
  return (
    <div class="screen write-interim">
      <header class="write-head">
        <input
          class="write-title"
          value={doc.title}
          placeholder={L.untitled}
          aria-label={L.untitled}
          onInput={(e) => docs.editTitle(e.currentTarget.value)}
        />
        <span class={`save-state ${status}`} data-testid="save-state" role="status">
          {saveText(L, status)}
        </span>
      </header>
      <div class="type-along">
        <label>
          <span>{L.typeHint}</span>
          <textarea
            value={doc.latin}
            onInput={(e) => docs.edit(e.currentTarget.value)}
            spellcheck={false}
            autocapitalize="off"
            rows={3}
          />
        </label>
        <output
          class="glyphs"
          aria-live="polite"
          data-testid="type-along-glyphs"
          style={{ fontFamily: GLYPH_FACE }}
        >
          {toGlyphString(doc.latin)}
        </output>
      </div>
    </div>
  );
}
