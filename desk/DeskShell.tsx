/**
 * The desktop shell: the whole window in the wide layout. A dark menu bar (File, View, Insert, Go, a
 * screen label and the status slot) over the desktop editor or reader on the writing screens, or over
 * the narrow layout's screen in a centred column on the others. It owns the desk preferences, the
 * workspace shortcuts, the export overlays and the Share and readable-page actions.
 */
import type { ComponentChildren } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import type { DocStore } from '../app/docStore';
import type { ScreenId } from '../app/frame';
import type { SettingsStore } from '../app/settingsStore';
import type { KeyValue } from '../app/storage';
import type { Strings } from '../app/strings';
import { GLYPH_FACE } from '../app/theme';
import { useStore } from '../app/useStore';
import { SYL } from '../script';
import { deleteWithUndo, exportReadablePage, shareDoc } from './actions';
import { DeskEditor } from './DeskEditor';
import { DeskPrefsStore } from './prefs';
import {
  ImageExportOverlay,
  DeskReader,
  ReadablePageOverlay,
  SolidTypeOverlay,
  buildReadablePage,
  type ReaderProps,
} from './seams';
import {
  buildMenus,
  commandStep,
  isWritingScreen,
  screenLabel,
  shortcutOf,
  shortcutPrefix,
  statusText,
  type DeskCommand,
  type MenuId,
  type Toast,
} from './shell';

export interface DeskShellProps {
  screen: ScreenId;
  setScreen: (screen: ScreenId) => void;
  docs: DocStore;
  settings: SettingsStore;
  L: Strings;
  /** The element of the current screen, shown on the screens that are not writing screens. */
  other: ComponentChildren;
  onPractice: ReaderProps['onPractice'];
  /** Where the desk preferences live (the page's storage unless a test hands in its own). */
  storage?: KeyValue | null;
}

type Overlay = 'image' | 'solid' | 'page' | null;

/** The brand mark: the zita of the product name's first syllable, where the table has it. */
const BRAND_CP = SYL.get('ve');

