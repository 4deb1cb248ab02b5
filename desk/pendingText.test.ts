import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DocStore, SAVING_MS } from '../app/docStore';
import { MemoryStorage } from '../app/testStorage';
import { PendingText, WRITE_GAP_MS, WRITE_SPACING } from './pendingText';

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(Date.UTC(2026, 11, 13, 9));
});
afterEach(() => {
  vi.useRealTimers();
});

/**
 * A store on memory storage and a pending text whose scheduled runs wait in `queue`; its clock stands
 * still unless a test moves `clock.now`, and its delayed runs wait in `delayed`.
 */
function setup(raw?: string) {
  const kv = new MemoryStorage(raw === undefined ? {} : { 'velmora.docs': raw });
  const docs = new DocStore(kv);
  const queue: (() => void)[] = [];
  const clock = { now: 0 };
  const delayed: { at: number; run: () => void }[] = [];
  const pending = new PendingText(
    docs,
    (run) => queue.push(run),
    () => clock.now,
    (ms, run) => delayed.push({ at: clock.now + ms, run }),
  );
  const stored = () => kv.json('velmora.docs') as { id: string; latin: string }[];
  return {
    docs,
    pending,
    queue,
    clock,
    delayed,
    stored,
    runQueue: () => queue.splice(0).forEach((f) => f()),
  };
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

  it.each([
    ['a write that takes no time: the next one waits for the gap', 0, WRITE_GAP_MS],
    ['a write of 50 ms: still the gap', 50, WRITE_GAP_MS],
    ['a write of 200 ms: the next one waits four times that', 200, WRITE_SPACING * 200],
  ])('%s', (_name, cost, wait) => {
    const { docs, pending, clock, delayed, stored, runQueue } = setup();
    // Each write moves the clock by its cost, as a real one takes that long.
    const edit = docs.edit.bind(docs);
    vi.spyOn(docs, 'edit').mockImplementation((text) => {
      edit(text);
      clock.now += cost;
    });
    pending.set('d1', 'k');
    runQueue();
    expect(stored()[0]!.latin).toBe('k');
    // The next keys come 10 ms later, each shown in its own frame.
    clock.now += 10;
    pending.set('d1', 'ka');
    runQueue();
    pending.set('d1', 'kan');
    runQueue();
    // Still waiting: the text is shown, not stored, and one delayed run is set for when the wait ends.
    expect(stored()[0]!.latin).toBe('k');
    expect(pending.textFor('d1', 'k')).toBe('kan');
    expect(delayed.map((d) => d.at)).toEqual([cost + wait]);
    clock.now = delayed[0]!.at;
    delayed.splice(0).forEach((d) => d.run());
    expect(stored()[0]!.latin).toBe('kan');
    expect(docs.edit).toHaveBeenCalledTimes(2);
    // A key after a pause longer than the wait is stored right after its frame.
    clock.now += cost + wait + 1;
    pending.set('d1', 'kana');
    runQueue();
    expect(stored()[0]!.latin).toBe('kana');
    expect(delayed).toHaveLength(0);
  });

  it('while keys keep coming, the text is stored a few times a second and "Saving…" stays on', () => {
    const kv = new MemoryStorage({});
    const docs = new DocStore(kv);
    const id = docs.cur().id;
    // Real timers (faked): a frame is 16 ms, the clock is the timers' own.
    const pending = new PendingText(
      docs,
      (run) => void setTimeout(run, 16),
      () => Date.now(),
    );
    const write = vi.spyOn(docs, 'edit');
    let text = '';
    for (let t = 0; t < 3000; t += 100) {
      text += 'k';
      pending.set(id, text);
      vi.advanceTimersByTime(100);
      expect(docs.saveStatus).toBe('saving');
    }
    expect(write.mock.calls.length).toBeGreaterThanOrEqual(3000 / (WRITE_GAP_MS + 100));
    expect(write.mock.calls.length).toBeLessThanOrEqual(Math.ceil(3000 / WRITE_GAP_MS));
    // The last text reaches the store within the gap, and the indicator goes off after it.
    vi.advanceTimersByTime(WRITE_GAP_MS);
    expect((kv.json('velmora.docs') as { id: string; latin: string }[]).find((d) => d.id === id)!.latin).toBe(
      text,
    );
    vi.advanceTimersByTime(SAVING_MS);
    expect(docs.saveStatus).toBe('saved');
  });

  it('a flush while a write waits for its spacing stores at once; the delayed run stores nothing more', () => {
    const { docs, pending, clock, delayed, stored, runQueue } = setup();
    const edit = docs.edit.bind(docs);
    const write = vi.spyOn(docs, 'edit').mockImplementation((text) => {
      edit(text);
      clock.now += 30;
    });
    pending.set('d1', 'a');
    runQueue();
    pending.set('d1', 'ab');
    runQueue();
    expect(delayed).toHaveLength(1);
    pending.flush();
    expect(stored()[0]!.latin).toBe('ab');
    clock.now = delayed[0]!.at;
    delayed.splice(0).forEach((d) => d.run());
    expect(write).toHaveBeenCalledTimes(2);
    // Typing goes on normally afterwards.
    clock.now += 1000;
    pending.set('d1', 'abc');
    runQueue();
    expect(stored()[0]!.latin).toBe('abc');
  });

  it('a document deleted in between is not brought back', () => {
    const { docs, pending, runQueue } = setup();
    pending.set('d2', 'late');
    docs.deleteDoc('d2');
    runQueue();
    expect(docs.docs.map((d) => d.id)).toEqual(['d1']);
  });
});
