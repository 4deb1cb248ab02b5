// @vitest-environment happy-dom
import { cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { DocStore } from './docStore';
import { InterimWrite } from './InterimWrite';
import { pickStrings } from './strings';
import { MemoryStorage } from './testStorage';

afterEach(cleanup);

function emptyStore() {
  const kv = new MemoryStorage({ 'velmora.docs': '[]' });
  return { kv, docs: new DocStore(kv) };
}

describe('Write screen with no document stored', () => {
  it.each([
    ['typing text', 'textarea', { title: '', latin: 'kua' }],
    ['typing a title', 'input', { title: 'kua', latin: '' }],
  ] as const)('%s creates a document that holds it', (_name, field, want) => {
    const { kv, docs } = emptyStore();
    render(<InterimWrite docs={docs} L={pickStrings('en')} />);
    fireEvent.input(document.querySelector(field)!, { target: { value: 'kua' } });
    expect(docs.docs).toHaveLength(1);
    expect(docs.cur()).toMatchObject(want);
    expect(kv.json('velmora.docs')).toEqual(docs.docs);
    // Later edits change that document.
    fireEvent.input(document.querySelector(field)!, { target: { value: 'kua mbote' } });
    expect(docs.docs).toHaveLength(1);
    expect(Object.values(docs.cur())).toContain('kua mbote');
    docs.dispose();
  });
});
