// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pickStrings } from '../app/strings';
import { SYL, composeSyllable, punctGlyph } from '../script';
import { BasaBoard } from './BasaBoard';
import { gridArgs, type GridActions } from './grid';
import { GridKeyboard } from './GridKeyboard';
import { KeyButton } from './KeyButton';

const L = pickStrings('en');
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe('KeyButton', () => {
  it('runs its action when vibration throws and there is no audio', () => {
    Object.defineProperty(navigator, 'vibrate', {
      configurable: true,
      value: () => {
        throw new Error('blocked');
      },
    });
    const action = vi.fn();
    render(
      <KeyButton action={action} extraClass="x">
        k
      </KeyButton>,
    );
    const btn = screen.getByRole('button', { name: 'k' });
    expect(btn.className).toBe('key-btn x');
    fireEvent.click(btn);
    expect(action).toHaveBeenCalledTimes(1);
    delete (navigator as { vibrate?: unknown }).vibrate;
  });
});

describe('GridKeyboard', () => {
  function grid(picked: string | null, nasal: boolean, text = '') {
    const log: string[] = [];
    const act: GridActions = {
      pick: (l) => log.push(`pick ${l}`),
      toggleNasal: () => log.push('nasal'),
      vowel: (v) => log.push(`vowel ${v}`),
      replaceEnd: (n, t) => log.push(`replace ${n} ${t}`),
      append: (t) => log.push(`append ${JSON.stringify(t)}`),
      back: () => log.push('back'),
    };
    render(<GridKeyboard {...gridArgs({ picked, nasal }, text, L, act, false)} />);
    return log;
  }

  it('glyph keys are named by their spelling and report picked and nasal states', () => {
    grid('K', true);
    const k = screen.getByRole('button', { name: 'nk' });
    expect(k.getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('button', { name: 'nb' }).getAttribute('aria-pressed')).toBe('false');
    expect(screen.getByRole('button', { name: L.nasal }).getAttribute('aria-pressed')).toBe('true');
    expect(k.querySelector('.grid-glyph')!.textContent).toBe(String.fromCharCode(SYL.get('k')!));
    expect(screen.getByRole('button', { name: 'nka' }).querySelector('.grid-glyph')!.textContent).toBe(
      composeSyllable('K', 'A', true).g,
    );
  });

  it('taps: cell, vowel, nasal, space, line break, backspace', () => {
    const log = grid('K', false);
    fireEvent.click(screen.getByRole('button', { name: 'tch' }));
    fireEvent.click(screen.getByRole('button', { name: 'ka' }));
    fireEvent.click(screen.getByRole('button', { name: L.nasal }));
    fireEvent.click(screen.getByRole('button', { name: L.space }));
    fireEvent.click(screen.getByRole('button', { name: '↵' }));
    fireEvent.click(screen.getByRole('button', { name: L.bksp }));
    expect(log).toEqual(['pick Q', 'vowel A', 'nasal', 'append " "', 'append "\\n"', 'back']);
  });

  it('without a consonant the vowel keys are disabled; C leaves bare disabled and without a glyph', () => {
    grid(null, false);
    expect(
      screen
        .getAllByRole('button')
        .filter((b) => b.classList.contains('grid-vowel'))
        .every((b) => (b as HTMLButtonElement).disabled),
    ).toBe(true);
    cleanup();
    grid('C', false);
    const bare = screen.getByRole('button', { name: L.bare }) as HTMLButtonElement;
    expect(bare.disabled).toBe(true);
    expect(bare.querySelector('.grid-glyph')).toBeNull();
    expect((screen.getByRole('button', { name: 'dji' }) as HTMLButtonElement).disabled).toBe(false);
  });

  it('the continuation strip shows only while the text offers one', () => {
    const log = grid(null, false, 'ku');
    expect(document.querySelector('.grid-cvv-line')!.textContent).toBe('ku + vowel → one zita');
    fireEvent.click(screen.getByRole('button', { name: 'kua' }));
    expect(log).toEqual(['replace 2 kua']);
    cleanup();
    grid(null, false, 'ka');
    expect(document.querySelector('.grid-cvv')).toBeNull();
  });
});

