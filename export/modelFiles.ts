// The text parts of the model downloads: unique part and material names, the MTL file and the OBJ
// file's first line. Types only from three, so this module adds nothing to a bundle by itself.
import type { Material, Object3D } from 'three';

interface MeshLike extends Object3D {
  isMesh: true;
  material: Material | Material[];
}

interface ColouredMaterial extends Material {
  color?: { r: number; g: number; b: number };
  roughness?: number;
}

const isMesh = (o: Object3D): o is MeshLike => (o as Partial<MeshLike>).isMesh === true;

/**
 * Names every part so that the OBJ's object and material lines are unique: an unnamed mesh becomes
 * "part_" and its place among the meshes (tree order, from 1); an unnamed material "mat_" and the
 * material counter; a material whose name is taken gets "_" and the counter appended until it is
 * free. Returns the materials in order of first appearance.
 */
export function nameParts(root: Object3D): Material[] {
  const materials: Material[] = [];
  const seen = new Set<Material>();
  const taken = new Set<string>();
  let meshes = 0;
  let counter = 1;
  root.traverse((o) => {
    if (!isMesh(o)) return;
    meshes++;
    if (!o.name) o.name = `part_${meshes}`;
    for (const m of Array.isArray(o.material) ? o.material : [o.material]) {
      if (!m || seen.has(m)) continue;
      if (!m.name) m.name = `mat_${counter++}`;
      while (taken.has(m.name)) m.name = `${m.name}_${counter++}`;
      seen.add(m);
      taken.add(m.name);
      materials.push(m);
    }
  });
  return materials;
}

const fixed4 = (v: number) => (Number.isFinite(v) ? v : 0).toFixed(4);

/** The MTL file for `materials`: diffuse colour, a fixed specular, shininess from roughness, opacity. */
export function mtlText(materials: readonly Material[]): string {
  let out = '# Exported by three-d-stage\n';
  for (const m of materials as readonly ColouredMaterial[]) {
    const c = m.color;
    const rough = typeof m.roughness === 'number' && Number.isFinite(m.roughness) ? m.roughness : 0.5;
    out += `newmtl ${m.name}\n`;
    out += `Kd ${c ? `${fixed4(c.r)} ${fixed4(c.g)} ${fixed4(c.b)}` : '0.8000 0.8000 0.8000'}\n`;
    out += 'Ks 0.2000 0.2000 0.2000\n';
    out += `Ns ${Math.round((1 - rough) * 200)}\n`;
    out += `d ${fixed4(typeof m.opacity === 'number' ? m.opacity : 1)}\n\n`;
  }
  return out;
}

/** The OBJ file: the line naming its material file as it was saved, then the exporter's text. */
export function objText(mtlFileName: string, body: string): string {
  return `mtllib ${mtlFileName}\n${body}`;
}

/** The last component of a saved file's path (the host reports full paths, "/" or "\" separated). */
export function fileNameOf(path: string): string {
  return path.split(/[\\/]/).filter(Boolean).at(-1) ?? path;
}
