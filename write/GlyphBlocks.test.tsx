// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { GROUPS, transliterate, type GlyphToken } from '../script';
import { GlyphBlock, GlyphBlocks, LatinBlocks, useBlockLayout, type GlyphBlocksProps } from './GlyphBlocks';

// The page's group inks are oklch() over custom properties, which the test DOM cannot parse; a plain
// colour per hue stands in, so each token's colour still tells which hue and mode it was drawn with.
vi.mock('../app/theme', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../app/theme')>()),
  groupInk: (hue: number, eink: boolean) => (eink ? 'var(--eink-ink)' : `rgb(${hue}, 1, 2)`),
}));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

type Props = Omit<GlyphBlocksProps, 'layout'> & { text: string };

function Harness({ text, ...rest }: Props) {
  const layout = useBlockLayout(text);
  return <GlyphBlocks layout={layout} data-testid="gb" {...rest} />;
}

const spans = () => [...document.querySelectorAll<HTMLElement>('.gb-block [data-i]')];
const drawn = () =>
  spans()
    .map((s) => s.textContent)
    .join('');
/** What the caret stands between: the glyph before it and the one after it ('' at either end). */
function caretPlace(): [string, string] | null {
  const bar = document.querySelector('.gb-caret');
  if (!bar) return null;
  const prev =
    bar.previousElementSibling ?? bar.parentElement!.previousElementSibling?.lastElementChild ?? null;
  const next = bar.nextElementSibling ?? bar.parentElement!.nextElementSibling?.firstElementChild ?? null;
  return [prev?.textContent ?? '', next?.textContent ?? ''];
}

// Three paragraphs, so that edits in one leave the others alone.
const TEXT = 'mbote mama\nnsango nini?\nkua ntu x';
const glyphs = (s: string) =>
  transliterate(s)
    .map((t) => t.g)
    .join('');

describe('GlyphBlocks draws the tokens of the text', () => {
  it('one span per token, by paragraph blocks, flags and literal characters marked', () => {
    render(<Harness text={TEXT} />);
    expect(document.querySelectorAll('.gb-block')).toHaveLength(3);
    expect(drawn()).toBe(glyphs(TEXT));
    const kinds = transliterate(TEXT).map((t) => t.kind);
    expect(spans().map((s) => s.className || '')).toEqual(
      kinds.map((k) => (k === 'flag' ? 'gb-flag' : k === 'lit' ? 'gb-lit' : '')),
    );
  });

  it('an edit redraws only the block it touched', () => {
    const renders = vi.spyOn(GlyphBlock.prototype, 'render');
    const { rerender } = render(<Harness text={TEXT} />);
    const firstBlockSpans = [...document.querySelectorAll('.gb-block')[0]!.children];
    renders.mockClear();
    const edited = TEXT.replace('nini', 'ninia');
    rerender(<Harness text={edited} />);
    expect(renders).toHaveBeenCalledTimes(1);
    expect(drawn()).toBe(glyphs(edited));
    expect([...document.querySelectorAll('.gb-block')[0]!.children]).toEqual(firstBlockSpans);
  });

  it.each<[string, { colorByGroup: boolean; eink: boolean }]>([
    ['colouring by group', { colorByGroup: true, eink: false }],
    ['e-ink', { colorByGroup: true, eink: true }],
  ])('%s redraws every block with the group inks', (_name, flags) => {
    const { rerender } = render(<Harness text={TEXT} colorByGroup={false} />);
    expect(spans().every((s) => s.style.color === '')).toBe(true);
    rerender(<Harness text={TEXT} {...flags} />);
    const tokens = transliterate(TEXT);
    const colours = spans().map((s) => s.style.color);
    tokens.forEach((t, i) => {
      const grouped = t.hue !== undefined && t.kind === 'zita';
      if (!grouped) expect(colours[i]).toBe('');
      else if (flags.eink) expect(colours[i]).toBe('var(--eink-ink)');
      else expect(colours[i]).toBe(`rgb(${t.hue}, 1, 2)`);
    });
    expect(colours.filter(Boolean).length).toBeGreaterThan(5);
    expect(GROUPS.filter((g) => colours.includes(`rgb(${g.hue}, 1, 2)`)).length).toBe(flags.eink ? 0 : 4);
  });
});

