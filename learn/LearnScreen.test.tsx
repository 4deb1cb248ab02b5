// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ProgressStore } from '../app/progressStore';
import { pickStrings } from '../app/strings';
import { MemoryStorage } from '../app/testStorage';
import { SYL } from '../script';
import { LearnScreen } from './LearnScreen';
import type { LearnFocus } from './quiz';

afterEach(cleanup);

const L = pickStrings('en');
const $ = (sel: string) => document.querySelector(sel)!;
const option = (o: string) => $(`.learn-option[data-option="${o}"]`) as HTMLButtonElement;
const streakLine = () => $('[data-testid="learn-streak"]').textContent;
const glyphOf = (s: string) => String.fromCharCode(SYL.get(s)!);

function setup(progress: Record<string, number> = {}) {
  const kv = new MemoryStorage({ 'velmora.progress': JSON.stringify(progress) });
  return { kv, store: new ProgressStore(kv) };
}

describe('Learn quiz', () => {
  it('a right answer then a wrong one updates the streak line and the stored record; later taps do nothing', () => {
    const { kv, store } = setup({ streak: 2, learned: 5 });
    render(<LearnScreen progress={store} L={L} />);
    expect(streakLine()).toBe('2 in a row · 5 learned');
    expect($('.learn-next').textContent).toBe('Tap an answer');
    expect($('[data-testid="learn-detail"]').textContent).toBe('');

    fireEvent.click(option('ka'));
    expect(streakLine()).toBe('3 in a row · 6 learned');
    expect(kv.json('velmora.progress')).toMatchObject({ streak: 3, learned: 6 });
    expect(option('ka').className).toContain('correct');
    expect(option('ka').textContent).toBe('kacorrect');
    expect($('[data-testid="learn-detail"]').textContent).toBe('Pakundungu · Nkandu · 2º · 45°');
    // A second tap on the same question changes nothing.
    fireEvent.click(option('ta'));
    expect(streakLine()).toBe('3 in a row · 6 learned');
    expect(option('ta').className).not.toContain('wrong');

    fireEvent.click($('.learn-next'));
    expect($('[data-testid="learn-glyph"]').textContent).toBe(glyphOf('mo'));
    expect($('.learn-next').textContent).toBe('Tap an answer');
    fireEvent.click(option('mu'));
    expect(streakLine()).toBe('0 in a row · 6 learned');
    expect(kv.json('velmora.progress')).toMatchObject({ streak: 0, learned: 6 });
    expect(option('mu').className).toContain('wrong');
    expect(option('mu').textContent).toBe('munot this one');
    expect(option('mo').className).toContain('correct');
  });

  it('the button does nothing before an answer, and question 6 is followed by question 1', () => {
    const { store } = setup();
    render(<LearnScreen progress={store} L={L} />);
    fireEvent.click($('.learn-next'));
    expect($('[data-testid="learn-glyph"]').textContent).toBe(glyphOf('ka'));
    for (const answer of ['ka', 'mo', 'ti', 'mbu', 'se', 'ga']) {
      fireEvent.click(option(answer));
      fireEvent.click($('.learn-next'));
    }
    expect($('[data-testid="learn-glyph"]').textContent).toBe(glyphOf('ka'));
    expect(store.prog).toMatchObject({ streak: 6, learned: 6 });
  });

  it('a new focus is a new, unanswered question; moving on hands the focus back', () => {
    const { store } = setup();
    const done = vi.fn();
    const ba: LearnFocus = { g: glyphOf('ba'), latin: 'ba', cp: SYL.get('ba')! };
    const { rerender } = render(<LearnScreen progress={store} L={L} focus={ba} onFocusDone={done} />);
    expect([...document.querySelectorAll('.learn-option')].map((b) => b.getAttribute('data-option'))).toEqual(
      ['ba', 'no', 'ra', 'si'],
    );
    fireEvent.click(option('si'));
    expect(option('si').className).toContain('wrong');

    const ka: LearnFocus = { g: glyphOf('ka'), latin: 'Ka', cp: SYL.get('ka')! };
    rerender(<LearnScreen progress={store} L={L} focus={ka} onFocusDone={done} />);
    expect($('[data-testid="learn-glyph"]').textContent).toBe(glyphOf('ka'));
    expect(document.querySelectorAll('.learn-option.correct, .learn-option.wrong')).toHaveLength(0);
    expect($('.learn-next').textContent).toBe('Tap an answer');
    fireEvent.click(option('ka'));
    expect($('[data-testid="learn-detail"]').textContent).toBe('Pakundungu · Nkandu · 2º · 45°');
    fireEvent.click($('.learn-next'));
    expect(done).toHaveBeenCalledTimes(1);
    // The root clears the focus: the built-in question at the unchanged index comes back.
    rerender(<LearnScreen progress={store} L={L} focus={null} onFocusDone={done} />);
    expect($('[data-testid="learn-glyph"]').textContent).toBe(glyphOf('ka'));
    expect($('.learn-next').textContent).toBe('Tap an answer');
  });
});

describe('lesson cards', () => {
  it.each([
    [0, ['open', 'open', 'open', 'open']],
    [4, ['done', 'done', 'open', 'open']],
    [10, ['done', 'done', 'done', 'done']],
  ])('with %i learned they read %j', (learned, states) => {
    const { store } = setup({ learned });
    render(<LearnScreen progress={store} L={L} />);
    expect([...document.querySelectorAll('.learn-unit-state')].map((e) => e.textContent)).toEqual(states);
    expect([...document.querySelectorAll('.learn-unit-title')].map((e) => e.textContent)).toEqual(
      L.units.map((u) => u[0]),
    );
  });

  it('the table puts the Nzanza divider before the Nzanza row', () => {
    const { store } = setup();
    render(<LearnScreen progress={store} L={L} />);
    const rows = [...$('.learn-table [role="table"]').children].map((r) =>
      r.classList.contains('learn-nzanza') ? 'divider' : r.querySelector('.learn-tempo')?.textContent,
    );
    expect(rows).toEqual(['', '', '1º · 0°', '2º · 45°', '3º · 90°', '4º · 135°', 'divider', 'Nzanza']);
    expect($('.learn-nzanza').textContent).toBe('Nzanza — where the hands meet');
  });
});
