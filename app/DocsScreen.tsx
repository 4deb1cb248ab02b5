import { useMemo } from 'preact/hooks';
import { toGlyphString } from '../script';
import { previewGlyphs } from './docCard';
import { relativeAge, wordCount, type DocStore, type Document } from './docStore';
import { Glyphs } from './Glyphs';
import type { Strings } from './strings';
import { useStore } from './useStore';

const PHRASE = 'mikanda na yo';

/** The list of stored documents. */
export function DocsScreen({
  docs: store,
  L,
  onOpen,
  onNew,
  onImport,
}: {
  docs: DocStore;
  L: Strings;
  onOpen: (id: string) => void;
  onNew: () => void;
  onImport: () => void;
}) {
  useStore(store);
  const now = Date.now();
  return (
    <div class="screen docs">
      <header>
        <p class="eyebrow">{L.docsEyebrow}</p>
        <h1 class="docs-phrase glyph-run" aria-label={PHRASE}>
          <Glyphs text={toGlyphString(PHRASE)} size={40} />
        </h1>
        <p class="docs-phrase-latin" aria-hidden="true">
          {PHRASE}
        </p>
      </header>
      <button type="button" class="new-doc" onClick={onNew}>
        <span class="new-doc-plus" aria-hidden="true">
          +
        </span>
        {L.newDoc}
      </button>
      <button type="button" class="import-link" onClick={onImport}>
        {L.boox}
      </button>
      <ul class="doc-list">
        {store.docs.map((d) => (
          <DocCard
            key={d.id}
            doc={d}
            now={now}
            L={L}
            onOpen={onOpen}
            onDelete={(id) => store.deleteDoc(id)}
          />
        ))}
      </ul>
      <p class="docs-footer">
        {store.docs.length}
        {L.docsOn}
      </p>
    </div>
  );
}

/** One document's card: title, age and size, and a preview of its glyphs, cut off at 82 px. */
function DocCard({
  doc: d,
  now,
  L,
  onOpen,
  onDelete,
}: {
  doc: Document;
  now: number;
  L: Strings;
  onOpen: (id: string) => void;
  onDelete: (id: string) => void;
}) {
  // Once per text, not at every redraw of the list (the count reads the whole text).
  const words = useMemo(() => wordCount(d.latin), [d.latin]);
  const preview = useMemo(() => previewGlyphs(d.latin), [d.latin]);
  return (
    <li class="doc-card" data-doc={d.id}>
      <div class="doc-top">
        <button type="button" class="doc-open" onClick={() => onOpen(d.id)}>
          <span class="doc-title">{d.title || L.untitled}</span>
          <span class="doc-meta">
            {relativeAge(d.up, now)} · {words} {L.mazitaWord}
          </span>
        </button>
        <button type="button" class="doc-delete" aria-label={L.delete} onClick={() => onDelete(d.id)}>
          <span aria-hidden="true">✕</span>
        </button>
      </div>
      <button
        type="button"
        class="doc-preview glyph-run"
        aria-label={d.title || L.untitled}
        tabIndex={-1}
        onClick={() => onOpen(d.id)}
      >
        <Glyphs text={preview} size={30} decorative />
      </button>
    </li>
  );
}
