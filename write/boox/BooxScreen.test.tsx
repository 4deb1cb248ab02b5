// @vitest-environment happy-dom
import { cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { DocStore } from '../../app/docStore';
import { en } from '../../app/strings/en';
import { MemoryStorage } from '../../app/testStorage';
import { toGlyphString } from '../../script';
import type { RecognizerModel } from '../recognizer';
import { testModel } from '../testing/model';
import { BooxScreen } from './BooxScreen';
import { NOTE_LIMITS, noteTitle } from './noteFile';
import { handwriting, noteArchive } from './testing/noteFixture';

/** Waits for an import to finish: recognition takes a while on a busy machine. */
const LONG = { timeout: 15_000 };

let model: RecognizerModel;
let twoPages: Uint8Array;
beforeAll(async () => {
  model = await testModel();
  twoPages = noteArchive([
    { pageUUID: 'one', strokes: handwriting([[['ba', 'ntu']]]) },
    { pageUUID: 'two', strokes: handwriting([[['ko', 'ngo']]]) },
  ]);
});
afterEach(cleanup);

function setup(loadModel: () => Promise<RecognizerModel> = () => Promise.resolve(model)) {
  const docs = new DocStore(new MemoryStorage({ 'velmora.docs': '[]' }));
  const onOpenInWrite = vi.fn();
  const view = render(<BooxScreen docs={docs} L={en} onOpenInWrite={onOpenInWrite} loadModel={loadModel} />);
  const input = view.container.querySelector<HTMLInputElement>('input[type=file]')!;
  const choose = (name: string, bytes: Uint8Array) => {
    Object.defineProperty(input, 'files', { value: [new File([bytes.slice()], name)], configurable: true });
    fireEvent.change(input);
  };
  const q = <T extends Element>(sel: string) => view.container.querySelector<T>(sel);
  return { docs, onOpenInWrite, view, input, choose, q };
}

describe('BooxScreen', () => {
  it('opens idle: texts, and a chooser for ".note" in any letter case', () => {
    const { q, input } = setup();
    expect(q('.eyebrow')!.textContent).toBe(en.booxEyebrow);
    expect(q('.screen-title')!.textContent).toBe(en.booxTitle);
    expect(q('.boox-pick')!.textContent).toBe(en.booxPick);
    const accepted = input.accept.split(',');
    expect(accepted).toEqual(expect.arrayContaining(['.note', '.NOTE', '.Note', '.nOtE']));
    expect(accepted).toHaveLength(16);
    expect(q('.boox-review')).toBeNull();
    expect(q('.boox-error')).toBeNull();
  });

  it('a chosen notebook: busy, then both pages as paragraphs with their glyphs; edits follow; Open in Write', async () => {
    const { q, input, choose, docs, onOpenInWrite } = setup();
    choose('Page1.NOTE', twoPages);
    // Busy at once, before any work: the button says so and cannot be pressed; the chooser is reset.
    expect(q<HTMLButtonElement>('.boox-pick')!.textContent).toBe(en.booxParsing);
    expect(q<HTMLButtonElement>('.boox-pick')!.disabled).toBe(true);
    expect(input.value).toBe('');
    await waitFor(() => expect(q('.boox-review')).not.toBeNull(), LONG);
    const area = q<HTMLTextAreaElement>('.boox-text')!;
    expect(area.value).toBe('bantu\n\nkongo');
    expect(q('.boox-preview')!.textContent).toBe(toGlyphString('bantu\n\nkongo'));
    expect(q<HTMLButtonElement>('.boox-pick')!.disabled).toBe(false);
    fireEvent.input(area, { target: { value: 'bantu\n\nkongo mbote' } });
    expect(q('.boox-preview')!.textContent).toBe(toGlyphString('bantu\n\nkongo mbote'));
    fireEvent.click(q('.boox-open')!);
    expect(docs.docs).toHaveLength(1);
    expect(docs.cur()).toMatchObject({ title: 'Page1', latin: 'bantu\n\nkongo mbote' });
    expect(onOpenInWrite).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['Page1.NOTE', 'Page1'],
    ['page.zip', 'page.zip'],
    ['week 3.Note', 'week 3'],
    ['a.note.note', 'a.note'],
    ['note', 'note'],
    ['.note', ''],
  ])('title of %s is "%s"', (name, title) => {
    expect(noteTitle(name)).toBe(title);
  });

  it('the content decides, not the name: a notebook named page.zip is read and titled page.zip', async () => {
    const { q, choose, docs } = setup();
    choose('page.zip', twoPages);
    await waitFor(() => expect(q('.boox-review')).not.toBeNull(), LONG);
    fireEvent.click(q('.boox-open')!);
    expect(docs.cur().title).toBe('page.zip');
  });

  it.each([
    ['a text file named .note', new TextEncoder().encode('hello, this is not a notebook at all')],
    ['a truncated notebook', new Uint8Array(200)],
  ])('%s shows the error and no review', async (_name, bytes) => {
    const { q, choose } = setup();
    choose('x.note', bytes);
    await waitFor(() => expect(q('.boox-error')).not.toBeNull(), LONG);
    expect(q('.boox-error')!.textContent).toBe(en.booxError);
    expect(q('.boox-review')).toBeNull();
    expect(q('.boox-pick')!.textContent).toBe(en.booxPick);
  });

  it('a file over the size limit shows the error without being read', async () => {
    const arrayBuffer = vi.spyOn(File.prototype, 'arrayBuffer');
    const { q, choose } = setup();
    choose('huge.note', new Uint8Array(NOTE_LIMITS.fileBytes + 1));
    await waitFor(() => expect(q('.boox-error')).not.toBeNull(), LONG);
    expect(arrayBuffer).not.toHaveBeenCalled();
    arrayBuffer.mockRestore();
  });

  it('a notebook without strokes is done with empty text: a blank preview, Open in Write disabled', async () => {
    const { q, choose } = setup();
    choose(
      'empty.note',
      noteArchive([
        { pageUUID: 'E', strokes: [] },
        { pageUUID: 'F', strokes: [] },
      ]),
    );
    await waitFor(() => expect(q('.boox-review')).not.toBeNull(), LONG);
    expect(q<HTMLTextAreaElement>('.boox-text')!.value).toBe('');
    expect(q('.boox-preview')!.textContent).toBe(' ');
    expect(q<HTMLButtonElement>('.boox-open')!.disabled).toBe(true);
    fireEvent.input(q('.boox-text')!, { target: { value: '   \n ' } });
    expect(q<HTMLButtonElement>('.boox-open')!.disabled).toBe(true);
  });

  it('a result that arrives after another file was chosen is dropped', async () => {
    // The first import waits for the model until the second file has been chosen and read.
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    let calls = 0;
    const { q, choose } = setup(async () => {
      if (calls++ === 0) await gate;
      return model;
    });
    choose('first.note', twoPages);
    await new Promise((r) => setTimeout(r, 60));
    choose('second.note', new Uint8Array(10));
    await waitFor(() => expect(q('.boox-error')).not.toBeNull(), LONG);
    release();
    await new Promise((r) => setTimeout(r, 200));
    expect(q('.boox-error')).not.toBeNull();
    expect(q('.boox-review')).toBeNull();
  });

  it('leaving the screen during an import stops it: the model wait ends and nothing more is read', async () => {
    let release!: () => void;
    const gate = new Promise<void>((r) => (release = r));
    const arrayBuffer = vi.spyOn(File.prototype, 'arrayBuffer');
    const { choose, view } = setup(async () => {
      await gate;
      return model;
    });
    choose('first.note', twoPages);
    await new Promise((r) => setTimeout(r, 60));
    view.unmount();
    release();
    await new Promise((r) => setTimeout(r, 100));
    expect(arrayBuffer).not.toHaveBeenCalled();
    arrayBuffer.mockRestore();
  });
});
