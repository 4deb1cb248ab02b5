// @vitest-environment happy-dom
import { BoxGeometry, Group, Mesh, MeshStandardMaterial } from 'three';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SaveResult } from './save';
import type { StageScene } from './scene3d';
import { STAGE_TAG, ThreeDStage, defineStage, type StageLibrary } from './stage';

defineStage();

interface FakeScene extends StageScene {
  calls: string[];
}

function fakeScene(): FakeScene {
  const calls: string[] = [];
  return {
    calls,
    canvas: document.createElement('canvas'),
    setObject: () => calls.push('setObject'),
    setView: (d) => calls.push(`setView ${d.join(',')}`),
    setSpin: (on) => calls.push(`setSpin ${on}`),
    redraw: () => calls.push('redraw'),
    setActive: (on) => calls.push(`active ${on}`),
    dispose: () => calls.push('dispose'),
  };
}

/** A library whose scene is a recorder and whose export returns `result` (or throws it). */
function fakeLibrary(scene: FakeScene, result: SaveResult | Error = { ok: true }) {
  const exports: string[] = [];
  const lib = {
    createScene: vi.fn(() => scene),
    exportModel: vi.fn(async (kind: string, _object: unknown, base: string) => {
      exports.push(`${kind} ${base}`);
      if (result instanceof Error) throw result;
      return result;
    }),
  } as unknown as StageLibrary;
  return { lib, exports };
}

const flush = () => new Promise((r) => setTimeout(r, 0));
const object = () => new Group().add(new Mesh(new BoxGeometry(), new MeshStandardMaterial()));

function makeStage(attrs: Record<string, string> = {}): ThreeDStage {
  const stage = document.createElement(STAGE_TAG) as ThreeDStage;
  for (const [k, v] of Object.entries(attrs)) stage.setAttribute(k, v);
  return stage;
}

const buttons = (stage: ThreeDStage) => [...stage.querySelectorAll<HTMLButtonElement>('.stage-btn')];
const status = (stage: ThreeDStage) => stage.querySelector('.stage-status')!.textContent;

afterEach(() => {
  document.body.innerHTML = '';
  vi.useRealTimers();
});

