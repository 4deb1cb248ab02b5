import { useState } from 'preact/hooks';
import type { DocStore } from '../app/docStore';
import type { SettingsStore } from '../app/settingsStore';
import type { Strings } from '../app/strings';
import { useStore } from '../app/useStore';
import { GlyphBlocks, useBlockLayout } from '../write/GlyphBlocks';
import {
  packMegabytes,
  translatePhrase,
  translationLanguages,
  translationTitle,
  type Translation,
} from './translate';

const START_INPUT = 'Hello my friend';
const START_LANGUAGE = 'Kikongo';

/** A result with the input and language it was made from: the document title is made from the same. */
interface Shown extends Translation {
  readonly input: string;
  readonly language: string;
}

/** English to seven languages from the built-in phrasebook, shown in Mandombe. */
export function TranslateScreen({
  settings,
  docs,
  L,
  onOpenInWrite,
}: {
  settings: SettingsStore;
  docs: DocStore;
  L: Strings;
  onOpenInWrite: () => void;
}) {
  useStore(settings);
  return (
    <div class="screen translate">
      <header>
        <p class="eyebrow">{L.transEyebrow}</p>
        <h1 class="screen-title">{L.transTitle}</h1>
      </header>
      {settings.model === 'ready' ? (
        <Translator docs={docs} L={L} onOpenInWrite={onOpenInWrite} />
      ) : settings.model === 'downloading' ? (
        <div class="card trans-pack" data-testid="trans-downloading">
          <div class="trans-pack-row">
            <span class="trans-pack-title">{L.downloading}</span>
            <span class="trans-pack-pct">{Math.round(settings.pct)}%</span>
          </div>
          <div
            class="trans-bar"
            role="progressbar"
            aria-label={L.downloading}
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={Math.round(settings.pct)}
          >
            <div class="trans-bar-fill" style={{ width: `${Math.round(settings.pct)}%` }} />
          </div>
          <span class="trans-pack-mb">
            {packMegabytes(settings.pct)}
            {L.dlOf}
          </span>
        </div>
      ) : (
        <div class="card trans-pack">
          <h2 class="trans-pack-title">{L.modelTitle}</h2>
          <p class="trans-pack-body">{L.modelBody}</p>
          <button type="button" class="trans-primary" onClick={() => settings.startDownload()}>
            {L.download}
          </button>
        </div>
      )}
    </div>
  );
}

function Translator({ docs, L, onOpenInWrite }: { docs: DocStore; L: Strings; onOpenInWrite: () => void }) {
  const [input, setInput] = useState(START_INPUT);
  const [language, setLanguage] = useState(START_LANGUAGE);
  const [shown, setShown] = useState<Shown | null>(null);
  const layout = useBlockLayout(shown?.latin ?? '');

  const choose = (lang: string) => {
    setLanguage(lang);
    setShown(null);
  };
  const translate = () => setShown({ ...translatePhrase(language, input), input, language });
  const open = () => {
    if (!shown) return;
    docs.createDocWithContent(translationTitle(shown.language, shown.input), shown.latin);
    onOpenInWrite();
  };

  return (
    <>
      {translationLanguages.map((group) => (
        <section class="trans-group" key={group.key} aria-labelledby={`trans-${group.key}`}>
          <h2 class="trans-caption" id={`trans-${group.key}`}>
            {L[group.key]}
          </h2>
          <div class="trans-langs">
            {group.languages.map((lang) => (
              <button
                type="button"
                key={lang}
                class="trans-lang"
                aria-pressed={lang === language}
                onClick={() => choose(lang)}
              >
                {lang}
              </button>
            ))}
          </div>
        </section>
      ))}
      <textarea
        class="trans-input"
        rows={3}
        value={input}
        placeholder={L.inPlaceholder}
        aria-label={L.inPlaceholder}
        onInput={(e) => setInput(e.currentTarget.value)}
      />
      <button type="button" class="trans-primary" onClick={translate}>
        {L.translate}
      </button>
      {shown && (
        <div class="card trans-result" data-testid="trans-result">
          <GlyphBlocks layout={layout} class="trans-glyphs" aria-hidden="true" />
          <p class="trans-latin" data-testid="trans-latin">
            {shown.latin}
          </p>
          {shown.flags.map((w) => (
            <p class="trans-flag" key={w}>
              {w}
              {L.notInPack}
            </p>
          ))}
          <button type="button" class="trans-primary" onClick={open}>
            {L.openInWrite}
          </button>
        </div>
      )}
      <p class="trans-note">{L.disclaimer}</p>
    </>
  );
}
