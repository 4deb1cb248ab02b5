import { useEffect, useLayoutEffect, useState } from 'preact/hooks';
import { DocsScreen } from './DocsScreen';
import { isPrintShortcut, readHashText, type ScreenId } from './frame';
import { InterimWrite } from './InterimWrite';
import { LearnScreen } from '../learn/LearnScreen';
import { TraceScreen } from '../learn/TraceScreen';
import { ReadScreen } from '../read/ReadScreen';
import type { LearnFocus } from '../learn/quiz';
import { Placeholder, placeholderTexts } from './Placeholder';
import { SettingsScreen } from './SettingsScreen';
import { KEYS, pageStorage, readStored, writeStored } from './storage';
import { createStores, type Stores } from './stores';
import { TABLES, pickStrings } from './strings';
import { TabBar } from './TabBar';
import { useStore } from './useStore';
import { useWideLayout } from './useWideLayout';

/** Reads a `#read=` hash once; a valid one opens Read and is removed from the address. */
function takeReadHash(): string | null {
  const text = readHashText(window.location.hash);
  if (text !== null) {
    window.history.replaceState(window.history.state, '', window.location.pathname + window.location.search);
  }
  return text;
}

/** The single top-level component: stores, language, theme, entry points and the current screen. */
export function AppRoot({ stores: given }: { stores?: Stores }) {
  const [stores] = useState<Stores>(() => given ?? createStores(pageStorage(), window));
  const [initialRead] = useState(takeReadHash);
  const [screen, setScreen] = useState<ScreenId>(initialRead !== null ? 'read' : 'docs');
  const [readText, setReadText] = useState<string | null>(initialRead);
  const [learnFocus, setLearnFocus] = useState<LearnFocus | null>(null);
  const [collapsed, setCollapsed] = useState(() => readStored(KEYS.tabBarCollapsed, false) === true);
  const { docs, progress, conn } = stores;
  const settings = useStore(stores.settings);
  useStore(conn);
  const L = pickStrings(settings.lang);
  // The desktop workspace takes the wide layout once it exists; until then the narrow frame is
  // drawn at every width. The flag is kept on the frame for styling.
  const wide = useWideLayout();

  // Before the first paint, so that a chosen theme or e-ink mode never flashes the default colours.
  useLayoutEffect(() => {
    const root = document.documentElement;
    if (settings.theme === 'system') root.removeAttribute('data-theme');
    else root.setAttribute('data-theme', settings.theme);
    if (settings.einkMode) root.setAttribute('data-eink', 'on');
    else root.removeAttribute('data-eink');
    root.lang = Object.hasOwn(TABLES, settings.lang) ? settings.lang : 'en';
  }, [settings.theme, settings.einkMode, settings.lang]);

  useEffect(() => {
    const onOpenRead = (e: Event) => {
      const detail = (e as CustomEvent<unknown>).detail;
      setReadText(typeof detail === 'string' ? detail : String(detail ?? ''));
      setScreen('read');
    };
    const onKey = (e: KeyboardEvent) => {
      if (!isPrintShortcut(e)) return;
      e.preventDefault();
      window.print();
    };
    window.addEventListener('velmora:openRead', onOpenRead);
    // Capture phase: the shortcut works wherever the focus is, even where a screen keeps its keys.
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('velmora:openRead', onOpenRead);
      window.removeEventListener('keydown', onKey, true);
    };
  }, []);

  useEffect(
    () => () => {
      docs.dispose();
      stores.settings.dispose();
      conn.dispose();
    },
    [stores],
  );

  /** The desktop reader's "Practice in Learn": the zita becomes Learn's focus question. */
  // eslint-disable-next-line @typescript-eslint/no-unused-vars -- handed to the desktop shell of the wide layout
  const practiceInLearn = (zita: LearnFocus) => {
    setLearnFocus(zita);
    setScreen('learn');
  };

  const toggleTabs = () => {
    const next = !collapsed;
    setCollapsed(next);
    writeStored(KEYS.tabBarCollapsed, next);
  };

  const placeholders = placeholderTexts(L);
  let content;
  switch (screen) {
    case 'docs':
      content = (
        <DocsScreen
          docs={docs}
          L={L}
          onOpen={(id) => {
            docs.setCurId(id);
            setScreen('write');
          }}
          onNew={() => {
            docs.createDoc();
            setScreen('write');
          }}
          onImport={() => setScreen('boox')}
        />
      );
      break;
    case 'write':
      content = <InterimWrite docs={docs} L={L} />;
      break;
    case 'settings':
      content = (
        <SettingsScreen
          settings={settings}
          progress={progress}
          docs={docs}
          swReady={conn.sw === 'ready'}
          online={conn.online}
          canInstall={conn.canInstall}
          install={() => conn.install()}
          L={L}
        />
      );
      break;
    case 'read':
      content = <ReadScreen L={L} initialText={readText} onConsumedInitialText={() => setReadText(null)} />;
      break;
    case 'trace':
      content = <TraceScreen progress={progress} L={L} />;
      break;
    case 'learn':
      content = (
        <LearnScreen progress={progress} L={L} focus={learnFocus} onFocusDone={() => setLearnFocus(null)} />
      );
      break;
    default:
      content = <Placeholder eyebrow={placeholders[screen][0]} title={placeholders[screen][1]} />;
  }

  return (
    <div class="app-shell" data-screen={screen} data-wide={wide ? 'true' : undefined}>
      <button
        type="button"
        class="settings-btn no-print"
        aria-label={L.settings}
        onClick={() => setScreen('settings')}
      >
        <span aria-hidden="true">⚙</span>
      </button>
      <main class="app-content">{content}</main>
      <TabBar screen={screen} onScreen={setScreen} collapsed={collapsed} onToggle={toggleTabs} L={L} />
    </div>
  );
}
