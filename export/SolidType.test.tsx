// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/preact';
import type { Object3D } from 'three';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { en } from '../app/strings/en';
import { fr } from '../app/strings/fr';
import { readFontFile } from '../write/testing/nodeCanvas';
import * as scene3d from './scene3d';
import { SolidBuilder } from './solidBuild';
import { SolidType } from './SolidType';
import { ThreeDStage, type StageLibrary } from './stage';

const fontBytes = readFontFile();

/** The real builder and font reader; a recording scene in place of WebGL. */
function library(over: Partial<StageLibrary> = {}) {
  const shown: Object3D[] = [];
  const calls: string[] = [];
  const builders: SolidBuilder[] = [];
  const lib = {
    ...scene3d,
    SolidBuilder: class extends SolidBuilder {
      constructor(...args: ConstructorParameters<typeof SolidBuilder>) {
        super(...args);
        builders.push(this);
      }
    },
    createScene: () => ({
      canvas: document.createElement('canvas'),
      setObject: (o: Object3D) => shown.push(o),
      setView: (d: readonly number[]) => calls.push(`view ${d.join(',')}`),
      setSpin: () => undefined,
      redraw: () => calls.push('redraw'),
      setActive: (on: boolean) => calls.push(`active ${on}`),
      dispose: () => calls.push('dispose'),
    }),
    ...over,
  } as unknown as StageLibrary;
  return { lib, shown, calls, builders };
}

let frames: FrameRequestCallback[] = [];
const runFrames = () =>
  act(() => {
    const due = frames;
    frames = [];
    for (const f of due) f(0);
  });

