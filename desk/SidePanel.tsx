/**
 * The side panel at the right of the desktop editor: the palette (click to insert at the cursor) and
 * the inspector (the last clicked token). It collapses to a strip and is resized by dragging its left
 * edge; during a drag only the panel's own width style changes, nothing is redrawn.
 */
import { Component } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { Glyphs } from '../app/Glyphs';
import type { Strings } from '../app/strings';
import { GLYPH_FACE, groupInk, groupTint } from '../app/theme';
import type { GlyphToken } from '../script';
import { codePointText, inspectRows, type InspectRow } from './inspector';
import { PUNCT_CELLS, VOWEL_CELLS, consonantRows, type PaletteCell } from './palette';
import { dragWidth, maxPanelWidth, shownWidth } from './panelWidth';
import type { DeskPanel } from './prefs';

export interface SidePanelProps {
  panel: DeskPanel;
  onPanel: (tab: DeskPanel) => void;
  open: boolean;
  onToggle: () => void;
  width: number | null;
  onWidth: (width: number | null) => void;
  nasal: boolean;
  onToggleNasal: () => void;
  onInsert: (text: string) => void;
  sel: GlyphToken | null;
  L: Strings;
  /** The page's e-ink mode (group colours differ in it). */
  eink?: boolean;
}

/** Keeps the editor's focus: pressing the mouse on a palette button does not move it. */
const keepFocus = (e: MouseEvent) => e.preventDefault();

function CellButton({
  cell,
  onInsert,
  eink,
}: {
  cell: PaletteCell;
  onInsert: (t: string) => void;
  eink: boolean;
}) {
  const colours =
    cell.hue === undefined
      ? undefined
      : { background: groupTint(cell.hue, eink), color: groupInk(cell.hue, eink) };
  return (
    <button
      type="button"
      class={cell.small ? 'desk-pal-cell' : 'desk-pal-cell is-label'}
      title={cell.insert}
      aria-label={cell.insert}
      style={colours}
      onMouseDown={keepFocus}
      onClick={() => onInsert(cell.insert)}
    >
      {cell.g !== '' && <Glyphs class="desk-pal-glyph" text={cell.g} size={22} decorative />}
      <span class="desk-pal-label" aria-hidden="true">
        {cell.insert}
      </span>
    </button>
  );
}

interface PaletteProps {
  nasal: boolean;
  onToggleNasal: () => void;
  onInsert: (text: string) => void;
  L: Strings;
  eink: boolean;
}

/** The palette; redrawn only when the nasal toggle, the language or the insert action changes. */
class Palette extends Component<PaletteProps> {
  override shouldComponentUpdate(next: PaletteProps): boolean {
    const p = this.props;
    return next.nasal !== p.nasal || next.L !== p.L || next.onInsert !== p.onInsert || next.eink !== p.eink;
  }

  override render({ nasal, onToggleNasal, onInsert, L, eink }: PaletteProps) {
    return (
      <div class="desk-palette">
        <div class="desk-pal-head">
          <span>{L.desk.clickToInsert}</span>
          <button
            type="button"
            class={nasal ? 'desk-pal-nasal is-on' : 'desk-pal-nasal'}
            aria-pressed={nasal ? 'true' : 'false'}
            onMouseDown={keepFocus}
            onClick={onToggleNasal}
          >
            {L.desk.nasal}
          </button>
        </div>
        <div class="desk-pal-grid">
          {consonantRows(nasal).flatMap((row) =>
            row.map((cell) => <CellButton key={cell.insert} cell={cell} onInsert={onInsert} eink={eink} />),
          )}
        </div>
        <div class="desk-pal-vowels">
          {VOWEL_CELLS.map((cell) => (
            <CellButton key={cell.insert} cell={cell} onInsert={onInsert} eink={eink} />
          ))}
        </div>
        <div class="desk-pal-punct">
          {PUNCT_CELLS.map((cell) => (
            <CellButton key={cell.insert} cell={cell} onInsert={onInsert} eink={eink} />
          ))}
        </div>
      </div>
    );
  }
}

function rowValue(r: InspectRow, eink: boolean) {
  const cls = `desk-insp-value tone-${r.tone}`;
  const style = r.tone === 'group' && r.hue !== undefined ? { color: groupInk(r.hue, eink) } : undefined;
  return (
    <dd class={cls} style={style}>
      {r.value}
      {r.extra && <span class={`tone-${r.extra.tone}`}>{r.extra.text}</span>}
    </dd>
  );
}

function Inspector({ sel, L, eink }: { sel: GlyphToken | null; L: Strings; eink: boolean }) {
  const d = L.desk;
  if (!sel) {
    return (
      <div class="desk-inspector">
        <h2 class="desk-insp-heading">{d.selectedZita}</h2>
        <p class="desk-insp-empty">{d.inspectEmpty}</p>
      </div>
    );
  }
  const latinFace = sel.kind === 'flag' || sel.kind === 'lit';
  return (
    <div class="desk-inspector" data-testid="inspector">
      <h2 class="desk-insp-heading">{d.selectedZita}</h2>
      <div class="desk-insp-card">
        <span
          class={latinFace ? 'desk-insp-glyph is-latin' : 'desk-insp-glyph'}
          style={latinFace ? undefined : { fontFamily: GLYPH_FACE }}
          aria-hidden="true"
        >
          {sel.g}
        </span>
        <div>
          <div class="desk-insp-latin">{sel.latin}</div>
          <div class="desk-insp-cp">{codePointText(sel.cp)}</div>
        </div>
      </div>
      <dl class="desk-insp-rows">
        {inspectRows(sel, L).map((r) => (
          <div class="desk-insp-row" key={r.label}>
            <dt>{r.label}</dt>
            {rowValue(r, eink)}
          </div>
        ))}
      </dl>
    </div>
  );
}

