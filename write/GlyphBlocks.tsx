/**
 * GlyphBlocks: THE way to draw a Latin text as glyphs, for every screen (Write, the desktop editor,
 * Read, the reader). The text is laid out into blocks (write/blocks.ts); each block is drawn by a
 * component that only redraws when its own tokens or its own share of the props change, so a
 * keystroke redraws one block. Blocks are block boxes with `content-visibility: auto`: the browser
 * lays out and paints only the blocks near the visible area.
 *
 * Usage:
 *   const layout = useBlockLayout(text);          // one BlockCache per component instance
 *   <GlyphBlocks layout={layout} colorByGroup={settings.colorFont} eink={settings.einkMode}
 *                caret={text.length} tail={pending} onToken={(i, t) => …} class="…" />
 *   layout.tokenCount is the number of tokens (every kind); tokenAt(layout, i) gives token i.
 *
 * Props (keep them stable; other screens rely on them):
 * - `layout`       BlockLayout from useBlockLayout(text).
 * - `colorByGroup` draw zita in their group's ink colour (groupInk of the token's hue).
 * - `eink`         the page's e-ink mode; group inks differ in it, so blocks redraw when it flips.
 *                  (Theme colours are custom properties and follow a theme change without a redraw.)
 * - `caret`        text offset (UTF-16) of the caret, or null/undefined for none. The bar (class
 *                  `gb-caret`) stands before the first token that starts at or after the offset; at
 *                  the end of the text it stands after `tail`. Moving it redraws at most two blocks.
 * - `tail`         drawn after the last token (the Write screen's pending zita).
 * - `selected`     index of a token to mark (class `gb-sel`), or null.
 * - `titleOf`      per-token tooltip (for example a reading); pass a stable function (module level or
 *                  useCallback), since a new function redraws every block.
 * - `readings`     write each zita's Latin spelling above it (class `gb-reading`, the text in `data-r`;
 *                  the outer element's line height must leave room for it).
 * - `runs`         for screens that never point at a single token: neighbouring tokens drawn alike
 *                  (same class and colour, no caret between them) share one span, whose `data-i` is
 *                  the first one's index. The browser then paints a line as a few pieces of text
 *                  instead of one per glyph, which is most of a keystroke's paint on a wide screen.
 * - `nearOnly`     for a long text in a scroll box: only the groups of blocks near the box's view (a
 *                  view's height above and below it), the group with the caret and the one with the
 *                  selected token are drawn; the others keep their place as empty boxes of the height
 *                  they had when last drawn (else an estimate). Printing draws them all.
 * - `onToken`      called with the token's index in the whole text, the token (offsets in the whole
 *                  text) and the click event; one delegated handler, tokens carry `data-i`.
 * - `class`, `id`, `role`, `aria-*`, `data-*`, `style`: put on the outer element.
 * `tokenIndexAt(layout, element)` gives the whole-text index of the token an event landed on, for
 * screens that listen to other events (hover) on the outer element.
 * Each token is its own run: a span holding its `g`; `flag` tokens have class `gb-flag`, `lit`
 * tokens `gb-lit`.
 */
import {
  Component,
  createRef,
  options,
  type CSSProperties,
  type ComponentChildren,
  type HTMLAttributes,
} from 'preact';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { GlyphToken } from '../script';
import { GLYPH_FACE, groupInk } from '../app/theme';
import {
  BlockCache,
  blockCacheEnabled,
  caretTokenIndex,
  tokenAt,
  type BlockLayout,
  type TextBlock,
} from './blocks';

/** Lays `text` out into blocks, reusing this component's earlier layouts. */
export function useBlockLayout(text: string): BlockLayout {
  const cache = useMemo(() => new BlockCache(), []);
  return cache.layout(text);
}

type OuterProps = Omit<HTMLAttributes<HTMLDivElement>, 'onClick' | 'class' | 'children' | 'selected'>;

export interface GlyphBlocksProps extends OuterProps {
  layout: BlockLayout;
  colorByGroup?: boolean;
  eink?: boolean;
  caret?: number | null;
  tail?: ComponentChildren;
  selected?: number | null;
  titleOf?: (token: GlyphToken) => string | undefined;
  readings?: boolean;
  runs?: boolean;
  nearOnly?: boolean;
  onToken?: (index: number, token: GlyphToken, event: MouseEvent) => void;
  class?: string;
}

/** How long the width must stay unchanged before the block heights are estimated again. */
const RESIZE_SETTLE_MS = 150;

