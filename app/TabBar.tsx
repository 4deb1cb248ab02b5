import { useMemo } from 'preact/hooks';
import { toGlyphString } from '../script';
import { TABS, type ScreenId } from './frame';
import { Glyphs } from './Glyphs';
import type { Strings } from './strings';

/** The bottom tab bar of the narrow frame, with its collapse toggle. */
export function TabBar({
  screen,
  onScreen,
  collapsed,
  onToggle,
  L,
}: {
  screen: ScreenId;
  onScreen: (s: ScreenId) => void;
  collapsed: boolean;
  onToggle: () => void;
  L: Strings;
}) {
  const glyphs = useMemo(() => TABS.map((t) => [...toGlyphString(t.word)].slice(0, 2).join('')), []);
  return (
    <nav class={`tab-bar no-print${collapsed ? ' collapsed' : ''}`}>
      <button
        type="button"
        class="tab-toggle"
        aria-label={collapsed ? L.showTabs : L.hideTabs}
        aria-expanded={!collapsed}
        onClick={onToggle}
      >
        <span aria-hidden="true">{collapsed ? '▲' : '▼'}</span>
      </button>
      {!collapsed && (
        <div class="tab-grid">
          {TABS.map((t, i) => (
            <button
              type="button"
              key={t.key}
              class="tab"
              data-tab={t.key}
              aria-current={t.key === screen ? 'page' : undefined}
              onClick={() => onScreen(t.key)}
            >
              <Glyphs text={glyphs[i]!} size={19} class="tab-glyphs" decorative />
              <span class="tab-label">{L.tabs[i]}</span>
            </button>
          ))}
        </div>
      )}
    </nav>
  );
}
