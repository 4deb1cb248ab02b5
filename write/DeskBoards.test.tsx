// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pickStrings } from '../app/strings';
import { SYL, punctGlyph } from '../script';
import { BasaKeysBoard, DeskBasaBoard } from './DeskBoards';
import type { BoardAction } from './keymap';

const L = pickStrings('en');
const key = (id: string) => document.querySelector<HTMLButtonElement>(`[data-key="${CSS.escape(id)}"]`)!;
const glyphOf = (id: string) => key(id).querySelector('.dbk-glyph')?.textContent ?? '';
const labelOf = (id: string) => key(id).querySelector('.dbk-label')!.textContent;

function deskBoard(props: { lit?: string | null; nasalArmed?: boolean } = {}) {
  const pressed: [string, BoardAction][] = [];
  const onHide = vi.fn();
  const view = render(
    <DeskBasaBoard
      lit={props.lit ?? null}
      nasalArmed={props.nasalArmed ?? false}
      L={L}
      onHide={onHide}
      onPress={(id, a) => pressed.push([id, a])}
    />,
  );
  return { pressed, onHide, view };
}

/** A press as a pointer makes it: down, (time passes), up, click. */
function press(el: HTMLElement, holdMs = 0) {
  fireEvent.pointerDown(el);
  if (holdMs) act(() => void vi.advanceTimersByTime(holdMs));
  fireEvent.pointerUp(el);
  fireEvent.click(el);
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('DeskBasaBoard', () => {
  it.each<[string, string, BoardAction | null]>([
    ['middle dot', 'f:·', { insert: '.' }],
    ['bullet', 'f:•', { insert: ':' }],
    ['KIKAKU', 'k:KIKAKU', { insert: "'" }],
    ['left arrow', 'f:←', { move: -1 }],
    ['down arrow', 'f:↓', { line: 1 }],
    ['consonant Q', 'c:Q', { insert: 'tch' }],
    ['space bar', 's:NZILA', { insert: ' ' }],
    ['SOBA', 'k:SOBA', { nasal: true }],
    ['caret mark', 'f:^', null],
    ['bar mark', 'f:|', null],
    ['group key', 'm:Konzo', null],
    ['TALA', 'k:TALA', null],
  ])('%s', (_name, id, action) => {
    const { pressed } = deskBoard();
    expect(key(id).disabled).toBe(action === null);
    press(key(id));
    expect(pressed).toEqual(action ? [[id, action]] : []);
  });

  it('keys show their glyphs: bare consonant, vowel, digit, the marks that have one', () => {
    deskBoard();
    expect(glyphOf('c:K')).toBe(String.fromCharCode(SYL.get('k')!));
    expect(glyphOf('c:C')).toBe('');
    expect(labelOf('c:C')).toBe('dj');
    expect(glyphOf('v:A')).toBe(String.fromCharCode(SYL.get('a')!));
    expect(glyphOf('n:7')).toBe(punctGlyph('7'));
    expect(glyphOf('f:•')).toBe(punctGlyph(':'));
    expect(glyphOf("f:'")).toBe('');
  });

  it('the lit key, both SOBA keys while nasal is armed, and the added keys are marked', () => {
    deskBoard({ lit: 'k:YINGETA', nasalArmed: true });
    const lit = [...document.querySelectorAll('.dbk-lit')].map((k) => k.getAttribute('data-key'));
    expect(lit).toEqual(['k:YINGETA', 'k:YINGETA', 'k:SOBA', 'k:SOBA']);
    const added = [...document.querySelectorAll('.dbk-added')];
    expect(new Set(added.map((k) => k.getAttribute('data-key')))).toEqual(
      new Set(['f:,', 'f:!', 'f:?', 'f:;', 'f:·', 'f:•', 'k:SOBA']),
    );
    expect(added.every((k) => k.getAttribute('title') === L.desk.addedKey)).toBe(true);
  });

  it('hide calls onHide; keys never take the focus', () => {
    const { onHide } = deskBoard();
    fireEvent.click(document.querySelector('.dbk-hide')!);
    expect(onHide).toHaveBeenCalledTimes(1);
    expect(key('c:D').tabIndex).toBe(-1);
    const down = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    key('c:D').dispatchEvent(down);
    expect(down.defaultPrevented).toBe(true);
  });
});

describe('holding a vowel for accents', () => {
  const menu = () => document.querySelector('[role=menu]');
  const options = () => [...document.querySelectorAll('[role=menuitem]')].map((b) => b.textContent);

  it('a short press types the vowel; a 450 ms hold offers the accents and types nothing', () => {
    const { pressed } = deskBoard();
    press(key('v:A'), 449);
    expect(menu()).toBeNull();
    expect(pressed).toEqual([['v:A', { insert: 'a' }]]);
    pressed.length = 0;
    press(key('v:A'), 450);
    expect(options()).toEqual(['á', 'à', 'â', 'ǎ']);
    expect(pressed).toEqual([]);
    fireEvent.click(document.querySelectorAll('[role=menuitem]')[2]!);
    expect(pressed).toEqual([['v:A', { insert: 'â' }]]);
    expect(menu()).toBeNull();
  });

  it('holding a consonant never opens the menu; a context menu is only suppressed on vowels', () => {
    const { pressed } = deskBoard();
    press(key('c:K'), 2000);
    expect(menu()).toBeNull();
    expect(pressed).toEqual([['c:K', { insert: 'k' }]]);
    const onVowel = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    key('v:E').dispatchEvent(onVowel);
    const onConsonant = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    key('c:K').dispatchEvent(onConsonant);
    expect([onVowel.defaultPrevented, onConsonant.defaultPrevented]).toEqual([true, false]);
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(document.body, { key: 'Escape' })],
    ['a press outside', () => fireEvent.pointerDown(document.body)],
  ])('%s closes the menu', (_name, close) => {
    deskBoard();
    press(key('v:O'), 500);
    expect(options()).toEqual(['ó', 'ò', 'ô', 'ǒ', 'ɔ', 'ɔ\u0301']);
    close();
    expect(menu()).toBeNull();
  });

  it('a release before the hold time stops the timer', () => {
    deskBoard();
    fireEvent.pointerDown(key('v:U'));
    fireEvent.pointerLeave(key('v:U'));
    act(() => void vi.advanceTimersByTime(1000));
    expect(menu()).toBeNull();
  });
});