interface Drag {
  pointer: number;
  x: number;
  start: number;
  max: number;
  live: number | null;
}

export function SidePanel(props: SidePanelProps) {
  const { panel, onPanel, open, onToggle, width, onWidth, nasal, onToggleNasal, onInsert, sel, L } = props;
  const eink = props.eink ?? false;
  const ref = useRef<HTMLElement>(null);
  const handle = useRef<HTMLDivElement>(null);
  const drag = useRef<Drag | null>(null);
  const shown = shownWidth(width);

  // The drawn width follows the stored one whenever it changes (a drag only writes the style).
  const applyWidth = (el: HTMLElement, w: number | null) => {
    el.style.flexBasis = w === null ? '' : `${w}px`;
    el.classList.toggle('desk-side-sized', w !== null);
  };
  useEffect(() => {
    if (ref.current && !drag.current) applyWidth(ref.current, shown);
  }, [shown, open]);

  const d = L.desk;
  if (!open) {
    return (
      <aside class="desk-side is-collapsed no-print" aria-label={d.sidePanel}>
        <button
          type="button"
          class="desk-side-btn"
          title={d.showPanel}
          aria-label={d.showPanel}
          onClick={onToggle}
        >
          «
        </button>
      </aside>
    );
  }

  const onPointerDown = (e: PointerEvent) => {
    const el = ref.current;
    const row = el?.parentElement;
    if (!el || !row) return;
    const editor = row.querySelector(':scope > .desk-editor');
    const kids = [...row.children] as HTMLElement[];
    const others = kids.filter((k) => k !== el && k !== editor).map((k) => k.getBoundingClientRect().width);
    const cs = getComputedStyle(row);
    const inner = row.clientWidth - (parseFloat(cs.paddingLeft) || 0) - (parseFloat(cs.paddingRight) || 0);
    drag.current = {
      pointer: e.pointerId,
      x: e.clientX,
      start: el.getBoundingClientRect().width,
      max: maxPanelWidth(inner, others, kids.length),
      live: null,
    };
    // The editor's contents keep their width until the release, so a long text is laid out once.
    if (editor instanceof HTMLElement) editor.style.setProperty('--desk-freeze-w', `${editor.clientWidth}px`);
    row.classList.add('is-resizing');
    handle.current?.setPointerCapture?.(e.pointerId);
    handle.current?.classList.add('is-dragging');
    e.preventDefault();
  };
  const onPointerMove = (e: PointerEvent) => {
    const g = drag.current;
    if (!g || e.pointerId !== g.pointer || !ref.current) return;
    const w = dragWidth(g.start, g.x, e.clientX, g.max);
    if (w === g.live) return;
    g.live = w;
    applyWidth(ref.current, w);
  };
  const endDrag = (e: PointerEvent) => {
    const g = drag.current;
    if (!g || e.pointerId !== g.pointer) return;
    drag.current = null;
    handle.current?.classList.remove('is-dragging');
    ref.current?.parentElement?.classList.remove('is-resizing');
    if (handle.current?.hasPointerCapture?.(e.pointerId)) handle.current.releasePointerCapture(e.pointerId);
    if (g.live !== null) onWidth(g.live);
  };

  return (
    <aside
      ref={ref}
      class={shown === null ? 'desk-side no-print' : 'desk-side desk-side-sized no-print'}
      aria-label={d.sidePanel}
    >
      <div
        ref={handle}
        class="desk-resize"
        role="separator"
        aria-orientation="vertical"
        aria-label={d.resizePanel}
        title={d.resizePanel}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={endDrag}
        onPointerCancel={endDrag}
        onDblClick={() => onWidth(null)}
      />
      <div class="desk-side-head">
        {(['palette', 'inspect'] as const).map((tab, i) => (
          <button
            type="button"
            key={tab}
            class={panel === tab ? 'desk-side-tab is-on' : 'desk-side-tab'}
            aria-pressed={panel === tab ? 'true' : 'false'}
            onClick={() => onPanel(tab)}
          >
            {d.panelTabs[i]}
          </button>
        ))}
        <button
          type="button"
          class="desk-side-btn"
          title={d.collapse}
          aria-label={d.collapse}
          onClick={onToggle}
        >
          »
        </button>
      </div>
      <div class="desk-side-body">
        {panel === 'palette' ? (
          <Palette nasal={nasal} onToggleNasal={onToggleNasal} onInsert={onInsert} L={L} eink={eink} />
        ) : (
          <Inspector sel={sel} L={L} eink={eink} />
        )}
      </div>
    </aside>
  );
}
