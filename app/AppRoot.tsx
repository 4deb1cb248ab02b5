import { useEffect, useLayoutEffect, useState } from 'preact/hooks';
import { DeskShell } from '../desk/DeskShell';
import { DocsScreen } from './DocsScreen';
import { OPEN_READ_EVENT, isPrintShortcut, readHashText, type ScreenId } from './frame';
import { WriteScreen } from '../write/WriteScreen';
import { LearnScreen } from '../learn/LearnScreen';
import { TraceScreen } from '../learn/TraceScreen';
import { ReadScreen } from '../read/ReadScreen';
import { TranslateScreen } from '../read/TranslateScreen';
import { BooxScreen } from '../write/boox/BooxScreen';
import type { LearnFocus } from '../learn/quiz';
import { Placeholder, placeholderTexts } from './Placeholder';
import { ScreenBoundary } from './ScreenBoundary';
import { SettingsScreen } from './SettingsScreen';
import { pageStorage } from './storage';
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
  const { docs, progress, conn } = stores;
  const settings = useStore(stores.settings);
  useStore(conn);
  const L = pickStrings(settings.lang);
  // At least 960 px wide the desktop shell takes the window; below it the narrow frame.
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
    window.addEventListener(OPEN_READ_EVENT, onOpenRead);
    // Capture phase: the shortcut works wherever the focus is, even where a screen keeps its keys.
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener(OPEN_READ_EVENT, onOpenRead);
      window.removeEventListener('keydown', onKey, true);
    };
  }, []);

  useEffect(
    () => () => {
      docs.dispose();
      stores.settings.dispose();
      progress.dispose();
      conn.dispose();
    },
    [stores],
  );

  /** The desktop reader's "Practice in Learn": the zita becomes Learn's focus question. */
  const practiceInLearn = (zita: LearnFocus) => {
    setLearnFocus(zita);
    setScreen('learn');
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
      content = <WriteScreen docs={docs} settings={settings} L={L} />;
      break;
    case 'settings':
      content = (
        <SettingsScreen
          settings={settings}
          progress={progress}
          docs={docs}
          swReady={conn.offlineReady}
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
    case 'translate':
      content = (
        <TranslateScreen settings={settings} docs={docs} L={L} onOpenInWrite={() => setScreen('write')} />
      );
      break;
    case 'trace':
      content = <TraceScreen progress={progress} L={L} />;
      break;
    case 'learn':
      content = (
        <LearnScreen progress={progress} L={L} focus={learnFocus} onFocusDone={() => setLearnFocus(null)} />
      );
      break;
    case 'boox':
      content = <BooxScreen docs={docs} L={L} onOpenInWrite={() => setScreen('write')} />;
      break;
    default:
      content = <Placeholder eyebrow={placeholders[screen][0]} title={placeholders[screen][1]} />;
  }

  // The wide layout: the desktop shell takes the window; the other screens show inside it.
  if (wide) {
    return (
      <DeskShell
        screen={screen}
        setScreen={setScreen}
        docs={docs}
        settings={settings}
        L={L}
        onPractice={practiceInLearn}
        other={
          <ScreenBoundary key={screen} L={L} onDocs={() => setScreen('docs')}>
            {content}
          </ScreenBoundary>
        }
      />
    );
  }
  return (
    <div class="app-shell" data-screen={screen}>
      <button
        type="button"
        class="settings-btn no-print"
        aria-label={L.settings}
        onClick={() => setScreen('settings')}
      >
        <span aria-hidden="true">⚙</span>
      </button>
      <main class="app-content">
        <ScreenBoundary key={screen} L={L} onDocs={() => setScreen('docs')}>
          {content}
        </ScreenBoundary>
      </main>
      <TabBar
        screen={screen}
        onScreen={setScreen}
        collapsed={settings.tabBarCollapsed}
        onToggle={() => settings.toggleTabBarCollapsed()}
        L={L}
      />
    </div>
  );
}