export function DeskShell({
  screen,
  setScreen,
  docs,
  settings,
  L,
  other,
  onPractice,
  storage,
}: DeskShellProps) {
  const [prefsStore] = useState(() => new DeskPrefsStore(storage));
  useStore(prefsStore);
  useStore(docs);
  const prefs = prefsStore.prefs;
  const [menu, setMenu] = useState<MenuId | null>(null);
  const [reader, setReaderState] = useState(false);
  const readerRef = useRef(false);
  const setReader = (on: boolean) => {
    readerRef.current = on;
    setReaderState(on);
  };
  // The reader takes the focus from the hidden editor and gives it back to the Latin source on closing.
  const keepRef = useRef<HTMLDivElement>(null);
  const readerWasOpen = useRef(false);
  useEffect(() => {
    const keep = keepRef.current;
    const was = readerWasOpen.current;
    readerWasOpen.current = reader;
    if (!keep) return;
    const active = document.activeElement as HTMLElement | null;
    if (reader && active && keep.contains(active)) active.blur();
    else if (!reader && was)
      keep.querySelector<HTMLTextAreaElement>('textarea')?.focus({ preventScroll: true });
  }, [reader]);
  const [overlay, setOverlay] = useState<Overlay>(null);
  const [toast, setToastState] = useState<Toast | null>(null);
  const toastTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const barRef = useRef<HTMLDivElement>(null);
  const stripRef = useRef<HTMLDivElement>(null);
  const prefix = shortcutPrefix(
    typeof navigator === 'undefined' ? '' : navigator.platform || navigator.userAgent,
  );

  const showToast = useCallback((t: Toast | null) => {
    clearTimeout(toastTimer.current);
    setToastState(t);
    if (t) toastTimer.current = setTimeout(() => setToastState(null), t.ms);
  }, []);
  useEffect(() => () => clearTimeout(toastTimer.current), []);

  const deleteDoc = useCallback((id: string) => showToast(deleteWithUndo(docs, id, L)), [docs, L, showToast]);
  const newDoc = useCallback(() => {
    setReader(false);
    docs.createDoc();
    setScreen('write');
  }, [docs, setScreen]);

  const run = (cmd: DeskCommand, viaKey = false) => {
    const step = commandStep(
      cmd,
      { screen, reader: readerRef.current, prefs: prefsStore.prefs, colorFont: settings.colorFont },
      viaKey,
    );
    if (step.effect === 'newDoc') {
      newDoc();
      return;
    }
    if (step.reader !== undefined) setReader(step.reader);
    if (step.screen) setScreen(step.screen);
    // Toggles are worked out from the record as it is now, so quick presses compose.
    if (step.prefs)
      prefsStore.update(
        (p) =>
          commandStep(
            cmd,
            { screen, reader: readerRef.current, prefs: p, colorFont: settings.colorFont },
            viaKey,
          ).prefs ?? {},
      );
    const doc = docs.cur();
    switch (step.effect) {
      case 'deleteDoc':
        if (doc.id !== '') deleteDoc(doc.id);
        break;
      case 'share':
        void shareDoc(doc, L).then((t) => t && showToast(t));
        break;
      case 'exportPage':
        if (buildReadablePage)
          void exportReadablePage(doc, L, buildReadablePage, undefined, showToast).then(showToast);
        else setOverlay('page');
        break;
      case 'exportImage':
        setOverlay('image');
        break;
      case 'solid':
        setOverlay('solid');
        break;
      case 'print':
        window.print();
        break;
      case 'color':
        settings.toggleColorFont();
        break;
    }
  };
  const runRef = useRef(run);
  runRef.current = run;

  // Workspace shortcuts: suspended while an export overlay is open (the root still prints).
  const overlayRef = useRef<Overlay>(null);
  overlayRef.current = overlay;
  const menuRef = useRef<MenuId | null>(null);
  menuRef.current = menu;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (overlayRef.current) return;
      if (e.key === 'Escape') {
        if (menuRef.current) setMenu(null);
        return;
      }
      const hit = shortcutOf(e);
      if (!hit) return;
      e.preventDefault();
      if (hit.act) runRef.current(hit.cmd, true);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // A press outside the menu bar and its item strip closes the open menu.
  useEffect(() => {
    if (!menu) return;
    const onDown = (e: PointerEvent) => {
      const t = e.target as Node | null;
      if (t && (barRef.current?.contains(t) || stripRef.current?.contains(t))) return;
      setMenu(null);
    };
    document.addEventListener('pointerdown', onDown, true);
    return () => document.removeEventListener('pointerdown', onDown, true);
  }, [menu]);

  const menus = buildMenus({ screen, reader, prefs, colorFont: settings.colorFont }, L, prefix);
  const open = menus.find((m) => m.id === menu);
  const status = statusText(toast, docs.saveStatus, L);
  const doc = docs.cur();
  const writing = isWritingScreen(screen);
  const closeOverlay = () => setOverlay(null);
  const overlayProps = { title: doc.title, latin: doc.latin, onClose: closeOverlay, L };
  // The menu buttons keep the focus where it was (the Latin source goes on taking keys).
  const keepFocus = (e: MouseEvent) => e.preventDefault();

  let content: ComponentChildren;
  if (!writing) {
    content = (
      <main class="app-content desk-content">
        <div class="desk-column">{other}</div>
      </main>
    );
  } else {
    // The editor stays mounted under the reader: opening and closing the reader neither tears down nor
    // rebuilds a long document's page and Latin source; hidden, nothing of it is laid out or focused.
    content = (
      <>
        <div ref={keepRef} class={reader ? 'desk-keep is-hidden' : 'desk-keep'}>
          <DeskEditor
            docs={docs}
            settings={settings}
            prefs={prefs}
            setPrefs={prefsStore.update}
            onNew={newDoc}
            onReader={() => setReader(true)}
            onDelete={deleteDoc}
            L={L}
          />
        </div>
        {reader && (
          <main class="desk-main">
            <DeskReader
              title={doc.title}
              latin={doc.latin}
              zoom={prefs.zoom}
              onZoom={(step) => prefsStore.update((p) => ({ zoom: p.zoom + step }))}
              colorFont={settings.colorFont}
              eink={settings.einkMode}
              onClose={() => setReader(false)}
              onPractice={(z) => {
                setReader(false);
                onPractice(z);
              }}
              L={L}
            />
          </main>
        )}
      </>
    );
  }

  return (
    <div class="desk-shell" data-screen={screen}>
      <header class="desk-top no-print">
        <div class="desk-menubar" ref={barRef}>
          <button
            type="button"
            class="desk-brand"
            title={L.tabs[1]}
            onMouseDown={keepFocus}
            onClick={() => {
              setMenu(null);
              setScreen('write');
            }}
          >
            {BRAND_CP !== undefined && (
              <span class="desk-brand-mark" style={{ fontFamily: GLYPH_FACE }} aria-hidden="true">
                {String.fromCharCode(BRAND_CP)}
              </span>
            )}
            <span class="desk-brand-name">Velmora</span>
          </button>
          {menus.map((m) => (
            <button
              type="button"
              key={m.id}
              class={menu === m.id ? 'desk-menu-btn is-open' : 'desk-menu-btn'}
              aria-haspopup="menu"
              aria-expanded={menu === m.id ? 'true' : 'false'}
              onMouseDown={keepFocus}
              onClick={() => setMenu(menu === m.id ? null : m.id)}
            >
              {m.label}
            </button>
          ))}
          <span class="desk-screen-label" data-testid="screen-label">
            {screenLabel(screen, L)}
          </span>
          <span class="desk-gap" />
          <span
            class={`desk-status${status.hot ? ' is-hot' : ''}${status.failed ? ' is-failed' : ''}`}
            role="status"
            data-testid="desk-status"
          >
            {status.text}
            {toast?.undo && (
              <button
                type="button"
                class="desk-undo"
                onMouseDown={keepFocus}
                onClick={() => {
                  toast.undo!();
                  showToast(null);
                }}
              >
                {L.undo}
              </button>
            )}
          </span>
        </div>
        {open && (
          <div class="desk-strip" ref={stripRef} role="menu" aria-label={open.label}>
            <span class="desk-strip-name" aria-hidden="true">
              {open.label}
            </span>
            {open.items.map((item) => (
              <button
                type="button"
                key={item.cmd}
                role={item.on === undefined ? 'menuitem' : 'menuitemcheckbox'}
                aria-checked={item.on === undefined ? undefined : item.on ? 'true' : 'false'}
                class={item.on ? 'desk-item is-on' : 'desk-item'}
                data-cmd={item.cmd}
                onMouseDown={keepFocus}
                onClick={() => {
                  setMenu(null);
                  run(item.cmd);
                }}
              >
                {item.label}
                {item.key && <span class="desk-item-key">{item.key}</span>}
              </button>
            ))}
          </div>
        )}
      </header>
      {content}
      {overlay === 'image' && <ImageExportOverlay {...overlayProps} />}
      {overlay === 'solid' && <SolidTypeOverlay {...overlayProps} />}
      {overlay === 'page' && <ReadablePageOverlay {...overlayProps} />}
    </div>
  );
}
