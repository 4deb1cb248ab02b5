/**
 * The document sidebar: the stored documents with a search field, a new-document button and delete
 * buttons; collapsed, a narrow strip of glyph chips. The search text is kept while collapsed.
 */
import { Component } from 'preact';
import { useMemo, useRef, useState } from 'preact/hooks';
import type { DocStore, Document } from '../app/docStore';
import { Glyphs } from '../app/Glyphs';
import type { Strings } from '../app/strings';
import type { BlockLayout } from '../write/blocks';
import { FactsCache, sidebarEntries, type SidebarEntry } from './sidebar';

export interface DocSidebarProps {
  docs: DocStore;
  open: boolean;
  onToggle: () => void;
  onNew: () => void;
  onOpen: (id: string) => void;
  /** Deletes a document at once (the shell offers Undo). */
  onDelete: (id: string) => void;
  lang: string;
  L: Strings;
  /** The current document's text as the editor laid it out, so that it is not laid out twice. */
  curLayout?: BlockLayout;
}

interface CardProps {
  entry: SidebarEntry;
  onOpen: (id: string) => void;
  onDelete: (id: string) => void;
  L: Strings;
}

/** One card; redrawn only when what it shows changes. */
class DocCard extends Component<CardProps> {
  override shouldComponentUpdate(next: CardProps): boolean {
    const a = this.props.entry;
    const b = next.entry;
    return (
      a.doc.id !== b.doc.id ||
      a.doc.title !== b.doc.title ||
      a.current !== b.current ||
      a.preview !== b.preview ||
      a.meta !== b.meta ||
      next.L !== this.props.L ||
      next.onOpen !== this.props.onOpen ||
      next.onDelete !== this.props.onDelete
    );
  }

  override render({ entry, onOpen, onDelete, L }: CardProps) {
    const { doc, current } = entry;
    const title = doc.title || L.untitled;
    return (
      <li
        class={current ? 'desk-card is-current' : 'desk-card'}
        onClick={() => onOpen(doc.id)}
        data-id={doc.id}
      >
        <div class="desk-card-row">
          <button type="button" class="desk-card-title" aria-current={current ? 'true' : undefined}>
            {title}
          </button>
          <button
            type="button"
            class="desk-card-delete"
            title={L.desk.deleteDoc}
            aria-label={`${L.desk.deleteDoc}: ${title}`}
            onClick={(e) => {
              e.stopPropagation();
              onDelete(doc.id);
            }}
          >
            ×
          </button>
        </div>
        <Glyphs class="desk-card-preview" text={entry.preview} size={16} as="div" decorative />
        <div class="desk-card-meta">{entry.meta}</div>
      </li>
    );
  }
}

export function DocSidebar({ docs, curLayout, ...rest }: DocSidebarProps) {
  // The layout is read when the list changes; a keystroke alone (its text not stored yet) draws nothing here.
  const layoutRef = useRef(curLayout);
  layoutRef.current = curLayout;
  return <SidebarFrame list={docs.docs} curId={docs.cur().id} layoutRef={layoutRef} {...rest} />;
}

interface ViewProps extends Omit<DocSidebarProps, 'docs' | 'curLayout'> {
  list: readonly Document[];
  curId: string;
  layoutRef: { readonly current: BlockLayout | undefined };
}

/** Draws the sidebar again only when what it is drawn from changed: never for a keystroke alone. */
class SidebarFrame extends Component<ViewProps> {
  override shouldComponentUpdate(next: ViewProps): boolean {
    const now = this.props;
    return (Object.keys(next) as (keyof ViewProps)[]).some((k) => next[k] !== now[k]);
  }

  override render(props: ViewProps) {
    return <SidebarView {...props} />;
  }
}

function SidebarView({
  list,
  curId,
  layoutRef,
  open,
  onToggle,
  onNew,
  onOpen,
  onDelete,
  lang,
  L,
}: ViewProps) {
  const [search, setSearch] = useState('');
  const cache = useRef<FactsCache | null>(null);
  cache.current ??= new FactsCache();
  const entries = useMemo(
    () => sidebarEntries(list, curId, search, lang, cache.current!, layoutRef.current),
    [list, curId, search, lang],
  );
  const d = L.desk;

  if (!open) {
    return (
      <nav class="desk-rail is-collapsed no-print" aria-label={d.documents}>
        <button
          type="button"
          class="desk-rail-btn"
          title={d.showDocs}
          aria-label={d.showDocs}
          onClick={onToggle}
        >
          »
        </button>
        <button type="button" class="desk-rail-btn" title={L.newDoc} aria-label={L.newDoc} onClick={onNew}>
          +
        </button>
        <div class="desk-chips">
          {entries.map((e) => {
            const title = e.doc.title || L.untitled;
            return (
              <button
                type="button"
                key={e.doc.id}
                class={e.current ? 'desk-chip is-current' : 'desk-chip'}
                title={title}
                aria-label={title}
                aria-current={e.current ? 'true' : undefined}
                onClick={() => onOpen(e.doc.id)}
              >
                <Glyphs text={e.chip} size={15} decorative />
              </button>
            );
          })}
        </div>
        <span class="desk-rail-count">{list.length}</span>
      </nav>
    );
  }

  return (
    <nav class="desk-rail no-print" aria-label={d.documents}>
      <div class="desk-rail-head">
        <div class="desk-rail-row">
          <span class="desk-rail-label">
            {d.docCount}
            {list.length}
          </span>
          <button type="button" class="desk-rail-new" title={L.newDoc} aria-label={L.newDoc} onClick={onNew}>
            +
          </button>
          <button
            type="button"
            class="desk-rail-collapse"
            title={d.collapse}
            aria-label={d.collapse}
            onClick={onToggle}
          >
            «
          </button>
        </div>
        <input
          type="search"
          class="desk-search"
          placeholder={d.search}
          aria-label={d.search}
          value={search}
          onInput={(e) => setSearch(e.currentTarget.value)}
        />
      </div>
      {entries.length > 0 ? (
        <ul class="desk-cards">
          {entries.map((e) => (
            <DocCard key={e.doc.id} entry={e} onOpen={onOpen} onDelete={onDelete} L={L} />
          ))}
        </ul>
      ) : (
        <p class="desk-empty">
          {d.noDocsA} <span class="desk-empty-plus">+</span> {d.noDocsB}
        </p>
      )}
    </nav>
  );
}
