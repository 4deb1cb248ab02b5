import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { Strings } from '../app/strings';
import { toGlyphString } from '../script';
import { exportBaseName } from './exportNames';
import { OverlayFrame } from './OverlayFrame';
import type { SolidBuilder } from './solidBuild';
import { DEPTH, FINISHES, FINISH_KEYS, VIEWS, clampDepth, type FinishKey } from './solidLayout';
import { STAGE_TAG, defineStage, type StageTexts, type ThreeDStage } from './stage';

export interface SolidTypeProps {
  title: string;
  latin: string;
  L: Strings;
  onClose: () => void;
}

type Status = 'idle' | 'load' | 'ready' | 'error';

/** Where the glyph font is served; its outlines are read from the file itself. */
const FONT_URL = '/fonts/MandombeSingle.ttf';

export function stageTexts(L: Strings): StageTexts {
  return {
    help: L.stageHelp,
    obj: L.stageObj,
    glb: L.stageGlb,
    failed: L.stageFailed,
    saved: L.saved,
    savedTo: L.desk.savedTo,
    notSaved: L.notSaved,
  };
}

async function fetchFont(): Promise<ArrayBuffer> {
  const res = await fetch(FONT_URL);
  if (!res.ok) throw new Error(`${FONT_URL}: ${res.status}`);
  return res.arrayBuffer();
}

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e)) || '—';

interface Built {
  shown: number;
  laidOut: number;
  total: number;
}

/**
 * Solid type: the document's glyphs as bevelled solids on the 3D stage, with camera views, depth and
 * finish. Slider moves rebuild at most once a frame; a finish change swaps the material only.
 */
export function SolidType({ title, latin, L, onClose }: SolidTypeProps) {
  const host = useRef<HTMLDivElement>(null);
  const stageRef = useRef<ThreeDStage | null>(null);
  const builderRef = useRef<SolidBuilder | null>(null);
  const frame = useRef(0);
  const [status, setStatus] = useState<Status>('idle');
  const [error, setError] = useState<string | null>(null);
  const [depth, setDepth] = useState<number>(DEPTH.start);
  const [finish, setFinish] = useState<FinishKey>('clay');
  const [built, setBuilt] = useState<Built | null>(null);
  const glyphs = useMemo(() => toGlyphString(latin), [latin]);
  // What the next build uses; read by the frame callback, so it always sees the latest values.
  const wanted = useRef({ glyphs, depth, finish });
  wanted.current = { glyphs, depth, finish };

  const build = () => {
    const stage = stageRef.current;
    const builder = builderRef.current;
    if (!stage || !builder) return;
    const w = wanted.current;
    try {
      const { group, layout } = builder.build(w.glyphs, w.depth, w.finish);
      stage.setObject(group);
      setBuilt({ shown: layout.shown, laidOut: layout.laidOut, total: layout.total });
    } catch (e) {
      setStatus('error');
      setError(messageOf(e));
    }
  };
  /** Rebuilds on the next frame; any number of changes before it make one build. */
  const scheduleBuild = () => {
    if (!frame.current) {
      frame.current = requestAnimationFrame(() => {
        frame.current = 0;
        build();
      });
    }
  };

  useEffect(() => {
    defineStage();
    const stage = document.createElement(STAGE_TAG) as ThreeDStage;
    stage.texts = stageTexts(L);
    stage.setAttribute('name', exportBaseName(title));
    host.current!.append(stage);
    stageRef.current = stage;
    let closed = false;
    setStatus('load');
    setError(null);
    (async () => {
      await customElements.whenDefined(STAGE_TAG);
      const [lib, bytes] = await Promise.all([stage.ready, fetchFont()]);
      if (closed || stageRef.current !== stage) return;
      const font = lib.readTrueType(bytes);
      if (font.cmap().size === 0) throw new Error('font carries no outlines');
      builderRef.current = new lib.SolidBuilder(font);
      setStatus('ready');
      build();
    })().catch((e: unknown) => {
      if (closed) return;
      setStatus('error');
      setError(messageOf(e));
    });
    return () => {
      closed = true;
      cancelAnimationFrame(frame.current);
      frame.current = 0;
      builderRef.current?.dispose();
      builderRef.current = null;
      stage.dispose();
      stage.remove();
      stageRef.current = null;
    };
    // The stage lives as long as the overlay; title and texts are read when it opens.
  }, []);

  // A changed text rebuilds (the overlay can stay open while the document changes underneath).
  const firstText = useRef(true);
  useEffect(() => {
    if (firstText.current) firstText.current = false;
    else scheduleBuild();
  }, [glyphs]);

  const onDepth = (e: Event) => {
    const d = clampDepth(Number((e.currentTarget as HTMLInputElement).value));
    wanted.current = { ...wanted.current, depth: d };
    setDepth(d);
    scheduleBuild();
  };
  const onFinish = (key: FinishKey) => {
    wanted.current = { ...wanted.current, finish: key };
    setFinish(key);
    builderRef.current?.setFinish(key);
    stageRef.current?.redraw();
  };

  let line: string;
  if (status === 'idle') line = L.solidIdle;
  else if (status === 'load') line = L.solidLoad;
  else if (status === 'error') line = error ?? '—';
  else line = `${built?.shown ?? 0} ${L.solidReady}`;
  const capped = status === 'ready' && built && built.laidOut < built.total;

  return (
    <OverlayFrame eyebrow={L.solidEyebrow} title={title} L={L} onClose={onClose} kind="solid">
      <div class="solid-host" ref={host} />
      <div class="xo-panel solid-panel">
        <p class={`solid-status solid-status-${status}`} role="status">
          <span class="solid-dot" aria-hidden="true" />
          <span class="solid-line">{line}</span>
        </p>
        {capped && (
          <p class="solid-cap">
            {L.solidCapA}
            {built.laidOut}
            {L.solidCapB}
          </p>
        )}
        <div class="solid-views">
          {VIEWS.map(([key, dir]) => (
            <button
              key={key}
              type="button"
              class="solid-view"
              data-view={key}
              onClick={() => stageRef.current?.setView(dir)}
            >
              {key.toUpperCase()}
            </button>
          ))}
        </div>
        <div class="solid-row">
          <label class="xo-label" for="solid-depth">
            {L.depth}
          </label>
          <input
            id="solid-depth"
            class="xo-slider"
            type="range"
            min={DEPTH.min}
            max={DEPTH.max}
            step={DEPTH.step}
            value={depth}
            onInput={onDepth}
          />
          <div class="solid-swatches">
            {FINISH_KEYS.map((key) => (
              <button
                key={key}
                type="button"
                aria-pressed={finish === key}
                class="solid-swatch"
                data-finish={key}
                style={{ background: FINISHES[key].css }}
                title={FINISHES[key].label}
                aria-label={FINISHES[key].label}
                onClick={() => onFinish(key)}
              />
            ))}
          </div>
        </div>
      </div>
    </OverlayFrame>
  );
}
