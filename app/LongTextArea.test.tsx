// @vitest-environment happy-dom
// A short text only: this DOM implements the text area's own methods through its public properties,
// so the window of a long text is tried in the browser (e2e/longText.e2e.ts).
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, it } from 'vitest';
import { LongTextArea, fit } from './LongTextArea';

afterEach(cleanup);

function Harness({ initial, seen }: { initial: string; seen: string[] }) {
  const [text, setText] = useState(initial);
  return (
    <LongTextArea
      value={text}
      data-testid="box"
      placeholder="Paste here"
      onText={(t) => {
        seen.push(t);
        setText(t);
      }}
    />
  );
}

describe('LongTextArea with a short text', () => {
  it('is a plain text area: the whole text, its own accessors, no blocks; edits reported whole', () => {
    const seen: string[] = [];
    const r = render(<Harness initial="kua mbote" seen={seen} />);
    const el = r.getByTestId('box') as HTMLTextAreaElement;
    expect(el.value).toBe('kua mbote');
    expect(Object.getOwnPropertyDescriptor(el, 'value')).toBeUndefined();
    expect(r.container.querySelectorAll('.lt-chunk')).toHaveLength(0);
    fireEvent.input(el, { target: { value: 'kua mbote mama' } });
    expect(seen).toEqual(['kua mbote mama']);
    expect(el.value).toBe('kua mbote mama');
  });

  it('shows the placeholder only while empty, and follows a new value from outside', () => {
    const r = render(<LongTextArea value="" placeholder="Paste here" onText={() => {}} data-testid="box" />);
    const el = r.getByTestId('box') as HTMLTextAreaElement;
    expect(el.placeholder).toBe('Paste here');
    r.rerender(
      <LongTextArea value={'ab\ncd'} placeholder="Paste here" onText={() => {}} data-testid="box" />,
    );
    expect(el.value).toBe('ab\ncd');
    expect(el.placeholder).toBe('');
  });
});

describe('fit (text areas sized by script where the page cannot size them to their content)', () => {
  /** A text area whose content is `content` px tall, with 2 px of border in all; `auto` collapses it. */
  function area(height: number, content: number) {
    const heights: string[] = [];
    const el = {
      style: {
        get height() {
          return heights.at(-1) ?? `${height}px`;
        },
        set height(v: string) {
          heights.push(v);
        },
      } as unknown as CSSStyleDeclaration,
      get clientHeight() {
        return el.style.height === 'auto' ? content : parseFloat(el.style.height) - 2;
      },
      get offsetHeight() {
        return el.clientHeight + 2;
      },
      get scrollHeight() {
        return Math.max(content, el.clientHeight);
      },
    };
    return { el, heights };
  }

  it.each<[string, number, number, boolean, string[]]>([
    ['text added that still fits: the height is left alone', 102, 80, true, []],
    ['text added that overflows: it grows, without collapsing first', 102, 130, true, ['132px']],
    ['text taken away: it collapses, then takes its content height', 162, 80, false, ['auto', '82px']],
  ])('%s', (_name, height, content, grew, expected) => {
    const { el, heights } = area(height, content);
    fit(el, grew);
    expect(heights).toEqual(expected);
  });
});
