/**
 * The Write screen of the narrow layout: the current document as glyphs while it is written, four
 * input methods (grid, handwriting, Latin typing, Basa board), title, Share, Image, 3D, COLOR and the
 * text size. Every input method ends by changing the document's Latin text through this screen.
 */
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { DocStore } from '../app/docStore';
import { saveText } from '../app/frame';
import type { SettingsStore } from '../app/settingsStore';
import type { Strings } from '../app/strings';
import { useStore } from '../app/useStore';
import { ImageExportOverlay, SolidTypeOverlay } from '../export/overlays';
import { shareText } from '../export/save';
import type { Vowel, VowelChoice } from '../script';
import { BasaBoard } from './BasaBoard';
import { allTokens } from './blocks';
import { GlyphBlocks, LatinBlocks, keepCaretInView, useBlockLayout } from './GlyphBlocks';
import { barePick, consonantGlyph, gridArgs, vowelStep } from './grid';
import { GridKeyboard } from './GridKeyboard';
import { HandwritingPad, LatinTypingField } from './HandwritingPad';
import {
  BOARD_ROOM_PX,
  MODES,
  SIZE_MAX,
  SIZE_MIN,
  fixedSize,
  infoLine,
  inputFor,
  modeOf,
  shareBody,
  shownSize,
  withEnd,
  withHandwriting,
  withoutLast,
} from './writeModel';

/**
 * The two save texts not shown: the style sheet lays them, invisible, in the same place as the shown
 * one, so that the widest of the three sets the width and nothing moves as they swap.
 */
const OTHER_STATES = {
  saving: ['saved', 'failed'],
  saved: ['saving', 'failed'],
  failed: ['saving', 'saved'],
} as const;

/** How long a share status stands in place of the Share label. */
export const SHARE_STATUS_MS = 1800;

const hasBoardRoom = () => typeof window !== 'undefined' && window.innerWidth >= BOARD_ROOM_PX;