describe('runs: neighbouring tokens drawn alike share a span', () => {
  /** The class and colour a token is drawn with, as the one-span-per-token drawing gives them. */
  const look = (t: GlyphToken, colour: boolean, sel: boolean) => {
    const cls = [t.kind === 'flag' ? 'gb-flag' : t.kind === 'lit' ? 'gb-lit' : '', sel ? 'gb-sel' : '']
      .filter(Boolean)
      .join(' ');
    const ink = colour && t.hue !== undefined && t.kind === 'zita' ? `rgb(${t.hue}, 1, 2)` : '';
    return `${cls}|${ink}`;
  };
  const FLAGGED = 'mbote x mama qq ka.\nnsango 12 nini\n';
  it.each([
    ['plain text', {}],
    ['coloured by group', { colorByGroup: true }],
    ['caret inside the second paragraph', { caret: FLAGGED.indexOf('nini') }],
    ['a selected token', { selected: 4 }],
  ] as const)('%s', (_name, props: Omit<Props, 'text'>) => {
    render(<Harness text={FLAGGED} runs {...props} />);
    expect(drawn()).toBe(glyphs(FLAGGED));
    const paragraphs = FLAGGED.split(/(?<=\n)/);
    let before = 0;
    document.querySelectorAll('.gb-block').forEach((block, b) => {
      const tokens = transliterate(paragraphs[b]!);
      const own = [...block.querySelectorAll<HTMLElement>('[data-i]')];
      own.forEach((span, k) => {
        const from = Number(span.dataset.i);
        const to = k + 1 < own.length ? Number(own[k + 1]!.dataset.i) : tokens.length;
        const looks = tokens
          .slice(from, to)
          .map((t, j) => look(t, props.colorByGroup === true, before + from + j === props.selected));
        // Every token of a span is drawn as the span is, and the span holds exactly their glyphs.
        expect(new Set(looks).size).toBe(1);
        expect(`${span.className}|${span.style.color}`).toBe(looks[0]);
        expect(span.textContent).toBe(
          tokens
            .slice(from, to)
            .map((t) => t.g)
            .join(''),
        );
        // Runs are as long as they can be: a neighbour drawn alike is split off only by the caret.
        const next = span.nextElementSibling as HTMLElement | null;
        if (next?.dataset.i !== undefined) expect(`${next.className}|${next.style.color}`).not.toBe(looks[0]);
      });
      before += tokens.length;
    });
    if (props.caret !== undefined) expect(caretPlace()).toEqual([glyphs('nsango 12 '), glyphs('nini\n')]);
  });
});

describe('caret and tail', () => {
  it.each([
    ['end of the text: after the tail', TEXT.length, true, ['P', '']],
    ['start of the text', 0, false, ['', glyphs('mbo')]],
    ['start of the second paragraph', TEXT.indexOf('nsa'), false, ['\n', glyphs('nsa')]],
    ['inside a zita: before the next token', TEXT.indexOf('nsa') + 1, false, [glyphs('nsa'), glyphs('ngo')]],
  ] as const)('%s', (_name, caret, withTail, want) => {
    render(<Harness text={TEXT} caret={caret} tail={withTail ? <b>P</b> : undefined} />);
    expect(document.querySelectorAll('.gb-caret')).toHaveLength(1);
    expect(caretPlace()).toEqual(want);
  });

  it('with an empty text the tail and the caret still show', () => {
    render(<Harness text="" caret={0} tail={<b>P</b>} />);
    const root = document.querySelector('[data-testid=gb]')!;
    expect(root.textContent).toBe('P');
    expect(root.lastElementChild!.className).toBe('gb-caret');
  });

  it('moving the caret redraws at most the two blocks it leaves and enters', () => {
    const renders = vi.spyOn(GlyphBlock.prototype, 'render');
    const { rerender } = render(<Harness text={TEXT} caret={0} />);
    renders.mockClear();
    rerender(<Harness text={TEXT} caret={TEXT.length} />);
    expect(renders).toHaveBeenCalledTimes(2);
    expect(caretPlace()).toEqual([glyphs('x'), '']);
  });
});

