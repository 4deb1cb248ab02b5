// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { pickStrings } from '../app/strings';
import { NCODA, SYL } from '../script';
import { ReadScreen } from './ReadScreen';

afterEach(cleanup);

const L = pickStrings('en');
const g = (s: string) => String.fromCharCode(SYL.get(s)!);
const box = () => document.querySelector('textarea')!;
const out = () => document.querySelector('[data-testid="read-out"]')!;

function type(text: string) {
  fireEvent.input(box(), { target: { value: text } });
}

describe('Read screen', () => {
  it.each([
    ['ku then a', g('ku') + g('a'), "ku'a"],
    ['kua', g('kua'), 'kua'],
    ['a coda zita and a', String.fromCharCode(NCODA.get('ba')!) + g('a'), "ban'a"],
    ['Latin letters', 'mbote', 'mbote'],
    ['only spaces', '   ', '   '],
    ['markup', '<b>x</b>&amp;', '<b>x</b>&amp;'],
    ['two lines', g('ka') + '\n' + g('ka'), 'ka\nka'],
  ])('reads %s back as text', (_name, text, reading) => {
    render(<ReadScreen L={L} />);
    type(text);
    expect(out().textContent).toBe(reading);
    expect(out().classList.contains('empty')).toBe(false);
    expect(out().querySelector('b')).toBeNull();
  });

  it('shows the empty note while the box is empty', () => {
    render(<ReadScreen L={L} />);
    expect(out().textContent).toBe('Nothing to decode yet.');
    expect(out().classList.contains('empty')).toBe(true);
    type(g('ka'));
    type('');
    expect(out().textContent).toBe('Nothing to decode yet.');
  });

  it('takes a handed-over text once, at once, and each new one after it', () => {
    const consumed = vi.fn();
    const { rerender } = render(
      <ReadScreen L={L} initialText={g('ku') + g('a')} onConsumedInitialText={consumed} />,
    );
    expect(box().value).toBe(g('ku') + g('a'));
    expect(out().textContent).toBe("ku'a");
    expect(consumed).toHaveBeenCalledTimes(1);
    // The root drops the text; the box keeps it and can be edited.
    rerender(<ReadScreen L={L} initialText={null} onConsumedInitialText={consumed} />);
    type(g('ka'));
    expect(out().textContent).toBe('ka');
    expect(consumed).toHaveBeenCalledTimes(1);
    rerender(<ReadScreen L={L} initialText={g('mbo')} onConsumedInitialText={consumed} />);
    expect(box().value).toBe(g('mbo'));
    expect(out().textContent).toBe('mbo');
    expect(consumed).toHaveBeenCalledTimes(2);
  });

  it('shows a long reading in several blocks that together hold the whole reading', () => {
    render(<ReadScreen L={L} />);
    const line = (g('ku') + g('a') + ' ').repeat(1200) + '\n';
    type(line.repeat(3));
    const blocks = [...out().querySelectorAll('.read-block')];
    expect(blocks.length).toBeGreaterThan(1);
    expect(out().textContent).toBe(("ku'a ".repeat(1200) + '\n').repeat(3));
  });
});