describe('BasaBoard', () => {
  function board(cons: string | null = null, nasal = false) {
    const log: string[] = [];
    render(
      <BasaBoard
        cons={cons}
        nasal={nasal}
        onPick={(l) => log.push(`pick ${l}`)}
        onBarePick={(l) => log.push(`bare ${l}`)}
        onVowel={(v) => log.push(`vowel ${v}`)}
        push={(t) => log.push(`push ${JSON.stringify(t)}`)}
        onEnter={() => log.push('enter')}
        onBack={() => log.push('back')}
        L={L}
      />,
    );
    return log;
  }
  const byText = (text: string) => screen.getAllByRole('button').filter((b) => b.textContent === text);

  it('a consonant tap picks; with the KIKAKU lock it writes the consonant bare', () => {
    const log = board();
    fireEvent.click(screen.getByRole('button', { name: 'b' }));
    fireEvent.click(byText('KIKAKU')[0]!);
    expect(byText('KIKAKU').map((b) => b.getAttribute('aria-pressed'))).toEqual(['true', 'true']);
    fireEvent.click(screen.getByRole('button', { name: 'k' }));
    fireEvent.click(byText('KIKAKU')[1]!);
    fireEvent.click(screen.getByRole('button', { name: 'dj' }));
    expect(log).toEqual(['pick B', 'bare K', 'pick C']);
  });

  it('vowels are enabled only with a consonant picked, and show the composed zita', () => {
    board();
    expect((screen.getByRole('button', { name: 'a' }) as HTMLButtonElement).disabled).toBe(true);
    cleanup();
    const log = board('B', true);
    const a = screen.getByRole('button', { name: 'a' }) as HTMLButtonElement;
    expect(a.disabled).toBe(false);
    expect(a.querySelector('.basa-glyph')!.textContent).toBe(composeSyllable('B', 'A', true).g);
    fireEvent.click(a);
    expect(log).toEqual(['vowel A']);
    expect(screen.getByRole('button', { name: 'b' }).getAttribute('title')).toBe('nb');
  });

  it('digits, space bar and the working function keys', () => {
    const log = board();
    const seven = screen.getByRole('button', { name: '7' });
    expect(seven.querySelector('.basa-glyph')!.textContent).toBe(punctGlyph('7'));
    fireEvent.click(seven);
    for (const label of ['NZILA', 'VUTUKISA', 'YINGETA']) for (const b of byText(label)) fireEvent.click(b);
    expect(log).toEqual(['push "7"', 'push " "', 'push " "', 'back', 'enter', 'enter']);
  });

  it('group keys raise their five consonants and nothing else; marks and the unresolved keys are inert', () => {
    const log = board();
    fireEvent.click(screen.getByRole('button', { name: 'Nsona' }));
    const raised = [...document.querySelectorAll('.basa-cons.raised')].map(
      (b) => b.querySelector('.basa-label')!.textContent,
    );
    expect(raised.sort()).toEqual(['g', 'j', 'p', 't', 'y']);
    fireEvent.click(screen.getByRole('button', { name: 'Nsona' }));
    expect(document.querySelectorAll('.basa-cons.raised')).toHaveLength(0);
    const inert = [...document.querySelectorAll<HTMLButtonElement>('.basa-mark, .basa-func:not(.inverted)')];
    expect(inert.every((b) => b.disabled && b.title !== '')).toBe(true);
    expect(
      inert
        .map((b) => b.textContent)
        .filter((t) => /^[A-Z*⇤]/.test(t ?? ''))
        .sort(),
    ).toEqual(['*', 'MVL | NSK', 'SOBA', 'SOBA', 'TALA', 'TALA', '⇤ ⇥'].sort());
    expect(log).toEqual([]);
  });
});