beforeEach(() => {
  frames = [];
  vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', () => undefined);
  vi.stubGlobal('fetch', async () => new Response(new Uint8Array(fontBytes)));
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const line = (c: Element) => c.querySelector('.solid-line')!.textContent;
const meshNames = (o: Object3D) => o.children.map((m) => m.name);

describe('SolidType', () => {
  it('traces the outlines, then shows the count of non-space characters and the solids', async () => {
    const { lib, shown } = library();
    ThreeDStage.loadLibrary = async () => lib;
    const { container } = render(
      <SolidType title="Mbote mama!" latin="ba ba" L={en} onClose={() => undefined} />,
    );
    expect(line(container)).toBe('Tracing the outlines…');
    await waitFor(() => expect(line(container)).toBe('2 solids · drag to orbit'));
    expect(shown).toHaveLength(1);
    expect(meshNames(shown[0]!)).toEqual(['zita_01', 'zita_03']);
    expect(container.querySelector('three-d-stage')!.getAttribute('name')).toBe('Mbote_mama_');
    expect(container.querySelector('.solid-status-ready')).not.toBeNull();
  });

  it.each([
    [
      'a chunk that cannot be fetched',
      () => Promise.reject(new TypeError('Failed to fetch dynamically imported module')),
      'Failed to fetch dynamically imported module',
    ],
    [
      'no WebGL',
      async () =>
        library({
          createScene: () => {
            throw new Error('Error creating WebGL context.');
          },
        }).lib,
      'Error creating WebGL context.',
    ],
  ])('%s shows that failure, not the offline text nor an endless tracing', async (_name, load, message) => {
    ThreeDStage.loadLibrary = load as () => Promise<StageLibrary>;
    const { container } = render(<SolidType title="" latin="ba" L={en} onClose={() => undefined} />);
    await waitFor(() => expect(line(container)).toBe(message));
    expect(container.querySelector('.solid-status-error')).not.toBeNull();
    expect(container.textContent).not.toContain(en.solidOffline);
  });

  it('a font without outlines is an error of its own', async () => {
    const { lib } = library();
    const empty = { ...lib, readTrueType: () => ({ cmap: () => new Map() }) } as unknown as StageLibrary;
    ThreeDStage.loadLibrary = async () => empty;
    const { container } = render(<SolidType title="" latin="ba" L={en} onClose={() => undefined} />);
    await waitFor(() => expect(line(container)).toBe('font carries no outlines'));
  });

  it('a font that cannot be fetched says so', async () => {
    const { lib } = library();
    ThreeDStage.loadLibrary = async () => lib;
    vi.stubGlobal('fetch', async () => new Response('', { status: 404 }));
    const { container } = render(<SolidType title="" latin="ba" L={en} onClose={() => undefined} />);
    await waitFor(() => expect(line(container)).toBe('/fonts/MandombeSingle.ttf: 404'));
  });

  it('slider moves rebuild once per frame with the latest depth; a finish swaps the material without a rebuild', async () => {
    const { lib, shown, calls } = library();
    ThreeDStage.loadLibrary = async () => lib;
    const { container } = render(<SolidType title="" latin="ba ka" L={en} onClose={() => undefined} />);
    await waitFor(() => expect(shown).toHaveLength(1));
    const slider = container.querySelector<HTMLInputElement>('#solid-depth')!;
    for (const v of ['0.5', '0.7', '1']) {
      slider.value = v;
      fireEvent.input(slider);
    }
    expect(shown).toHaveLength(1);
    await runFrames();
    expect(shown).toHaveLength(2);
    const depthOf = (o: Object3D) => {
      const g = (
        o.children[0] as unknown as { geometry: { boundingBox: { min: { z: number }; max: { z: number } } } }
      ).geometry;
      return g.boundingBox.max.z - g.boundingBox.min.z;
    };
    expect(depthOf(shown[1]!)).toBeCloseTo(1.04, 6);
    await runFrames();
    expect(shown).toHaveLength(2);

    const brass = container.querySelector<HTMLButtonElement>('[data-finish="brass"]')!;
    fireEvent.click(brass);
    await runFrames();
    expect(shown).toHaveLength(2);
    const material = (shown[1]!.children[0] as unknown as { material: { name: string } }).material;
    expect(material.name).toBe('mandombe_brass');
    expect(calls.at(-1)).toBe('redraw');
    expect(brass.getAttribute('aria-pressed')).toBe('true');
  });

  it('the view buttons steer the camera in table order', async () => {
    const { lib, calls, shown } = library();
    ThreeDStage.loadLibrary = async () => lib;
    const { container } = render(<SolidType title="" latin="ba" L={en} onClose={() => undefined} />);
    await waitFor(() => expect(shown).toHaveLength(1));
    const buttons = [...container.querySelectorAll<HTMLButtonElement>('.solid-view')];
    expect(buttons.map((b) => b.textContent)).toEqual(['ISO', 'FRONT', 'TOP', 'RIGHT', 'LEFT']);
    fireEvent.click(buttons[2]!);
    expect(calls.at(-1)).toBe('view 0,1,0.001');
  });

  it('a text beyond the cap builds its first part and says so', async () => {
    const { lib, shown } = library();
    ThreeDStage.loadLibrary = async () => lib;
    const { container } = render(
      <SolidType title="" latin={'ba'.repeat(800)} L={fr} onClose={() => undefined} />,
    );
    await waitFor(() => expect(shown).toHaveLength(1));
    expect(shown[0]!.children).toHaveLength(700);
    expect(container.querySelector('.solid-cap')!.textContent).toBe(
      'Seuls les 700 premiers caractères sont affichés.',
    );
    expect(line(container)).toBe(`700 ${fr.solidReady}`);
  });

  it('closing disposes the geometries, the material and the scene, and removes the stage', async () => {
    const { lib, calls, shown, builders } = library();
    ThreeDStage.loadLibrary = async () => lib;
    const { container, unmount } = render(
      <SolidType title="" latin="ba ka" L={en} onClose={() => undefined} />,
    );
    await waitFor(() => expect(shown).toHaveLength(1));
    const released: string[] = [];
    const mesh = shown[0]!.children[0] as unknown as {
      geometry: EventTarget & { addEventListener: (t: string, f: () => void) => void };
      material: { addEventListener: (t: string, f: () => void) => void };
    };
    mesh.geometry.addEventListener('dispose', () => released.push('geometry'));
    mesh.material.addEventListener('dispose', () => released.push('material'));
    unmount();
    await waitFor(() => expect(released.sort()).toEqual(['geometry', 'material']));
    expect(builders[0]!.geometryCount).toBe(0);
    expect(calls.at(-1)).toBe('dispose');
    expect(container.querySelector('three-d-stage')).toBeNull();
  });

  it('closed while loading: whatever the load still made is released', async () => {
    const { lib, shown, calls, builders } = library();
    let finish!: (l: StageLibrary) => void;
    ThreeDStage.loadLibrary = () => new Promise((r) => (finish = r));
    const { container, unmount } = render(<SolidType title="" latin="ba" L={en} onClose={() => undefined} />);
    await waitFor(() => expect(container.querySelector('three-d-stage')).not.toBeNull());
    unmount();
    finish(lib);
    await waitFor(() => expect(document.querySelector('three-d-stage')).toBeNull());
    await new Promise((r) => setTimeout(r, 50));
    // Either the scene never came up, or it was disposed; no builder keeps geometries.
    if (calls.includes('active true')) expect(calls.at(-1)).toBe('dispose');
    expect(builders.every((b) => b.geometryCount === 0)).toBe(true);
    expect(shown.length).toBeLessThanOrEqual(1);
  });
});
