// Solid type: glyph outlines of our own font extruded into bevelled solids and laid out in rows.
// One geometry per code point and depth, shared by every mesh that shows that code point; a finish
// change swaps the material and extrudes nothing.
import {
  Box3,
  BoxGeometry,
  ExtrudeGeometry,
  Group,
  Mesh,
  MeshStandardMaterial,
  ShapePath,
  type BufferGeometry,
  type Shape,
} from 'three';
import {
  ROW_STEP,
  SOLID_CAP,
  clampDepth,
  finishOf,
  layoutSolids,
  type FinishKey,
  type SolidLayout,
} from './solidLayout';
import { contourSteps, type GlyphOutline, type TrueTypeFont } from './truetype';

/** Extrusion settings besides the depth: 1 em is 1 unit. */
export const EXTRUDE = {
  curveSegments: 5,
  bevelEnabled: true,
  bevelThickness: 0.02,
  bevelSize: 0.014,
  bevelOffset: 0,
  bevelSegments: 2,
} as const;

/** The outline as filled shapes with their holes (TrueType outer contours run clockwise). */
export function glyphShapes(outline: GlyphOutline): Shape[] {
  const path = new ShapePath();
  for (const contour of outline.contours) {
    for (const s of contourSteps(contour)) {
      if (s.op === 'M') path.moveTo(s.x, s.y);
      else if (s.op === 'L') path.lineTo(s.x, s.y);
      else path.quadraticCurveTo(s.cx, s.cy, s.x, s.y);
    }
  }
  return path.toShapes(false);
}

/** The extruded solid of one outline at `depth` em, or null when the outline has no area. */
export function extrudeOutline(outline: GlyphOutline, depth: number): BufferGeometry | null {
  const shapes = glyphShapes(outline);
  if (shapes.length === 0) return null;
  const geometry = new ExtrudeGeometry(shapes, { ...EXTRUDE, depth });
  geometry.computeBoundingBox();
  return geometry;
}

export interface SolidBuild {
  group: Group;
  layout: SolidLayout;
}

export class SolidBuilder {
  private readonly outlines = new Map<number, GlyphOutline | null>();
  /** Geometries of the current depth by code point (null: the outline has no area). */
  private geometries = new Map<number, BufferGeometry | null>();
  private geometryDepth = Number.NaN;
  private placeholder: BufferGeometry | null = null;
  private material: MeshStandardMaterial | null = null;
  private group: Group | null = null;

  constructor(
    private readonly font: TrueTypeFont,
    private readonly cap = SOLID_CAP,
  ) {}

  private outline(cp: number): GlyphOutline | null {
    let o = this.outlines.get(cp);
    if (o === undefined) {
      const gid = this.font.glyphIndex(cp);
      o = gid === 0 ? null : this.font.glyph(gid);
      if (o && o.contours.length === 0) o = null;
      this.outlines.set(cp, o);
    }
    return o;
  }

  private geometry(cp: number, depth: number): BufferGeometry | null {
    let g = this.geometries.get(cp);
    if (g === undefined) {
      g = extrudeOutline(this.outline(cp)!, depth);
      this.geometries.set(cp, g);
    }
    return g;
  }

  private makeMaterial(finish: FinishKey | string): MeshStandardMaterial {
    const f = finishOf(finish);
    return new MeshStandardMaterial({
      name: `mandombe_${f.label}`,
      color: f.hex,
      roughness: f.rough,
      metalness: f.metal,
    });
  }

  /**
   * Builds `glyphs` (a glyph string) at `depth` with `finish`: a group named "velmora_text" standing
   * on y = 0, centred across and in depth. The previous group's material and the geometries of
   * another depth are disposed; the caller shows the new group in place of the old one at once.
   */
  build(glyphs: string, depth: number, finish: FinishKey | string): SolidBuild {
    const d = clampDepth(depth);
    if (d !== this.geometryDepth) {
      for (const g of this.geometries.values()) g?.dispose();
      this.geometries = new Map();
      this.geometryDepth = d;
    }
    this.material?.dispose();
    const material = (this.material = this.makeMaterial(finish));
    const layout = layoutSolids(glyphs, (cp) => this.outline(cp)?.advance ?? null, this.cap);
    const group = new Group();
    group.name = 'velmora_text';
    for (const p of layout.placed) {
      const geometry = this.geometry(p.cp, d);
      if (!geometry) continue;
      const mesh = new Mesh(geometry, material);
      mesh.name = p.name;
      mesh.position.set(p.x, -ROW_STEP * p.row, 0);
      group.add(mesh);
    }
    if (group.children.length === 0) {
      this.placeholder ??= new BoxGeometry(0.001, 0.001, 0.001);
      group.add(new Mesh(this.placeholder, material));
    }
    group.updateMatrixWorld(true);
    const box = new Box3().setFromObject(group);
    group.position.set(-(box.min.x + box.max.x) / 2, -box.min.y, -(box.min.z + box.max.z) / 2);
    group.updateMatrixWorld(true);
    this.group = group;
    return { group, layout };
  }

  /** Swaps the current group's material for `finish`; nothing is extruded again. */
  setFinish(finish: FinishKey | string): void {
    if (!this.group) return;
    const material = this.makeMaterial(finish);
    this.group.traverse((o) => {
      if ((o as Mesh).isMesh) (o as Mesh).material = material;
    });
    this.material?.dispose();
    this.material = material;
  }

  /** Geometries held now (for checks that the cache is bounded). */
  get geometryCount(): number {
    return [...this.geometries.values()].filter(Boolean).length + (this.placeholder ? 1 : 0);
  }

  /** Releases every geometry and the material; the builder can build again afterwards. */
  dispose(): void {
    for (const g of this.geometries.values()) g?.dispose();
    this.geometries = new Map();
    this.geometryDepth = Number.NaN;
    this.placeholder?.dispose();
    this.placeholder = null;
    this.material?.dispose();
    this.material = null;
    this.group = null;
  }
}
