import type { ComponentChildren } from 'preact';
import type { DocStore } from './docStore';
import { packLabel, storageSizeText } from './frame';
import type { ProgressStore } from './progressStore';
import { INPUT_METHODS, THEMES, type SettingsStore } from './settingsStore';
import { LANGS, TABLES, type Strings } from './strings';
import { useStore } from './useStore';

function Section({ id, label, children }: { id: string; label: string; children: ComponentChildren }) {
  return (
    <section class="settings-section" aria-labelledby={id}>
      <h2 class="section-label" id={id}>
        {label}
      </h2>
      {children}
    </section>
  );
}

function Choice({
  on,
  wide,
  onClick,
  children,
  extra,
}: {
  on: boolean;
  wide?: boolean;
  onClick: () => void;
  children: ComponentChildren;
  extra?: string;
}) {
  return (
    <button
      type="button"
      class={`choice${wide ? ' wide' : ''}${extra ? ` ${extra}` : ''}`}
      aria-pressed={on}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/** Language, appearance, keyboard, offline state, progress; every choice applies and is stored at once. */
export function SettingsScreen({
  settings,
  progress,
  docs,
  swReady,
  online,
  canInstall,
  install,
  L,
}: {
  settings: SettingsStore;
  progress: ProgressStore;
  docs: DocStore;
  swReady: boolean;
  online: boolean;
  canInstall: boolean;
  install: () => void;
  L: Strings;
}) {
  useStore(settings);
  useStore(progress);
  useStore(docs);
  const themeNames = { system: L.themeSystem, light: L.themeLight, dark: L.themeDark };
  const kb = settings.kb ?? 'grid';
  const p = progress.prog;
  return (
    <div class="screen settings">
      <h1 class="screen-title">{L.settings}</h1>
      {(settings.writeFailed || progress.writeFailed) && (
        <p class="settings-unsaved" role="status" data-testid="settings-unsaved">
          {L.notSaved}
        </p>
      )}

      <Section id="set-lang" label={L.language}>
        <div class="choice-grid two">
          {LANGS.map((code) => (
            <Choice key={code} on={settings.lang === code} onClick={() => settings.setLang(code)}>
              <span lang={code}>{TABLES[code].langName}</span>
            </Choice>
          ))}
        </div>
      </Section>

      <Section id="set-theme" label={L.themeSection}>
        <div class="choice-grid three">
          {THEMES.map((t) => (
            <Choice key={t} on={settings.theme === t} onClick={() => settings.setTheme(t)}>
              {themeNames[t]}
            </Choice>
          ))}
        </div>
        <Choice on={settings.einkMode} wide extra="eink-choice" onClick={() => settings.toggleEinkMode()}>
          {L.einkMode}
        </Choice>
      </Section>

      <Section id="set-kb" label={L.kbSection}>
        <div class="choice-col">
          {INPUT_METHODS.map((m, i) => (
            <Choice key={m} on={kb === m} wide onClick={() => settings.setKb(m)}>
              {L.kbNames[i]}
            </Choice>
          ))}
        </div>
      </Section>

      <Section id="set-offline" label={L.offlineSection}>
        <div class="card">
          <div class="card-row">
            <span>{L.connectionRow}</span>
            <span class={`status ${online ? 'good' : 'warn'}`}>{online ? L.online : L.offline}</span>
          </div>
          {canInstall && (
            <div class="card-row">
              <span>{L.install}</span>
              <button type="button" class="install-btn" onClick={install}>
                {L.install}
              </button>
            </div>
          )}
          <div class="card-row">
            <span>{L.appShell}</span>
            <span class={`status ${swReady ? 'good' : 'muted'}`} data-testid="sw-state">
              {swReady ? L.offlineReady : L.swNone}
            </span>
          </div>
          <div class="card-row">
            <span>{L.modelRow}</span>
            <button
              type="button"
              class="small-btn"
              onClick={() => (settings.model === 'ready' ? settings.removeModel() : settings.startDownload())}
            >
              {packLabel(L, settings.model, settings.pct)}
            </button>
          </div>
          <div class="card-row">
            <span>{L.storageRow}</span>
            <span class="status muted" data-testid="storage-size">
              {storageSizeText(docs.docs)}
            </span>
          </div>
        </div>
      </Section>

      <Section id="set-progress" label={L.progressSection}>
        <div class="card">
          <div class="card-row">
            <span data-testid="progress-line">
              {p.tPassed}
              {L.tracedWord} · {p.learned}
              {L.learnedWord}
            </span>
            <button type="button" class="small-btn" onClick={() => progress.reset()}>
              {L.reset}
            </button>
          </div>
        </div>
      </Section>

      <p class="about">{L.about}</p>
    </div>
  );
}