/** Rough glyph width per Latin code unit, in em: only for the height a block is given before it is laid out. */
const EM_PER_UNIT = 0.42;

interface BlockProps {
  block: TextBlock;
  colorByGroup: boolean;
  eink: boolean;
  /** Local token index the caret stands before; -1 for none; tokens.length after the last token. */
  caret: number;
  selected: number;
  titleOf: ((token: GlyphToken) => string | undefined) | undefined;
  readings: boolean;
  runs?: boolean;
  /** Only the last block draws the tail. */
  tail: ComponentChildren;
  last: boolean;
  /** Estimated lines, for the space a block takes before it is first laid out. */
  lines: number;
}

/** What a block and a group are drawn from besides their tokens. */
type Drawing = Pick<
  BlockProps,
  'colorByGroup' | 'eink' | 'caret' | 'selected' | 'titleOf' | 'readings' | 'runs' | 'last' | 'tail'
>;

/** Whether `next` draws the same tokens differently from `prev`. */
function drawnDifferently(next: Drawing, prev: Drawing): boolean {
  return (
    next.colorByGroup !== prev.colorByGroup ||
    next.eink !== prev.eink ||
    next.caret !== prev.caret ||
    next.selected !== prev.selected ||
    next.titleOf !== prev.titleOf ||
    next.readings !== prev.readings ||
    next.runs !== prev.runs ||
    next.last !== prev.last ||
    (next.last && next.tail !== prev.tail)
  );
}

const caretBar = () => <span class="gb-caret" aria-hidden="true" />;

/** The estimated height of a block not yet laid out, as a custom property the style sheet reads. */
const linesStyle = (lines: number) => ({ '--gb-lines': String(lines) }) as unknown as CSSProperties;

/** One block's tokens; redrawn only when its tokens or its share of the props change. */
export class GlyphBlock extends Component<BlockProps> {
  private readonly el = createRef<HTMLDivElement>();

  override shouldComponentUpdate(next: BlockProps): boolean {
    const p = this.props;
    if (!blockCacheEnabled()) return true;
    const redraw = next.block.tokens !== p.block.tokens || drawnDifferently(next, p);
    // A new height estimate alone only changes the block's custom property, not its tokens.
    if (!redraw && next.lines !== p.lines) this.setLines(next.lines);
    return redraw;
  }

  /** The estimated height is written straight to the element, never through a redraw. */
  private setLines(lines: number): void {
    this.el.current?.style.setProperty('--gb-lines', String(lines));
  }

  override componentDidMount(): void {
    this.setLines(this.props.lines);
  }

  override componentDidUpdate(): void {
    this.setLines(this.props.lines);
  }

  override render({
    block,
    colorByGroup,
    eink,
    caret,
    selected,
    titleOf,
    readings,
    runs,
    tail,
    last,
  }: BlockProps) {
    const { tokens } = block;
    const out: ComponentChildren[] = [];
    // With `runs`, the open run: its first token's index, class, colour and text so far.
    let run: { i: number; cls: string | undefined; color: string | undefined; text: string } | null = null;
    const endRun = () => {
      if (!run) return;
      out.push(
        <span data-i={run.i} class={run.cls} style={run.color ? { color: run.color } : undefined}>
          {run.text}
        </span>,
      );
      run = null;
    };
    for (let i = 0; i < tokens.length; i++) {
      if (i === caret) {
        endRun();
        out.push(caretBar());
      }
      const t = tokens[i]!;
      let cls = t.kind === 'flag' ? 'gb-flag' : t.kind === 'lit' ? 'gb-lit' : undefined;
      if (i === selected) cls = cls ? `${cls} gb-sel` : 'gb-sel';
      const color =
        colorByGroup && t.hue !== undefined && t.kind !== 'flag' && t.kind !== 'lit'
          ? groupInk(t.hue, eink)
          : undefined;
      // A reading is drawn by the style sheet from data-r, above the glyph, so it never changes where
      // lines break.
      const reading = readings && t.kind === 'zita';
      if (reading) cls = cls ? `${cls} gb-reading` : 'gb-reading';
      if (runs && !reading && !titleOf) {
        if (run && run.cls === cls && run.color === color) run.text += t.g;
        else {
          endRun();
          run = { i, cls, color, text: t.g };
        }
        continue;
      }
      out.push(
        <span
          data-i={i}
          data-r={reading ? t.latin : undefined}
          class={cls}
          style={color ? { color } : undefined}
          title={titleOf?.(t)}
        >
          {t.g}
        </span>,
      );
    }
    endRun();
    if (last) {
      out.push(tail);
      if (caret === tokens.length) out.push(caretBar());
    }
    return (
      <div ref={this.el} class="gb-block" data-key={block.key}>
        {out}
      </div>
    );
  }
}

