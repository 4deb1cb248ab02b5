// @vitest-environment happy-dom
// (the glTF exporter reads its result through FileReader)
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { validateBytes } from 'gltf-validator';
import { describe, expect, it } from 'vitest';
import { toGlyphString } from '../script';
import { readFontFile } from '../write/testing/nodeCanvas';
import type { SaveResult } from './save';
import { exportModel } from './scene3d';
import { SolidBuilder } from './solidBuild';
import { readTrueType } from './truetype';

const font = readTrueType(readFontFile());

/** A saver that records names and texts, and answers with paths as the desktop saver numbers them. */
function recorder(answers: (name: string) => SaveResult) {
  const saved: { name: string; type: string; bytes: Uint8Array }[] = [];
  const save = async (name: string, blob: Blob) => {
    saved.push({ name, type: blob.type, bytes: new Uint8Array(await blob.arrayBuffer()) });
    return answers(name);
  };
  return { saved, save };
}

const text = (b: Uint8Array) => new TextDecoder().decode(b);

describe('exportModel', () => {
  const builder = new SolidBuilder(font);
  const { group } = builder.build(toGlyphString('mbote mama'), 0.3, 'brass');

  it('saves the MTL first and names it in the OBJ as it was actually saved', async () => {
    const { saved, save } = recorder((name) => ({
      ok: true,
      path: `/home/u/Downloads/${name.replace('.', ' (2).')}`,
    }));
    const result = await exportModel('obj', group, 'Mbote_mama', save);
    expect(saved.map((s) => s.name)).toEqual(['Mbote_mama.mtl', 'Mbote_mama.obj']);
    expect(result).toEqual({ ok: true, path: '/home/u/Downloads/Mbote_mama (2).obj' });
    const obj = text(saved[1]!.bytes);
    expect(obj.split('\n')[0]).toBe('mtllib Mbote_mama (2).mtl');
    // Every usemtl has its newmtl.
    const used = new Set([...obj.matchAll(/^usemtl (.+)$/gm)].map((m) => m[1]));
    const defined = new Set([...text(saved[0]!.bytes).matchAll(/^newmtl (.+)$/gm)].map((m) => m[1]));
    expect([...used]).toEqual(['mandombe_brass']);
    expect([...used].every((u) => defined.has(u))).toBe(true);
    expect(obj).toMatch(/^o zita_01$/m);
  });

  it('assimp loads the OBJ with its material, under the numbered names the desktop saver gives', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'velmora-obj-'));
    // The plain names are taken: the saver writes "name (2).ext" and reports that path.
    const save = async (name: string, blob: Blob): Promise<SaveResult> => {
      const path = join(dir, name.replace(/\.(\w+)$/, ' (2).$1'));
      writeFileSync(path, new Uint8Array(await blob.arrayBuffer()));
      return { ok: true, path };
    };
    const result = await exportModel('obj', group, 'Mbote_mama', save);
    const info = execFileSync('assimp', ['info', result.path!, '-v'], {
      encoding: 'utf8',
      maxBuffer: 1 << 26,
    });
    const named = info.slice(info.indexOf('Named Materials:'));
    expect(named).toContain("'mandombe_brass'");
    expect(named).not.toContain('DefaultMaterial');
    expect(info).toMatch(/Meshes:\s+4\b/);
  });

  it('in a browser (no path) the OBJ names the MTL by its base name', async () => {
    const { saved, save } = recorder(() => ({ ok: true }));
    await exportModel('obj', group, 'velmora', save);
    expect(text(saved[1]!.bytes).split('\n')[0]).toBe('mtllib velmora.mtl');
  });

  it('a failed MTL save stops before the OBJ and reports the failure', async () => {
    const { saved, save } = recorder(() => ({ ok: false }));
    expect(await exportModel('obj', group, 'velmora', save)).toEqual({ ok: false });
    expect(saved.map((s) => s.name)).toEqual(['velmora.mtl']);
  });

  it('writes a valid GLB as model/gltf-binary', async () => {
    const { saved, save } = recorder(() => ({ ok: true }));
    await exportModel('glb', group, 'velmora', save);
    expect(saved.map((s) => [s.name, s.type])).toEqual([['velmora.glb', 'model/gltf-binary']]);
    const report = await validateBytes(saved[0]!.bytes);
    expect(report.issues.numErrors).toBe(0);
  });
});
