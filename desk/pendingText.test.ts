import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DocStore } from '../app/docStore';
import { MemoryStorage } from '../app/testStorage';
import { PendingText } from './pendingText';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 11, 13, 9));
});
afterEach(() => {
  vi.useRealTimers();
});

/** A store on memory storage and a pending text whose scheduled runs wait in `queue`. */
function setup(raw?: string) {
  const kv = new MemoryStorage(raw === undefined ? {} : { 'velmora.docs': raw });
  const docs = new DocStore(kv);
  const queue: (() => void)[] = [];
  const pending = new PendingText(docs, (run) => queue.push(run));
  const stored = () => kv.json('velmora.docs') as { id: string; latin: string }[];
  return { docs, pending, queue, stored, runQueue: () => queue.splice(0).forEach((f) => f()) };
}

describe('typed text on its way to the store', () => {
  it('is shown at once and stored when the scheduled run comes, once for keys within one frame', () => {
    const { docs, pending, queue, stored, runQueue } = setup();
    const id = docs.cur().id;
    pending.set(id, 'Umuntu k');
    pending.set(id, 'Umuntu ka');
    expect(queue).toHaveLength(1);
    expect(pending.textFor(id, docs.cur().latin)).toBe('Umuntu ka');
    expect(stored().find((d) => d.id === id)!.latin).not.toBe('Umuntu ka');
    const write = vi.spyOn(docs, 'edit');
    runQueue();
    expect(write).toHaveBeenCalledTimes(1);
    expect(stored().find((d) => d.id === id)!.latin).toBe('Umuntu ka');
    expect(pending.textFor(id, docs.cur().latin)).toBe('Umuntu ka');
    expect(pending.waiting).toBe(false);
  });

  it('shows the stored text of other documents, and again after storing', () => {
    const { docs, pending, runQueue } = setup();
    pending.set('d1', 'typed');
    expect(pending.textFor('d2', 'other')).toBe('other');
    runQueue();
    expect(pending.textFor('d1', 'from the store')).toBe('from the store');
    expect(docs.docs.find((d) => d.id === 'd1')!.latin).toBe('typed');
  });

  it('goes to the document it was typed in even when another one came up in between', () => {
    const { docs, pending, runQueue } = setup();
    pending.set('d1', 'for d1');
    docs.setCurId('d2');
    runQueue();
    expect(docs.docs.find((d) => d.id === 'd1')!.latin).toBe('for d1');
    expect(docs.docs.find((d) => d.id === 'd2')!.latin).toBe('Mbote mama, nsango nini?');
    expect(docs.cur().id).toBe('d2');
  });

  it('an edit while the current id names no document lands in the shown one, never dropped', () => {
    const { docs, pending, stored, runQueue } = setup();
    docs.setCurId('gone');
    const shown = docs.cur().id;
    expect(shown).toBe('d1');
    pending.set(shown, 'kept');
    runQueue();
    expect(stored().find((d) => d.id === 'd1')!.latin).toBe('kept');
  });

  it('a flush stores at once; the scheduled run then has nothing left', () => {
    const { docs, pending, runQueue } = setup();
    pending.set('d1', 'now');
    pending.flush();
    expect(docs.docs.find((d) => d.id === 'd1')!.latin).toBe('now');
    const write = vi.spyOn(docs, 'edit');
    runQueue();
    expect(write).not.toHaveBeenCalled();
  });

  it('with no document stored, the first text creates one', () => {
    const { docs, pending, runQueue } = setup('[]');
    expect(docs.docs).toHaveLength(0);
    pending.set(docs.cur().id, 'k');
    runQueue();
    expect(docs.docs.map((d) => d.latin)).toEqual(['k']);
  });

  it('text typed into the empty placeholder after a document appeared still becomes a document', () => {
    const { docs, pending, runQueue } = setup('[]');
    pending.set('', 'kept');
    docs.createDocWithContent('other', '');
    runQueue();
    expect(docs.docs.map((d) => d.latin).sort()).toEqual(['', 'kept']);
  });

  it('a document deleted in between is not brought back', () => {
    const { docs, pending, runQueue } = setup();
    pending.set('d2', 'late');
    docs.deleteDoc('d2');
    runQueue();
    expect(docs.docs.map((d) => d.id)).toEqual(['d1']);
  });
});