/** Blocks per group: a keystroke redraws the group it touched, and the other groups are skipped whole. */
const GROUP_SIZE = 64;

interface GroupProps {
  /** The group's number, on its element as `data-g`. */
  g: number;
  /** False: the group is far from the view and stands as an empty box of its height. */
  drawn: boolean;
  /** Every block of the layout; this group draws [from, to). */
  blocks: readonly TextBlock[];
  from: number;
  to: number;
  colorByGroup: boolean;
  eink: boolean;
  /** Whole-text token index of the caret when it stands in this group, else -1. */
  caret: number;
  /** Whole-text index of the selected token when it is in this group, else -1. */
  selected: number;
  titleOf: ((token: GlyphToken) => string | undefined) | undefined;
  readings: boolean;
  runs: boolean;
  /** Whether this group holds the last block (which draws the tail). */
  last: boolean;
  tail: ComponentChildren;
  perLine: number;
}

/**
 * A group of blocks in an element of its own that the browser skips whole while it is out of view:
 * with thousands of blocks, a few dozen groups are much less work to keep track of than every block.
 */
class GlyphGroup extends Component<GroupProps> {
  private readonly el = createRef<HTMLDivElement>();
  /** The height the group had when last drawn, and what it was drawn from. */
  private drawnHeight: { px: number; tokens: (readonly GlyphToken[])[]; perLine: number } | null = null;

  /** The group's estimated height: its blocks' estimated lines, written straight to the element. */
  private setLines(): void {
    const { blocks, from, to, perLine } = this.props;
    let lines = 0;
    for (let i = from; i < to; i++) lines += Math.max(1, Math.ceil(blocks[i]!.text.length / perLine));
    this.el.current?.style.setProperty('--gb-lines', String(lines));
  }

  private tokensOf({ blocks, from, to }: GroupProps): (readonly GlyphToken[])[] {
    const out: (readonly GlyphToken[])[] = [];
    for (let i = from; i < to; i++) out.push(blocks[i]!.tokens);
    return out;
  }

  /** The height it was drawn at, while its tokens and line length are still the same; else null. */
  private knownHeight(): number | null {
    const h = this.drawnHeight;
    const p = this.props;
    if (!h || h.perLine !== p.perLine || h.tokens.length !== p.to - p.from) return null;
    for (let i = p.from; i < p.to; i++) if (p.blocks[i]!.tokens !== h.tokens[i - p.from]) return null;
    return h.px;
  }

  override componentDidMount(): void {
    this.setLines();
  }

  override componentDidUpdate(): void {
    this.setLines();
  }

  override shouldComponentUpdate(next: GroupProps): boolean {
    const p = this.props;
    if (!blockCacheEnabled()) return true;
    // A group leaving the view's neighbourhood: its height is taken while it is still drawn.
    const el = this.el.current;
    if (p.drawn && !next.drawn && el)
      this.drawnHeight = {
        px: el.getBoundingClientRect().height,
        tokens: this.tokensOf(p),
        perLine: p.perLine,
      };
    if (next.drawn !== p.drawn || next.from !== p.from || next.to !== p.to || next.perLine !== p.perLine)
      return true;
    if (next.drawn && drawnDifferently(next, p)) return true;
    for (let i = next.from; i < next.to; i++) {
      const a = next.blocks[i]!;
      const b = p.blocks[i];
      if (!b || a.key !== b.key || a.tokens !== b.tokens) return true;
    }
    return false;
  }

  override render({
    g,
    drawn,
    blocks,
    from,
    to,
    caret,
    selected,
    last,
    tail,
    perLine,
    ...shared
  }: GroupProps) {
    if (!drawn) {
      const px = this.knownHeight();
      return (
        <div
          ref={this.el}
          class="gb-group gb-far"
          data-g={g}
          aria-hidden="true"
          style={px === null ? undefined : { height: `${px}px` }}
        />
      );
    }
    const out: ComponentChildren[] = [];
    for (let i = from; i < to; i++) {
      const b = blocks[i]!;
      const end = b.tokenStart + b.tokens.length;
      const isLast = last && i === to - 1;
      const inBlock = caret >= b.tokenStart && (caret < end || (isLast && caret === end));
      out.push(
        <GlyphBlock
          key={b.key}
          block={b}
          {...shared}
          caret={inBlock ? caret - b.tokenStart : -1}
          selected={selected >= b.tokenStart && selected < end ? selected - b.tokenStart : -1}
          tail={isLast ? tail : undefined}
          last={isLast}
          lines={Math.max(1, Math.ceil(b.text.length / perLine))}
        />,
      );
    }
    // The group that holds the caret is always laid out, so the caret's place can be measured at once.
    return (
      <div ref={this.el} class={caret >= 0 ? 'gb-group gb-live' : 'gb-group'} data-g={g}>
        {out}
      </div>
    );
  }
}