describe('clicks, titles, selection', () => {
  it('a click reports the token index in the whole text and the token with its offset', () => {
    const seen: [number, GlyphToken][] = [];
    render(<Harness text={TEXT} onToken={(i: number, t: GlyphToken) => seen.push([i, t])} />);
    const whole = transliterate(TEXT);
    for (const i of [0, 3, whole.length - 1]) fireEvent.click(spans()[i]!);
    expect(seen).toEqual([0, 3, whole.length - 1].map((i) => [i, whole[i]]));
  });

  it('titles come from titleOf; the selected token is marked', () => {
    const titleOf = (t: GlyphToken) => t.latin;
    render(<Harness text="ba ka" titleOf={titleOf} selected={2} />);
    expect(spans().map((s) => s.title)).toEqual(['ba', 'space', 'ka']);
    expect(spans().map((s) => s.classList.contains('gb-sel'))).toEqual([false, false, true]);
  });
});

describe('LatinBlocks', () => {
  it('shows the source text by the same blocks', () => {
    function Latin({ text }: { text: string }) {
      return <LatinBlocks layout={useBlockLayout(text)} data-testid="latin" />;
    }
    render(<Latin text={TEXT} />);
    const root = document.querySelector('[data-testid=latin]')!;
    expect(root.children).toHaveLength(3);
    expect(root.textContent).toBe(TEXT);
  });
});

describe('long texts', () => {
  // 300 paragraphs: more blocks than one group draws.
  const LONG = Array.from({ length: 300 }, (_, i) => `mbote ${i} mama`).join('\n');
  const blockOfParagraph = (p: number) => document.querySelectorAll('.gb-block')[p]!;

  it('an edit far down redraws one block; the caret, selection and clicks keep whole-text indices', () => {
    const renders = vi.spyOn(GlyphBlock.prototype, 'render');
    const seen: number[] = [];
    const whole = transliterate(LONG);
    const at = LONG.indexOf('mbote 250');
    const caretToken = whole.findIndex((t) => t.at >= at);
    const { rerender } = render(
      <Harness text={LONG} caret={at} selected={5} onToken={(i: number) => seen.push(i)} />,
    );
    expect(drawn()).toBe(glyphs(LONG));
    // Blocks stand in groups of 64, each with its estimated height.
    const groups = [...document.querySelectorAll<HTMLElement>('.gb-group')];
    expect(groups.map((g) => g.children.length)).toEqual([64, 64, 64, 64, 44]);
    expect(groups.every((g) => Number(g.style.getPropertyValue('--gb-lines')) >= g.children.length)).toBe(
      true,
    );
    expect(blockOfParagraph(250).firstElementChild!.className).toBe('gb-caret');
    expect(blockOfParagraph(0).querySelectorAll('.gb-sel')).toHaveLength(1);
    renders.mockClear();
    const edited = LONG.replace('mbote 280', 'mbotea 280');
    rerender(<Harness text={edited} caret={at} selected={5} onToken={(i: number) => seen.push(i)} />);
    expect(renders).toHaveBeenCalledTimes(1);
    expect(drawn()).toBe(glyphs(edited));
    fireEvent.click(spans()[caretToken]!);
    expect(seen).toEqual([caretToken]);
  });

  it('a new height estimate changes the block without drawing its tokens again', () => {
    const block = { key: 'b0', start: 0, text: 'mbote', tokens: transliterate('mbote'), tokenStart: 0 };
    const props = {
      block,
      colorByGroup: false,
      eink: false,
      caret: -1,
      selected: -1,
      titleOf: undefined,
      readings: false,
      tail: undefined,
      last: true,
    };
    const { rerender, container } = render(<GlyphBlock {...props} lines={3} />);
    const el = container.querySelector<HTMLElement>('.gb-block')!;
    expect(el.style.getPropertyValue('--gb-lines')).toBe('3');
    const renders = vi.spyOn(GlyphBlock.prototype, 'render');
    rerender(<GlyphBlock {...props} lines={7} />);
    expect(renders).not.toHaveBeenCalled();
    expect(el.style.getPropertyValue('--gb-lines')).toBe('7');
    rerender(<GlyphBlock {...props} caret={0} lines={3} />);
    expect(renders).toHaveBeenCalledTimes(1);
    expect(el.style.getPropertyValue('--gb-lines')).toBe('3');
  });
});
