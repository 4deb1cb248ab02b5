// @vitest-environment happy-dom
// A short text only: this DOM implements the text area's own methods through its public properties,
// so the window of a long text is tried in the browser (e2e/longText.e2e.ts).
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, describe, expect, it } from 'vitest';
import { LongTextArea } from './LongTextArea';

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