/** The nearest ancestor of `el` that scrolls its content vertically, or null (the window). */
function scrollBoxOf(el: HTMLElement): HTMLElement | null {
  for (let p = el.parentElement; p; p = p.parentElement) {
    const y = getComputedStyle(p).overflowY;
    if (y === 'auto' || y === 'scroll') return p;
  }
  return null;
}

/** Runs `update` (a state update) with the page drawn before it returns, not in a later task. */
export function drawAtOnce(update: () => void): void {
  const later = options.debounceRendering;
  options.debounceRendering = (run) => run();
  try {
    update();
  } finally {
    options.debounceRendering = later;
  }
}

/**
 * With `on`, the numbers of the groups near the view of the scroll box around `root` (null until they
 * are first known, and always while printing: then every group is drawn).
 */
function useNearGroups(on: boolean, root: { current: HTMLDivElement | null }): ReadonlySet<number> | null {
  const [near, setNear] = useState<ReadonlySet<number> | null>(null);
  const [printing, setPrinting] = useState(false);
  const observer = useRef<{ io: IntersectionObserver; count: number } | null>(null);
  /** Every group element is watched; they are looked up again only when their number changed. */
  const watchGroups = useCallback(() => {
    const o = observer.current;
    const el = root.current;
    if (!o || !el) return;
    const groups = el.querySelectorAll(':scope > .gb-group');
    if (groups.length === o.count) return;
    o.io.disconnect();
    groups.forEach((g) => o.io.observe(g));
    o.count = groups.length;
  }, [root]);

  useEffect(() => {
    if (!on || typeof IntersectionObserver !== 'function' || !root.current) return;
    const io = new IntersectionObserver(
      (entries) =>
        setNear((old) => {
          const next = new Set(old ?? []);
          for (const e of entries) {
            const g = Number((e.target as HTMLElement).dataset.g);
            if (e.isIntersecting) next.add(g);
            else next.delete(g);
          }
          return old && next.size === old.size && [...next].every((g) => old.has(g)) ? old : next;
        }),
      { root: scrollBoxOf(root.current), rootMargin: '100% 0px' },
    );
    observer.current = { io, count: 0 };
    watchGroups();
    // A page printed draws every group, before the browser lays it out for print.
    const beforePrint = () => drawAtOnce(() => setPrinting(true));
    const afterPrint = () => setPrinting(false);
    window.addEventListener('beforeprint', beforePrint);
    window.addEventListener('afterprint', afterPrint);
    return () => {
      io.disconnect();
      observer.current = null;
      window.removeEventListener('beforeprint', beforePrint);
      window.removeEventListener('afterprint', afterPrint);
    };
  }, [on, root, watchGroups]);

  useLayoutEffect(watchGroups);

  return on && !printing ? near : null;
}

/**
 * Keeps the caret bar of the blocks inside `box`, their scroll box, in view: scrolls only as far as
 * needed, and only that box.
 */
export function keepCaretInView(box: HTMLElement | null) {
  const caret = box?.querySelector('.gb-caret');
  if (!box || !caret) return;
  const b = box.getBoundingClientRect();
  const c = caret.getBoundingClientRect();
  const margin = 8;
  if (c.bottom > b.bottom - margin) box.scrollTop += c.bottom - b.bottom + margin;
  else if (c.top < b.top + margin) box.scrollTop -= b.top + margin - c.top;
}

/** The whole-text index of the token drawn by `target` (or one of its ancestors), or -1. */
export function tokenIndexAt(layout: BlockLayout, target: EventTarget | null): number {
  const span = (target as Element | null)?.closest?.('[data-i]');
  const key = span?.closest('.gb-block')?.getAttribute('data-key');
  if (!span || key == null) return -1;
  const block = layout.blocks.find((b) => b.key === key);
  return block ? block.tokenStart + Number(span.getAttribute('data-i')) : -1;
}