describe('BasaKeysBoard', () => {
  function keysBoard(lit: string | null = null) {
    const pressed: [string, BoardAction][] = [];
    render(<BasaKeysBoard lit={lit} L={L} onHide={() => {}} onPress={(id, a) => pressed.push([id, a])} />);
    return pressed;
  }

  it('each key shows its cap, its zita and what it types', () => {
    keysBoard();
    const face = (code: string) => {
      const k = key(`code:${code}`);
      return [
        k.querySelector('.dbk-cap')!.textContent,
        glyphOf(`code:${code}`),
        labelOf(`code:${code}`),
        k.disabled,
      ];
    };
    expect(face('KeyQ')).toEqual(['Q', String.fromCharCode(SYL.get('d')!), 'd', false]);
    expect(face('KeyC')).toEqual(['C', '', 'tch', false]);
    expect(face('KeyM')).toEqual(['M', String.fromCharCode(SYL.get('a')!), 'a', false]);
    expect(face('Quote')).toEqual(["'", '', L.desk.breakKey, false]);
    expect(face('Digit4')).toEqual(['4', punctGlyph('4'), '4', false]);
    expect(face('KeyX')).toEqual(['X', punctGlyph(';'), ';', false]);
    expect(face('KeyU')).toEqual(['U', '', '', true]);
    expect(face('Minus')).toEqual(['-', '', '', true]);
    expect(key('code:KeyU').classList.contains('dbk-dim')).toBe(true);
  });

  it('rows are staggered by spacers; the lit key is marked; a click types', () => {
    const pressed = keysBoard('code:KeyE');
    const rows = [...document.querySelectorAll('.dbk-row')];
    expect(
      rows.map((r) => [...r.querySelectorAll('.dbk-pad')].map((p) => (p as HTMLElement).style.flexGrow)),
    ).toEqual([[], ['0.5', '0.5'], ['0.75', '1.25'], ['1.25', '1.75']]);
    expect([...document.querySelectorAll('.dbk-lit')].map((k) => k.getAttribute('data-key'))).toEqual([
      'code:KeyE',
    ]);
    press(key('code:KeyN'));
    expect(pressed).toEqual([['code:KeyN', { insert: 'dj' }]]);
  });
});

describe('redrawn with new props, both boards', () => {
  // Keys are redrawn only when their face or light changes: the light must still move, and a click must
  // reach the handler of the latest render, not the first one.
  it.each([
    ['DeskBasaBoard', 'v:A', 'v:E'],
    ['BasaKeysBoard', 'code:KeyM', 'code:KeyE'],
  ])('%s: the light moves from %s to %s and a click reaches the newest onPress', (name, first, second) => {
    const board = (lit: string, onPress: (id: string, a: BoardAction) => void) =>
      name === 'DeskBasaBoard' ? (
        <DeskBasaBoard lit={lit} nasalArmed={false} L={L} onHide={() => {}} onPress={onPress} />
      ) : (
        <BasaKeysBoard lit={lit} L={L} onHide={() => {}} onPress={onPress} />
      );
    const old = vi.fn();
    const newest = vi.fn();
    const view = render(board(first, old));
    const lit = () => [...document.querySelectorAll('.dbk-lit')].map((k) => k.getAttribute('data-key'));
    expect(lit()).toEqual([first]);
    view.rerender(board(second, newest));
    expect(lit()).toEqual([second]);
    expect(key(first).getAttribute('aria-pressed')).toBeNull();
    press(key(first));
    expect(old).not.toHaveBeenCalled();
    expect(newest).toHaveBeenCalledWith(first, expect.objectContaining({ insert: expect.any(String) }));
  });
});
