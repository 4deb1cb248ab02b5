/**
 * The desktop editor: the current document's Latin source in a text area and, above it, the same text
 * as a page of glyphs drawn by blocks (a keystroke redraws the block it touched; the caret moves
 * without redrawing the blocks after it). Around it: the document sidebar, the side panel with palette
 * and inspector, the board, word suggestions completed with Tab, and a status bar with counts.
 */
import { useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from 'preact/hooks';
import type { DocStore } from '../app/docStore';
import { LongTextArea } from '../app/LongTextArea';
import type { SettingsStore } from '../app/settingsStore';
import type { Strings } from '../app/strings';
import { GLYPH_FACE } from '../app/theme';
import { NASAL_PREFIXES, SYL, toGlyphString, type GlyphToken } from '../script';
import { tokenAt } from '../write/blocks';
import { BasaKeysBoard, DeskBasaBoard } from '../write/DeskBoards';
import { GlyphBlocks, drawAtOnce, keepCaretInView, useBlockLayout } from '../write/GlyphBlocks';
import {
  LATIN_KEY_LIGHTS,
  LIT_LOOKBACK,
  basaDeleteLength,
  basaKeyInsert,
  litKeyForText,
  type BoardAction,
} from '../write/keymap';
import { CountsCache } from './counts';
import { DocSidebar } from './DocSidebar';
import { lineMove, moveCaret, suggestionEdit, wordPrefix } from './editing';
import { ZOOM_STEP, type DeskPrefs, type DeskView, type SetPrefs } from './prefs';
import { PendingText, type Schedule } from './pendingText';
import { SidePanel } from './SidePanel';
import { replaceRange, selectionOf } from './textEdit';
import { WordIndex } from './words';

export interface DeskEditorProps {
  docs: DocStore;
  settings: SettingsStore;
  prefs: DeskPrefs;
  setPrefs: SetPrefs;
  onNew: () => void;
  onReader: () => void;
  /** Deletes a document from its sidebar card (the shell offers Undo). */
  onDelete: (id: string) => void;
  L: Strings;
}

/** How long a board key stays lit after the last lighting. */
export const LIT_MS = 420;
/** The number of spellings the status bar reports: every spelling of the syllable table. */
export const SPELLING_COUNT = SYL.size;

const VIEWS: readonly DeskView[] = ['glyph', 'both', 'latin'];
/** Tokens a click does not select: it counts as a click on the page. */
const UNSELECTABLE = new Set(['sp', 'nl', 'brk']);

const keepFocus = (e: MouseEvent) => e.preventDefault();

interface SuggestionStripProps {
  /** The suggestions for the word before `at` in `text`. */
  find: (text: string, at: number) => string[];
  text: string;
  at: number;
  /** What else the suggestions depend on: the view, the document and the document list. */
  view: DeskView;
  docId: string;
  docList: readonly unknown[];
  onAccept: (word: string) => void;
  tab: string;
}

const NO_WORDS: readonly string[] = [];
const sameWords = (a: readonly string[], b: readonly string[]) =>
  a.length === b.length && a.every((w, i) => w === b[i]);

/**
 * The word suggestions for the word before the caret. They are worked out after the frame that shows
 * a key (an effect), and only this strip is drawn again for them: a key's glyphs never wait for the
 * word counts. Tab looks them up again at the live caret, so a strip one key behind accepts nothing
 * stale.
 */
function SuggestionStrip({ find, text, at, view, docId, docList, onAccept, tab }: SuggestionStripProps) {
  const [words, setWords] = useState(NO_WORDS);
  useEffect(() => {
    const next = find(text, at);
    setWords((old) => (sameWords(old, next) ? old : next));
  }, [find, text, at, view, docId, docList]);
  if (words.length === 0) return null;
  return (
    <div class="desk-suggest" data-testid="suggestions">
      {words.map((w, i) => (
        <button
          type="button"
          key={w}
          class={i === 0 ? 'desk-chip-word is-first' : 'desk-chip-word'}
          onMouseDown={keepFocus}
          onClick={() => onAccept(w)}
        >
          <span class="desk-chip-glyphs" style={{ fontFamily: GLYPH_FACE }} aria-hidden="true">
            {toGlyphString(w)}
          </span>
          <span class="desk-chip-latin">{w}</span>
          {i === 0 && <span class="desk-chip-tab">{tab}</span>}
        </button>
      ))}
    </div>
  );
}

/** Runs `run` once, in a task right after the next frame; a timer stands in where frames stop (a hidden page). */
const afterPaint: Schedule = (run) => {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    run();
  };
  requestAnimationFrame(() => setTimeout(once, 0));
  setTimeout(once, 250);
};