export function GlyphBlocks({
  layout,
  colorByGroup = false,
  eink = false,
  caret = null,
  tail,
  selected = null,
  titleOf,
  readings = false,
  runs = false,
  nearOnly = false,
  onToken,
  class: cls,
  style,
  ...rest
}: GlyphBlocksProps) {
  const ref = useRef<HTMLDivElement>(null);
  const near = useNearGroups(nearOnly, ref);
  // Code units per line at the current width and size: only used for the estimated block heights.
  const [perLine, setPerLine] = useState(40);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const measure = () => {
      const px = parseFloat(getComputedStyle(el).fontSize) || 16;
      const next = Math.max(4, Math.round(el.clientWidth / (px * EM_PER_UNIT)));
      setPerLine((old) => (old === next ? old : next));
    };
    measure();
    if (typeof ResizeObserver !== 'function') return;
    // While the width keeps changing (a window or panel being dragged) the estimate waits, so that
    // no block is redrawn during the drag.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const ro = new ResizeObserver(() => {
      clearTimeout(timer);
      timer = setTimeout(measure, RESIZE_SETTLE_MS);
    });
    ro.observe(el);
    return () => {
      clearTimeout(timer);
      ro.disconnect();
    };
  }, []);

  const { blocks } = layout;
  const caretIndex = caret === null || caret === undefined ? -1 : caretTokenIndex(layout, caret);

  const onClick = useCallback(
    (e: MouseEvent) => {
      if (!onToken) return;
      const index = tokenIndexAt(layout, e.target);
      const token = index < 0 ? undefined : tokenAt(layout, index);
      if (token) onToken(index, token, e);
    },
    [onToken, layout],
  );

  const lastIndex = blocks.length - 1;
  const groups: ComponentChildren[] = [];
  for (let from = 0, g = 0; from < blocks.length; from += GROUP_SIZE, g++) {
    const to = Math.min(blocks.length, from + GROUP_SIZE);
    const first = blocks[from]!.tokenStart;
    const end = blocks[to - 1]!.tokenStart + blocks[to - 1]!.tokens.length;
    const last = to - 1 === lastIndex;
    const hasCaret = caretIndex >= first && (caretIndex < end || (last && caretIndex === end));
    const hasSelected = selected !== null && selected >= first && selected < end;
    groups.push(
      <GlyphGroup
        key={g}
        g={g}
        drawn={near === null || near.has(g) || hasCaret || hasSelected}
        blocks={blocks}
        from={from}
        to={to}
        colorByGroup={colorByGroup}
        eink={eink}
        caret={hasCaret ? caretIndex : -1}
        selected={hasSelected ? selected : -1}
        titleOf={titleOf}
        readings={readings}
        runs={runs}
        last={last}
        tail={last ? tail : undefined}
        perLine={perLine}
      />,
    );
  }
  return (
    <div
      {...rest}
      ref={ref}
      class={`glyph-blocks${nearOnly ? ' gb-near' : ''}${cls ? ` ${cls}` : ''}`}
      style={{ fontFamily: GLYPH_FACE, ...(typeof style === 'object' ? style : {}) }}
      onClick={onToken ? onClick : undefined}
    >
      {groups}
      {blocks.length === 0 && tail}
      {blocks.length === 0 && caretIndex >= 0 && caretBar()}
    </div>
  );
}

interface LatinBlockProps {
  text: string;
  lines: number;
}

class LatinBlock extends Component<LatinBlockProps> {
  override shouldComponentUpdate(next: LatinBlockProps): boolean {
    return !blockCacheEnabled() || next.text !== this.props.text || next.lines !== this.props.lines;
  }
  override render({ text, lines }: LatinBlockProps) {
    return (
      <div class="gb-block" style={linesStyle(lines)}>
        {text}
      </div>
    );
  }
}

/** The Latin source of a layout drawn by the same blocks (the Write screen's Latin line). */
export function LatinBlocks({
  layout,
  perLine = 48,
  class: cls,
  ...rest
}: { layout: BlockLayout; perLine?: number; class?: string } & OuterProps) {
  return (
    <div {...rest} class={cls ? `latin-blocks ${cls}` : 'latin-blocks'}>
      {layout.blocks.map((b) => (
        <LatinBlock key={b.key} text={b.text} lines={Math.max(1, Math.ceil(b.text.length / perLine))} />
      ))}
    </div>
  );
}