describe('three-d-stage', () => {
  it('boots once when attached, pauses when detached and resumes without booting again', async () => {
    const scene = fakeScene();
    const { lib } = fakeLibrary(scene);
    const load = vi.fn(async () => lib);
    ThreeDStage.loadLibrary = load;
    const stage = makeStage({ background: '#17130E' });
    document.body.append(stage);
    expect(await stage.ready).toBe(lib);
    expect(stage.style.getPropertyValue('--stage-bg')).toBe('#17130E');
    stage.remove();
    document.body.append(stage);
    expect(load).toHaveBeenCalledTimes(1);
    expect(scene.calls).toEqual(['active true', 'active false', 'active true']);
    // Its own parts: the notice (hidden), the help note, the toolbar with the two downloads.
    expect(stage.querySelector<HTMLElement>('.stage-notice')!.hidden).toBe(true);
    expect(stage.querySelector('.stage-help')!.textContent).toBe(
      'Drag to orbit · scroll to zoom · right-drag to pan',
    );
    expect(buttons(stage).map((b) => b.textContent)).toEqual(['Download OBJ + MTL', 'Download GLB']);
  });

  it('refuses an object before it is ready and keeps the downloads off until it has one', async () => {
    const scene = fakeScene();
    ThreeDStage.loadLibrary = async () => fakeLibrary(scene).lib;
    const stage = makeStage();
    expect(() => stage.setObject(object())).toThrow('three-d-stage: not ready — await stage.ready first');
    document.body.append(stage);
    await stage.ready;
    expect(buttons(stage).map((b) => b.disabled)).toEqual([true, true]);
    stage.setObject(object());
    expect(buttons(stage).map((b) => b.disabled)).toEqual([false, false]);
    expect(scene.calls).toContain('setObject');
  });

  it.each([
    ['a failed chunk', new TypeError('Failed to fetch dynamically imported module: /assets/scene3d.js')],
    ['no WebGL', new Error('Error creating WebGL context.')],
  ])(
    '%s shows the statement, a blank line and the failure’s message, and fails ready',
    async (_name, error) => {
      ThreeDStage.loadLibrary = async () => {
        if (error.message.includes('WebGL'))
          return {
            createScene: () => {
              throw error;
            },
          } as unknown as StageLibrary;
        throw error;
      };
      const stage = makeStage();
      document.body.append(stage);
      await expect(stage.ready).rejects.toThrow(error.message);
      const notice = stage.querySelector<HTMLElement>('.stage-notice')!;
      expect(notice.hidden).toBe(false);
      expect(notice.textContent).toBe(`The 3D view could not start.\n\n${error.message}`);
    },
  );

  it('closed while the library loads: no scene is made and nothing is shown', async () => {
    const scene = fakeScene();
    const { lib } = fakeLibrary(scene);
    let finish!: (l: StageLibrary) => void;
    ThreeDStage.loadLibrary = () => new Promise((r) => (finish = r));
    const stage = makeStage();
    document.body.append(stage);
    stage.dispose();
    finish(lib);
    await expect(stage.ready).rejects.toThrow('closed while loading');
    expect(lib.createScene).not.toHaveBeenCalled();
    expect(stage.querySelector<HTMLElement>('.stage-notice')!.hidden).toBe(true);
  });

  it('dispose releases the scene and turns the downloads off', async () => {
    const scene = fakeScene();
    ThreeDStage.loadLibrary = async () => fakeLibrary(scene).lib;
    const stage = makeStage();
    document.body.append(stage);
    await stage.ready;
    stage.setObject(object());
    stage.dispose();
    expect(scene.calls.at(-1)).toBe('dispose');
    expect(buttons(stage).map((b) => b.disabled)).toEqual([true, true]);
    expect(() => stage.setObject(object())).toThrow('not ready');
  });

  const outcomes: [string, SaveResult | Error, string][] = [
    ['a browser download', { ok: true }, 'Saved'],
    [
      'a save in the desktop host',
      { ok: true, path: '/home/u/Downloads/Mbote_mama_.glb' },
      'saved to /home/u/Downloads/Mbote_mama_.glb',
    ],
    ['a failed save', { ok: false }, "Couldn't save"],
    ['an export that throws', new Error('exporter broke'), "Couldn't save"],
  ];
  it.each(outcomes)('%s shows its outcome in the toolbar', async (_name, result, text) => {
    const scene = fakeScene();
    const { lib, exports } = fakeLibrary(scene, result);
    ThreeDStage.loadLibrary = async () => lib;
    const stage = makeStage({ name: 'Mbote mama!' });
    document.body.append(stage);
    await stage.ready;
    stage.setObject(object());
    buttons(stage)[1]!.click();
    await flush();
    expect(exports).toEqual(['glb Mbote_mama_']);
    expect(status(stage)).toBe(text);
    expect(buttons(stage).map((b) => b.disabled)).toEqual([false, false]);
  });

  it('a browser download the host refuses after it started ends in the failure text', async () => {
    const scene = fakeScene();
    const { lib } = fakeLibrary(scene);
    // The real export hands each file to the save function it is given.
    lib.exportModel = (async (_kind, _object, base, save) =>
      save(`${base}.glb`, new Blob())) as StageLibrary['exportModel'];
    ThreeDStage.loadLibrary = async () => lib;
    const saved = ThreeDStage.save;
    let refuse: (() => void) | undefined;
    ThreeDStage.save = async (_name, _bytes, onFailedLater) => {
      refuse = onFailedLater;
      return { ok: true };
    };
    try {
      const stage = makeStage();
      document.body.append(stage);
      await stage.ready;
      stage.setObject(object());
      await stage.download('glb');
      expect(status(stage)).toBe('Saved');
      refuse!();
      expect(status(stage)).toBe("Couldn't save");
    } finally {
      ThreeDStage.save = saved;
    }
  });

  it('names its downloads "model" without a name attribute, and does nothing without an object', async () => {
    const scene = fakeScene();
    const { lib, exports } = fakeLibrary(scene);
    ThreeDStage.loadLibrary = async () => lib;
    const stage = makeStage();
    document.body.append(stage);
    await stage.ready;
    expect(await stage.download('obj')).toEqual({ ok: false });
    expect(exports).toEqual([]);
    stage.setObject(object());
    await stage.download('obj');
    expect(exports).toEqual(['obj model']);
  });

  it('the outcome goes after a while', async () => {
    vi.useFakeTimers();
    const scene = fakeScene();
    ThreeDStage.loadLibrary = async () => fakeLibrary(scene, { ok: false }).lib;
    const stage = makeStage();
    document.body.append(stage);
    await stage.ready;
    stage.setObject(object());
    await stage.download('glb');
    expect(status(stage)).toBe("Couldn't save");
    vi.advanceTimersByTime(1800);
    expect(status(stage)).toBe('');
  });
});