export function WriteScreen({ docs, settings, L }: { docs: DocStore; settings: SettingsStore; L: Strings }) {
  useStore(docs);
  useStore(settings);
  const doc = docs.cur();
  const latin = doc.latin ?? '';
  const layout = useBlockLayout(latin);

  const [picked, setPicked] = useState<string | null>(null);
  const [nasal, setNasal] = useState(false);
  const [imageOpen, setImageOpen] = useState(false);
  const [solidOpen, setSolidOpen] = useState(false);
  const [shareStatus, setShareStatus] = useState<string | null>(null);
  const [boardRoom, setBoardRoom] = useState(hasBoardRoom);
  const shareTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const scroller = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const onResize = () => setBoardRoom(hasBoardRoom());
    window.addEventListener('resize', onResize);
    return () => {
      window.removeEventListener('resize', onResize);
      clearTimeout(shareTimer.current);
    };
  }, []);

  const size = shownSize(settings.writeFontSize, latin.length);
  const fixed = fixedSize(settings.writeFontSize);
  const mode = modeOf(settings.kb);
  const input = inputFor(mode, boardRoom);

  useLayoutEffect(() => keepCaretInView(scroller.current), [latin, size, picked, doc.id]);

  // Edits. With no document stored, the first text or title edit creates one (the store's rule).
  const setText = (text: string) => docs.edit(text);
  const append = (text: string) => setText(docs.cur().latin + text);
  const deleteLast = () => {
    const text = docs.cur().latin;
    if (text === '') return;
    setText(withoutLast(text));
  };
  const vowel = (v: VowelChoice) => {
    const add = vowelStep(picked, v, nasal);
    if (add === null) return;
    append(add);
    setPicked(null);
    setNasal(false);
  };

  const share = () => {
    const body = shareBody(
      doc.title,
      latin,
      allTokens(layout)
        .map((t) => t.g)
        .join(''),
      L,
    );
    clearTimeout(shareTimer.current);
    void shareText(body.title, body.text).then((result) => {
      if (result === 'shared') return;
      setShareStatus(result === 'copied' ? L.copied : L.shareFailed);
      clearTimeout(shareTimer.current);
      shareTimer.current = setTimeout(() => setShareStatus(null), SHARE_STATUS_MS);
    });
  };

  const grid = () => (
    <GridKeyboard
      {...gridArgs(
        { picked, nasal },
        latin,
        L,
        {
          pick: setPicked,
          toggleNasal: () => setNasal((n) => !n),
          vowel,
          replaceEnd: (n, key) => setText(withEnd(docs.cur().latin, n, key)),
          append,
          back: deleteLast,
        },
        settings.einkMode,
      )}
    />
  );

  let panel = null;
  if (input === 'grid') panel = grid();
  else if (input === 'hand')
    panel = <HandwritingPad L={L} onInsert={(t) => setText(withHandwriting(docs.cur().latin, t))} />;
  else if (input === 'type')
    panel = <LatinTypingField curLatin={latin} onChange={setText} L={L} autoFocus focusKey={doc.id} />;
  else if (input === 'basa')
    panel = (
      <BasaBoard
        cons={picked}
        nasal={nasal}
        onPick={setPicked}
        onBarePick={(letter) => {
          const add = barePick(letter, nasal);
          if (add !== null) append(add);
        }}
        onVowel={(v: Vowel) => vowel(v)}
        push={append}
        onEnter={() => append('\n')}
        onBack={deleteLast}
        L={L}
        eink={settings.einkMode}
      />
    );

  const status = docs.saveStatus;
  return (
    <div class="screen write">
      <header class="write-head">
        <input
          class="write-title"
          value={doc.title}
          placeholder={L.untitled}
          aria-label={L.untitled}
          onInput={(e) => docs.editTitle(e.currentTarget.value)}
        />
        <span
          class={`save-state ${status}`}
          data-testid="save-state"
          role="status"
          data-other1={saveText(L, OTHER_STATES[status][0])}
          data-other2={saveText(L, OTHER_STATES[status][1])}
        >
          <span class="save-text">{saveText(L, status)}</span>
        </span>
      </header>
      <div class="write-body">
        <div class="write-tools no-print">
          <span class="write-info">{infoLine(size, layout.tokenCount, L)}</span>
          <button type="button" class="write-tool" onClick={share}>
            {shareStatus ?? L.share}
          </button>
          <button type="button" class="write-tool" onClick={() => setImageOpen(true)}>
            {L.image}
          </button>
          <button
            type="button"
            class={solidOpen ? 'write-tool on' : 'write-tool'}
            aria-pressed={solidOpen}
            onClick={() => setSolidOpen(true)}
          >
            {L.threeD}
          </button>
          <button
            type="button"
            class={settings.colorFont ? 'write-tool on' : 'write-tool'}
            aria-pressed={settings.colorFont}
            onClick={() => settings.toggleColorFont()}
          >
            {L.colorFont}
          </button>
        </div>
        <div class="write-size no-print">
          <input
            type="range"
            min={SIZE_MIN}
            max={SIZE_MAX}
            step={1}
            value={size}
            aria-label={L.fontSize}
            onInput={(e) => settings.setWriteFontSize(e.currentTarget.valueAsNumber)}
          />
          {fixed !== null && (
            <button type="button" class="write-auto" onClick={() => settings.setWriteFontSize(null)}>
              {L.autoSize}
            </button>
          )}
        </div>
        <div class="write-scroll" ref={scroller}>
          <GlyphBlocks
            layout={layout}
            class="write-glyphs"
            data-testid="write-glyphs"
            aria-hidden="true"
            style={{ fontSize: `${size}px` }}
            colorByGroup={settings.colorFont}
            eink={settings.einkMode}
            caret={latin.length}
            runs
            tail={picked ? <span class="write-pending">{consonantGlyph(picked, nasal)}</span> : undefined}
          />
          <LatinBlocks layout={layout} class="write-latin" data-testid="write-latin" />
        </div>
      </div>
      <div class="write-panel no-print">
        <div class="write-modes" role="group">
          {MODES.filter((m) => m.id !== 'basa' || boardRoom).map((m) => (
            <button
              type="button"
              class={mode === m.id ? 'write-mode on' : 'write-mode'}
              aria-pressed={mode === m.id}
              aria-label={L.kbNames[MODES.indexOf(m)]}
              title={L.kbNames[MODES.indexOf(m)]}
              onClick={() => settings.setKb(m.id)}
            >
              <span aria-hidden="true">{m.icon}</span>
            </button>
          ))}
        </div>
        {panel}
      </div>
      {imageOpen && (
        <ImageExportOverlay title={doc.title} latin={latin} L={L} onClose={() => setImageOpen(false)} />
      )}
      {solidOpen && (
        <SolidTypeOverlay title={doc.title} latin={latin} L={L} onClose={() => setSolidOpen(false)} />
      )}
    </div>
  );
}