export function DeskEditor({
  docs,
  settings,
  prefs,
  setPrefs,
  onNew,
  onReader,
  onDelete,
  L,
}: DeskEditorProps) {
  const d = L.desk;
  const doc = docs.cur();
  // What was typed is drawn at once and stored after the frame that shows it (see PendingText).
  const pending = useRef<PendingText | null>(null);
  pending.current ??= new PendingText(docs, afterPaint);
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const latin = pending.current.textFor(doc.id, doc.latin);
  const source = useRef<HTMLTextAreaElement>(null);
  const titleRef = useRef<HTMLInputElement>(null);

  // Selection and caret belong to the document they were made in: another document starts clear.
  const [sel, setSel] = useState<{ id: string; index: number } | null>(null);
  const [caretAt, setCaretAt] = useState<{ id: string; at: number } | null>(null);
  const [nasal, setNasal] = useState(false);
  const [nasalArmed, setNasalArmed] = useState(false);
  const [lit, setLit] = useState<string | null>(null);
  const litTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(litTimer.current), []);

  const caret = caretAt?.id === doc.id ? caretAt.at : null;
  const selected = sel?.id === doc.id ? sel.index : null;
  const docId = useRef(doc.id);
  docId.current = doc.id;

  const layout = useBlockLayout(latin);
  const countsOf = useRef<CountsCache | null>(null);
  countsOf.current ??= new CountsCache();
  const counts = countsOf.current.of(layout);
  const selToken: GlyphToken | null = selected === null ? null : (tokenAt(layout, selected) ?? null);

  const light = useCallback((id: string | null | undefined) => {
    if (!id) return;
    setLit(id);
    clearTimeout(litTimer.current);
    litTimer.current = setTimeout(() => setLit(null), LIT_MS);
  }, []);
  // A Latin key with a board key of its own (space, Enter, Backspace, Tab) lights it together with the
  // text it types, in one redraw, rather than in a redraw of its own before the text arrives; a press
  // that types nothing lights it right after.
  const keyLight = useRef<string | null>(null);

  // The glyph page keeps the caret in view when the caret was moved or the text edited from the Latin
  // source, a board or the palette; a click on the page itself leaves the page where it is. The last
  // record before a redraw decides (the text area's select event that follows a click on the page
  // comes after the redraw, and the next redraw is another record's).
  const page = useRef<HTMLDivElement>(null);
  const follow = useRef(false);
  const recordCaret = useCallback((at: number, keepInView = true) => {
    follow.current = keepInView;
    setCaretAt((old) => (old?.id === docId.current && old.at === at ? old : { id: docId.current, at }));
  }, []);
  // Another document comes up where the page stands, whatever was recorded in the one before.
  const followedDoc = useRef(doc.id);
  useLayoutEffect(() => {
    const same = followedDoc.current === doc.id;
    followedDoc.current = doc.id;
    if (!follow.current) return;
    follow.current = false;
    if (same) keepCaretInView(page.current);
  }, [caret, latin, doc.id]);

  /** Every edit of the text ends here: the selection is cleared and the document stored. */
  const writeLatin = useCallback((text: string) => {
    setSel(null);
    pending.current!.set(docId.current, text);
    redraw(0);
  }, []);

  // Text still on its way is stored before the page is hidden or closed, or the editor goes away; and
  // before it is printed, drawn at once, since the printed Latin text is the stored one.
  useEffect(() => {
    const flush = () => pending.current?.flush();
    const onVisibility = () => {
      if (document.visibilityState === 'hidden') flush();
    };
    const beforePrint = () => drawAtOnce(flush);
    window.addEventListener('pagehide', flush);
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('beforeprint', beforePrint);
    return () => {
      window.removeEventListener('pagehide', flush);
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('beforeprint', beforePrint);
      flush();
    };
  }, []);

  // The Latin source takes the focus when another document comes up, unless the title has it.
  useEffect(() => {
    const ta = source.current;
    if (!ta) return;
    const active = document.activeElement;
    if (active === ta || active === titleRef.current) return;
    ta.focus({ preventScroll: true });
    ta.setSelectionRange(ta.value.length, ta.value.length);
  }, [doc.id]);

  const insertAtCaret = useCallback((text: string) => {
    const ta = source.current;
    if (!ta) return;
    const [start, end] = selectionOf(ta);
    replaceRange(ta, text, start, end);
  }, []);

  // Word counts over every document; the one being edited is recounted by blocks.
  const words = useRef<WordIndex | null>(null);
  words.current ??= new WordIndex();
  const suggestFor = (text: string, at: number): { prefix: string; words: string[] } => {
    if (prefs.view === 'glyph') return { prefix: '', words: [] };
    const prefix = wordPrefix(text, at);
    if (prefix === '') return { prefix, words: [] };
    words.current!.sync(docs.docs, doc.id, layout);
    return { prefix, words: words.current!.suggest(prefix) };
  };
  const suggestRef = useRef(suggestFor);
  suggestRef.current = suggestFor;
  const findWords = useCallback((text: string, at: number) => suggestRef.current(text, at).words, []);

  /** Replaces the word before the live caret by a suggestion, if it still completes it. */
  const accept = (word: string): boolean => {
    const ta = source.current;
    if (!ta) return false;
    const edit = suggestionEdit(ta.value, selectionOf(ta)[0], word);
    if (!edit) return false;
    replaceRange(ta, edit.insert, edit.from, edit.to);
    return true;
  };

  const onKeyDown = (e: KeyboardEvent) => {
    const ta = e.currentTarget as HTMLTextAreaElement;
    if (e.key === 'Tab' && !e.shiftKey && !e.ctrlKey && !e.altKey && !e.metaKey) {
      const [start] = selectionOf(ta);
      const live = suggestFor(ta.value, start);
      if (live.words.length > 0 && accept(live.words[0]!)) {
        e.preventDefault();
        return;
      }
    }
    if (prefs.input === 'latin') {
      const id = LATIN_KEY_LIGHTS[e.key];
      if (id) {
        keyLight.current = id;
        setTimeout(() => {
          if (keyLight.current !== id) return;
          keyLight.current = null;
          light(id);
        }, 0);
      }
      return;
    }
    if (e.isComposing) return;
    light(`code:${e.code}`);
    const [start, end] = selectionOf(ta);
    if (e.key === 'Backspace' && !e.ctrlKey && !e.altKey && !e.metaKey) {
      if (start !== end || start === 0) return;
      e.preventDefault();
      replaceRange(ta, '', start - basaDeleteLength(ta.value.slice(0, start)), start);
      return;
    }
    const text = basaKeyInsert(e);
    if (text === null) return;
    e.preventDefault();
    if (text !== '') replaceRange(ta, text, start, end);
  };

  const onText = (text: string) => {
    const ta = source.current;
    const [start] = ta ? selectionOf(ta) : [text.length];
    const grew = text.length > latin.length;
    const keyed = keyLight.current;
    keyLight.current = null;
    recordCaret(start);
    writeLatin(text);
    if (keyed) light(keyed);
    else if (prefs.input === 'latin' && grew)
      light(litKeyForText(text.slice(Math.max(0, start - LIT_LOOKBACK), start)));
  };

  const recordFromArea = (e: Event) => recordCaret(selectionOf(e.currentTarget as HTMLTextAreaElement)[0]);

  const applyBoardAction = (id: string, action: BoardAction) => {
    light(id);
    if ('nasal' in action) {
      setNasalArmed((on) => !on);
      return;
    }
    if ('insert' in action) {
      let text = action.insert;
      if (nasalArmed) {
        text = NASAL_PREFIXES.get(text) ?? text;
        setNasalArmed(false);
      }
      insertAtCaret(text);
      return;
    }
    const ta = source.current;
    if (!ta) return;
    ta.focus();
    const [start, end] = selectionOf(ta);
    const text = ta.value;
    if ('move' in action || 'line' in action) {
      const to =
        'move' in action
          ? moveCaret(text, start, end, action.move)
          : lineMove(text, action.line < 0 ? start : end, action.line);
      ta.setSelectionRange(to, to);
      recordCaret(to);
      return;
    }
    if (start === end && start === 0) return;
    replaceRange(ta, '', start === end ? start - basaDeleteLength(text.slice(0, start)) : start, end);
  };

  /** A click on the page outside the selectable tokens: the caret goes to the end of the text. */
  const tokenClick = useRef<Event | null>(null);
  const onToken = useCallback(
    (index: number, token: GlyphToken, e: MouseEvent) => {
      if (UNSELECTABLE.has(token.kind)) return;
      tokenClick.current = e;
      setSel({ id: docId.current, index });
      setPrefs({ panel: 'inspect', side: true });
    },
    [setPrefs],
  );
  const onPageClick = (e: MouseEvent) => {
    if (tokenClick.current === e) return;
    const ta = source.current;
    if (!ta) return;
    ta.focus({ preventScroll: true });
    ta.setSelectionRange(ta.value.length, ta.value.length);
    recordCaret(ta.value.length, false);
  };

  const onPanel = useCallback((panel: DeskPrefs['panel']) => setPrefs({ panel }), [setPrefs]);
  const onToggleSide = useCallback(() => setPrefs((p) => ({ side: !p.side })), [setPrefs]);
  const onWidth = useCallback((sideWidth: number | null) => setPrefs({ sideWidth }), [setPrefs]);
  const onToggleRail = useCallback(() => setPrefs((p) => ({ rail: !p.rail })), [setPrefs]);
  const onToggleNasal = useCallback(() => setNasal((n) => !n), []);
  const onHideBoard = useCallback(() => setPrefs({ board: false }), [setPrefs]);
  const onOpen = useCallback((id: string) => docs.setCurId(id), [docs]);

  const view = prefs.view;
  const basa = prefs.input === 'basa';
  const pageStyle = useMemo(() => ({ fontFamily: GLYPH_FACE, fontSize: `${prefs.zoom}px` }), [prefs.zoom]);
  const paneClass = `desk-source no-print${view === 'glyph' ? ' is-hidden' : view === 'latin' ? ' is-full' : prefs.tall ? ' is-tall' : ''}`;
  const flags = counts.flag;

  return (
    <main class="desk-body">
      <DocSidebar
        docs={docs}
        open={prefs.rail}
        onToggle={onToggleRail}
        onNew={onNew}
        onOpen={onOpen}
        onDelete={onDelete}
        lang={settings.lang}
        L={L}
        curLayout={layout}
      />
      <section class="desk-editor" aria-label={doc.title || L.untitled}>
        <div class="desk-head no-print">
          <input
            ref={titleRef}
            class="desk-title"
            value={doc.title}
            placeholder={L.untitled}
            aria-label={L.untitled}
            onInput={(e) => docs.editTitle(e.currentTarget.value)}
          />
          <div class="desk-views" role="group">
            {VIEWS.map((v, i) => (
              <button
                type="button"
                key={v}
                class={view === v ? 'desk-view is-on' : 'desk-view'}
                aria-pressed={view === v ? 'true' : 'false'}
                onMouseDown={keepFocus}
                onClick={() => setPrefs({ view: v })}
              >
                {d.viewTabs[i]}
              </button>
            ))}
            <button
              type="button"
              class="desk-view is-reader"
              title={d.reader}
              onMouseDown={keepFocus}
              onClick={onReader}
            >
              {d.readerTab}
            </button>
          </div>
          <div class="desk-zoom">
            <button
              type="button"
              title={d.smaller}
              aria-label={d.smaller}
              onMouseDown={keepFocus}
              onClick={() => setPrefs((p) => ({ zoom: p.zoom - ZOOM_STEP }))}
            >
              −
            </button>
            <span class="desk-zoom-value" data-testid="zoom">
              {prefs.zoom}px
            </span>
            <button
              type="button"
              title={d.larger}
              aria-label={d.larger}
              onMouseDown={keepFocus}
              onClick={() => setPrefs((p) => ({ zoom: p.zoom + ZOOM_STEP }))}
            >
              +
            </button>
          </div>
        </div>
        {view !== 'latin' && (
          <div
            ref={page}
            class="desk-page"
            onMouseDown={keepFocus}
            onClick={onPageClick}
            data-testid="desk-page"
          >
            <article class="desk-page-card">
              <h1 class="desk-doc-heading">{doc.title || L.untitled}</h1>
              <GlyphBlocks
                class="desk-glyphs"
                layout={layout}
                colorByGroup={settings.colorFont}
                eink={settings.einkMode}
                caret={caret ?? latin.length}
                selected={selected}
                onToken={onToken}
                nearOnly
                style={pageStyle}
                data-testid="desk-glyphs"
              />
              {/* The stored text, not the typed one: a long text is not copied into the page at every key. */}
              <p class="print-only desk-print-latin">{doc.latin}</p>
            </article>
          </div>
        )}
        <div class={paneClass}>
          <div class="desk-source-head">
            <span class="desk-source-label">{d.latinSource}</span>
            <span class="desk-source-hint">{basa ? d.basaStripHint : d.longestMatch}</span>
            <button
              type="button"
              class={basa ? 'desk-toggle is-basa' : 'desk-toggle'}
              title={d.inputToggle}
              aria-pressed={basa ? 'true' : 'false'}
              onMouseDown={keepFocus}
              onClick={() => {
                setPrefs((p) => ({ input: p.input === 'basa' ? 'latin' : 'basa' }));
                source.current?.focus();
              }}
            >
              {(basa ? d.basaKeys : d.latinKeys).toLowerCase()}
            </button>
            {view !== 'latin' && (
              <button
                type="button"
                class="desk-toggle"
                onMouseDown={keepFocus}
                onClick={() => setPrefs((p) => ({ tall: !p.tall }))}
              >
                {prefs.tall ? d.shorter : d.taller}
              </button>
            )}
            {!prefs.board && (
              <button
                type="button"
                class="desk-toggle"
                onMouseDown={keepFocus}
                onClick={() => setPrefs({ board: true })}
              >
                {d.board.toLowerCase()}
              </button>
            )}
          </div>
          <SuggestionStrip
            find={findWords}
            text={latin}
            at={caret ?? latin.length}
            view={prefs.view}
            docId={doc.id}
            docList={docs.docs}
            onAccept={accept}
            tab={d.suggestTab}
          />
          <LongTextArea
            areaRef={source}
            class="desk-source-box"
            areaClass="desk-textarea"
            aria-label={d.latinSource}
            spellcheck={false}
            autocapitalize="off"
            autocomplete="off"
            value={latin}
            onText={onText}
            onKeyDown={onKeyDown}
            onKeyUp={recordFromArea}
            onClick={recordFromArea}
            onSelect={recordFromArea}
            data-testid="latin-source"
          />
        </div>
        {prefs.board &&
          (basa ? (
            <BasaKeysBoard lit={lit} L={L} onHide={onHideBoard} onPress={applyBoardAction} />
          ) : (
            <DeskBasaBoard
              lit={lit}
              nasalArmed={nasalArmed}
              L={L}
              onHide={onHideBoard}
              onPress={applyBoardAction}
            />
          ))}
        <footer class="desk-status-bar no-print" data-testid="status-bar">
          <span>
            <b>{counts.zita}</b> {d.statZita}
          </span>
          <span>
            <b>{counts.coda}</b> {d.statCoda}
          </span>
          <span>
            <b>{latin.length}</b> {d.statChars}
          </span>
          <span>
            <b>{SPELLING_COUNT}</b> {d.statSpellings}
          </span>
          <span class="desk-gap" />
          {flags > 0 ? (
            <span class="desk-flags">
              {flags}
              {flags === 1 ? d.flagOne : d.flagMany}
            </span>
          ) : (
            <span class="desk-all-ok">{d.allConverted}</span>
          )}
        </footer>
      </section>
      <SidePanel
        panel={prefs.panel}
        onPanel={onPanel}
        open={prefs.side}
        onToggle={onToggleSide}
        width={prefs.sideWidth}
        onWidth={onWidth}
        nasal={nasal}
        onToggleNasal={onToggleNasal}
        onInsert={insertAtCaret}
        sel={selToken}
        L={L}
        eink={settings.einkMode}
      />
    </main>
  );
}
