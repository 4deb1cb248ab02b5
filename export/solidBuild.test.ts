// @vitest-environment happy-dom
// (the glTF exporter reads its result through FileReader)
import { Box3, type BufferGeometry, type Mesh, type MeshStandardMaterial } from 'three';
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';
import { OBJExporter } from 'three/addons/exporters/OBJExporter.js';
import { validateBytes } from 'gltf-validator';
import { describe, expect, it } from 'vitest';
import { toGlyphString } from '../script';
import { readFontFile } from '../write/testing/nodeCanvas';
import { EXTRUDE, SolidBuilder, extrudeOutline } from './solidBuild';
import { inSolidRange } from './solidLayout';
import { readTrueType } from './truetype';

const font = readTrueType(readFontFile());
const meshes = (b: { group: { children: unknown[] } }) => b.group.children as Mesh[];

function toGlb(object: Parameters<GLTFExporter['parseAsync']>[0]): Promise<Uint8Array> {
  return new GLTFExporter()
    .parseAsync(object, { binary: true })
    .then((r) => new Uint8Array(r as ArrayBuffer));
}

/** The JSON chunk of a GLB. */
function glbJson(bytes: Uint8Array): {
  nodes: { name?: string; mesh?: number; children?: number[]; matrix?: number[] }[];
  materials: {
    name: string;
    pbrMetallicRoughness: { baseColorFactor: number[]; roughnessFactor: number; metallicFactor: number };
  }[];
} {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const length = view.getUint32(12, true);
  return JSON.parse(new TextDecoder().decode(bytes.subarray(20, 20 + length)));
}

function finiteAttributes(geometry: BufferGeometry): boolean {
  for (const name of ['position', 'normal']) {
    const a = geometry.getAttribute(name).array as Float32Array;
    for (let i = 0; i < a.length; i++) if (!Number.isFinite(a[i])) return false;
  }
  return true;
}

describe('every glyph of the font as a solid', () => {
  const cps = [...font.cmap().keys()].filter(inSolidRange).sort((a, b) => a - b);
  const chunks: number[][] = [];
  for (let i = 0; i < cps.length; i += 120) chunks.push(cps.slice(i, i + 120));

  it('covers the digits, punctuation, the mark and every syllable', () => {
    expect(cps.length).toBe(15 + 1 + 0x1c9 + 0x1b3);
  });

  it.each(chunks.map((c) => [`U+${c[0]!.toString(16)}..U+${c.at(-1)!.toString(16)}`, c] as const))(
    'extruded alone, %s export as GLB with no validator errors and no NaN',
    async (_range, chunk) => {
      const builder = new SolidBuilder(font);
      const failures: string[] = [];
      for (const cp of chunk) {
        const { group } = builder.build(String.fromCodePoint(cp), 0.3, 'clay');
        const mesh = meshes({ group })[0]!;
        expect(mesh.name).toBe('zita_01');
        if (!finiteAttributes(mesh.geometry)) failures.push(`U+${cp.toString(16)} NaN`);
        const report = await validateBytes(await toGlb(group));
        if (report.issues.numErrors > 0) {
          failures.push(`U+${cp.toString(16)}: ${report.issues.messages.map((m) => m.code).join(', ')}`);
        }
      }
      builder.dispose();
      expect(failures).toEqual([]);
    },
    120000,
  );
});

describe('SolidBuilder', () => {
  it('a 20-zita text gives rows of 7, 7 and 6, 1.6 apart, standing on y = 0, centred across and in depth', async () => {
    const builder = new SolidBuilder(font);
    const { group, layout } = builder.build(toGlyphString('ba'.repeat(20)), 0.3, 'clay');
    expect(group.name).toBe('velmora_text');
    const ys = meshes({ group }).map((m) => Math.round(m.position.y * 1000) / 1000 + 0);
    expect(ys).toEqual([...Array(7).fill(0), ...Array(7).fill(-1.6), ...Array(6).fill(-3.2)]);
    const box = new Box3().setFromObject(group, true);
    expect(box.min.y).toBeCloseTo(0, 9);
    expect((box.min.x + box.max.x) / 2).toBeCloseTo(0, 9);
    expect((box.min.z + box.max.z) / 2).toBeCloseTo(0, 9);
    expect(layout.shown).toBe(20);
    // The names and the material's factors travel into the GLB.
    const json = glbJson(await toGlb(group));
    expect(json.nodes.map((n) => n.name).filter((n) => n?.startsWith('zita_'))).toHaveLength(20);
    expect(json.nodes.some((n) => n.name === 'velmora_text')).toBe(true);
    expect(json.materials).toHaveLength(1);
    const m = json.materials[0]!;
    const mat = meshes({ group })[0]!.material as MeshStandardMaterial;
    expect(m.name).toBe('mandombe_clay');
    expect(m.pbrMetallicRoughness.roughnessFactor).toBeCloseTo(0.52, 6);
    expect(m.pbrMetallicRoughness.metallicFactor).toBeCloseTo(0.06, 6);
    expect(m.pbrMetallicRoughness.baseColorFactor.slice(0, 3)).toEqual(
      [mat.color.r, mat.color.g, mat.color.b].map((v) => expect.closeTo(v, 6)),
    );
    builder.dispose();
  });

  it('an outline extrudes at one em per unit: its box is the outline box widened by the bevel', () => {
    const outline = font.glyph(font.glyphIndex(0xe416));
    const points = outline.contours.flat();
    const geometry = extrudeOutline(outline, 0.5)!;
    const box = geometry.boundingBox!;
    const xs = points.map((p) => p.x);
    const ys = points.map((p) => p.y);
    expect(box.min.x).toBeCloseTo(Math.min(...xs) - EXTRUDE.bevelSize, 3);
    expect(box.max.x).toBeCloseTo(Math.max(...xs) + EXTRUDE.bevelSize, 3);
    expect(box.min.y).toBeCloseTo(Math.min(...ys) - EXTRUDE.bevelSize, 3);
    expect(box.max.y).toBeCloseTo(Math.max(...ys) + EXTRUDE.bevelSize, 3);
    expect(box.min.z).toBeCloseTo(-EXTRUDE.bevelThickness, 6);
    expect(box.max.z).toBeCloseTo(0.5 + EXTRUDE.bevelThickness, 6);
    // About 0.8 em tall: the glyph design's size, so a wrong scale (1/1000 or 1/2048 of a unit) shows.
    expect(box.max.y - box.min.y).toBeGreaterThan(0.5);
    expect(box.max.y - box.min.y).toBeLessThan(1.2);
    geometry.dispose();
  });

  it('shares one geometry per code point and depth, and drops the geometries of a depth it leaves', () => {
    const builder = new SolidBuilder(font);
    const disposed: string[] = [];
    const first = builder.build(toGlyphString('ba ka ba ka ba'), 0.3, 'clay');
    const geos = meshes(first).map((m) => m.geometry);
    expect(geos).toHaveLength(5);
    expect(new Set(geos).size).toBe(2);
    for (const g of new Set(geos)) g.addEventListener('dispose', () => disposed.push('geometry'));
    // The same depth again: nothing is extruded, nothing disposed.
    const again = builder.build(toGlyphString('ba ka ba ka ba'), 0.3, 'ink');
    expect(new Set(meshes(again).map((m) => m.geometry))).toEqual(new Set(geos));
    expect(disposed).toEqual([]);
    const deeper = builder.build(toGlyphString('ba ka ba ka ba'), 1, 'ink');
    expect(disposed).toEqual(['geometry', 'geometry']);
    expect(builder.geometryCount).toBe(2);
    const depth = (m: Mesh) => m.geometry.boundingBox!.max.z - m.geometry.boundingBox!.min.z;
    expect(depth(meshes(deeper)[0]!)).toBeCloseTo(1 + 2 * EXTRUDE.bevelThickness, 6);
    builder.dispose();
  });

  it('a finish change swaps the material on every mesh, keeps the geometries and disposes the old material', () => {
    const builder = new SolidBuilder(font);
    const { group } = builder.build(toGlyphString('ba ka'), 0.3, 'clay');
    const geos = meshes({ group }).map((m) => m.geometry);
    const old = meshes({ group })[0]!.material as MeshStandardMaterial;
    let oldDisposed = false;
    old.addEventListener('dispose', () => (oldDisposed = true));
    builder.setFinish('brass');
    const mats = new Set(meshes({ group }).map((m) => m.material as MeshStandardMaterial));
    expect(mats.size).toBe(1);
    const brass = [...mats][0]!;
    expect([brass.name, brass.roughness, brass.metalness]).toEqual(['mandombe_brass', 0.28, 0.34]);
    expect(brass.color.getHex()).toBe(0xc9a227);
    expect(meshes({ group }).map((m) => m.geometry)).toEqual(geos);
    expect(oldDisposed).toBe(true);
    builder.dispose();
  });

  it.each([
    ['an empty text', ''],
    ['only spaces and flagged letters', '  x q '],
  ])('%s still gives an object: one 0.001 cube', (_name, latin) => {
    const builder = new SolidBuilder(font);
    const { group } = builder.build(toGlyphString(latin), 0.3, 'bone');
    expect(meshes({ group })).toHaveLength(1);
    const box = new Box3().setFromObject(group, true);
    expect(box.max.x - box.min.x).toBeCloseTo(0.001, 9);
    expect(box.min.y).toBeCloseTo(0, 9);
    builder.dispose();
  });

  it('builds only the first part of a text beyond its cap', () => {
    const builder = new SolidBuilder(font, 14);
    const { group, layout } = builder.build(toGlyphString('ba'.repeat(30)), 0.3, 'clay');
    expect(meshes({ group })).toHaveLength(14);
    expect([layout.laidOut, layout.total]).toEqual([14, 30]);
    builder.dispose();
  });

  it('dispose releases every geometry and the material', () => {
    const builder = new SolidBuilder(font);
    const { group } = builder.build(toGlyphString('ba ka'), 0.3, 'clay');
    const released = new Set<unknown>();
    for (const m of meshes({ group })) {
      m.geometry.addEventListener('dispose', () => released.add(m.geometry));
      (m.material as MeshStandardMaterial).addEventListener('dispose', () => released.add(m.material));
    }
    builder.dispose();
    expect(released.size).toBe(3);
    expect(builder.geometryCount).toBe(0);
  });

  it('the OBJ exporter writes finite numbers and face indices within range', () => {
    const builder = new SolidBuilder(font);
    const { group } = builder.build(toGlyphString('mbote mama!'), 0.3, 'clay');
    const text = new OBJExporter().parse(group);
    const counts = { v: 0, vn: 0, vt: 0 };
    let bad = 0;
    for (const line of text.split('\n')) {
      const [kind, ...rest] = line.split(' ');
      if (kind === 'v' || kind === 'vn' || kind === 'vt') {
        counts[kind]++;
        if (rest.some((n) => !Number.isFinite(Number(n)))) bad++;
      } else if (kind === 'f') {
        for (const corner of rest) {
          const [v, t, n] = corner.split('/').map(Number);
          if (!(v! >= 1 && v! <= counts.v && t! >= 1 && t! <= counts.vt && n! >= 1 && n! <= counts.vn)) bad++;
        }
      }
    }
    expect(counts.v).toBeGreaterThan(0);
    expect(bad).toBe(0);
    builder.dispose();
  });
});
