// The 3D library of the stage, loaded only when a stage boots: the studio scene (renderer, lights,
// ground shadow, orbit controls, framing), the solid type builder, the font reader and the model
// exports. Renders on demand: when the camera moves, on resize, while spinning; never idly.
import {
  DirectionalLight,
  HemisphereLight,
  Mesh,
  PCFShadowMap,
  PerspectiveCamera,
  PlaneGeometry,
  Scene,
  ShadowMaterial,
  Sphere,
  Vector3,
  WebGLRenderer,
  Box3,
  type Object3D,
} from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import { GLTFExporter } from 'three/addons/exporters/GLTFExporter.js';
import { OBJExporter } from 'three/addons/exporters/OBJExporter.js';
import type { SaveResult } from './save';
import { fileNameOf, mtlText, nameParts, objText } from './modelFiles';
import type { Direction } from './solidLayout';

export { SolidBuilder } from './solidBuild';
export { readTrueType } from './truetype';

const FOV = 45;
const FRAME_DIRECTION = new Vector3(1, 0.55, 1.25).normalize();
const KEY_LIGHT_AT = new Vector3(4, 7, 5);
const SPIN_SPEED = 1.2;

export interface StageScene {
  readonly canvas: HTMLCanvasElement;
  /** Shows `object` in place of the previous one (which its owner disposes) and frames the camera. */
  setObject(object: Object3D): void;
  setView(direction: Direction): void;
  setSpin(on: boolean): void;
  /** Draws one frame soon (after a change the scene cannot see, such as a material swap). */
  redraw(): void;
  /** Starts (attached) or stops (detached) resize observation and drawing. */
  setActive(on: boolean): void;
  /** Releases the renderer and its WebGL context, the controls, the lights' shadow maps and the ground. */
  dispose(): void;
}

export interface SceneOptions {
  spin: boolean;
  /** Called when the WebGL context is lost while the scene lives. */
  onContextLost?: () => void;
}

/** Builds the studio inside `host`: its drawing surface becomes host's first child. */
export function createScene(host: HTMLElement, options: SceneOptions): StageScene {
  const renderer = new WebGLRenderer({ antialias: true, alpha: true, preserveDrawingBuffer: true });
  const canvas = renderer.domElement;
  canvas.classList.add('stage-canvas');
  renderer.setPixelRatio(Math.min(window.devicePixelRatio || 1, 2));
  renderer.shadowMap.enabled = true;
  renderer.shadowMap.type = PCFShadowMap;
  host.prepend(canvas);

  const scene = new Scene();
  const camera = new PerspectiveCamera(FOV, 1, 0.01, 500);
  camera.position.set(3, 2.2, 4);
  const controls = new OrbitControls(camera, canvas);
  controls.enableDamping = true;
  controls.dampingFactor = 0.08;
  controls.autoRotateSpeed = SPIN_SPEED;
  controls.autoRotate = options.spin;

  scene.add(new HemisphereLight(0xffffff, 0xd8d2c4, 1.0));
  const key = new DirectionalLight(0xffffff, 2.2);
  key.position.copy(KEY_LIGHT_AT);
  key.castShadow = true;
  key.shadow.mapSize.set(2048, 2048);
  key.shadow.bias = -0.0002;
  scene.add(key, key.target);
  const fill = new DirectionalLight(0xfff4e6, 0.5);
  fill.position.set(-5, 3, -4);
  scene.add(fill);
  const groundGeometry = new PlaneGeometry(200, 200);
  const groundMaterial = new ShadowMaterial({ opacity: 0.18 });
  const ground = new Mesh(groundGeometry, groundMaterial);
  ground.rotation.x = -Math.PI / 2;
  ground.receiveShadow = true;
  scene.add(ground);

  let object: Object3D | null = null;
  let frame = 0;
  let active = false;
  let disposed = false;

  const draw = () => {
    frame = 0;
    if (!active || disposed) return;
    // update() reports whether the camera moved (damping, spin); keep drawing until it settles.
    const moving = controls.update();
    renderer.render(scene, camera);
    if (moving || controls.autoRotate) redraw();
  };
  const redraw = () => {
    if (!frame && active && !disposed) frame = requestAnimationFrame(draw);
  };
  controls.addEventListener('change', redraw);
  controls.addEventListener('start', () => {
    controls.autoRotate = false;
  });

  const fit = () => {
    const w = Math.max(1, host.clientWidth);
    const h = Math.max(1, host.clientHeight);
    renderer.setSize(w, h, false);
    camera.aspect = w / h;
    camera.updateProjectionMatrix();
    redraw();
  };
  const resizes = new ResizeObserver(fit);

  const onLost = (e: Event) => {
    e.preventDefault();
    if (!disposed) options.onContextLost?.();
  };
  canvas.addEventListener('webglcontextlost', onLost);

  return {
    canvas,
    setObject(next) {
      if (object) scene.remove(object);
      object = next;
      next.traverse((o) => {
        if ((o as Mesh).isMesh) {
          o.castShadow = true;
          o.receiveShadow = true;
        }
      });
      next.updateMatrixWorld(true);
      const box = new Box3().setFromObject(next);
      if (!box.isEmpty()) {
        ground.position.y = box.min.y;
        const sphere = box.getBoundingSphere(new Sphere());
        const r = Math.max(sphere.radius, 1e-3);
        // Fit the sphere in the narrower of the two fields of view (a portrait window is narrow across).
        const half = Math.tan(((FOV / 2) * Math.PI) / 180);
        const distance = (r / Math.min(half, half * camera.aspect)) * 1.35;
        camera.position.copy(sphere.center).addScaledVector(FRAME_DIRECTION, distance);
        camera.near = Math.max(distance / 100, 0.01);
        camera.far = distance * 100;
        camera.updateProjectionMatrix();
        controls.target.copy(sphere.center);
        // The key light keeps its direction and stands far enough out to see the whole object.
        const reach = Math.max(KEY_LIGHT_AT.length(), 3 * r);
        key.position.copy(sphere.center).addScaledVector(KEY_LIGHT_AT.clone().normalize(), reach);
        key.target.position.copy(sphere.center);
        const shadow = key.shadow.camera;
        shadow.left = shadow.bottom = -3 * r;
        shadow.right = shadow.top = 3 * r;
        shadow.near = Math.max(reach / 100, 0.01);
        shadow.far = reach + 3 * r;
        shadow.updateProjectionMatrix();
        controls.update();
      }
      scene.add(next);
      redraw();
    },
    setView(direction) {
      const d = camera.position.distanceTo(controls.target) || 1;
      const dir = new Vector3(...direction);
      if (dir.lengthSq() === 0) return;
      camera.up.set(0, 1, 0);
      camera.position.copy(controls.target).addScaledVector(dir.normalize(), d);
      controls.update();
      redraw();
    },
    setSpin(on) {
      controls.autoRotate = on;
      redraw();
    },
    redraw,
    setActive(on) {
      if (disposed || on === active) return;
      active = on;
      if (on) {
        resizes.observe(host);
        fit();
      } else {
        resizes.disconnect();
        if (frame) cancelAnimationFrame(frame);
        frame = 0;
      }
    },
    dispose() {
      if (disposed) return;
      disposed = true;
      active = false;
      if (frame) cancelAnimationFrame(frame);
      resizes.disconnect();
      controls.dispose();
      if (object) scene.remove(object);
      object = null;
      groundGeometry.dispose();
      groundMaterial.dispose();
      key.shadow.dispose();
      scene.clear();
      renderer.dispose();
      renderer.forceContextLoss();
      canvas.removeEventListener('webglcontextlost', onLost);
      canvas.remove();
    },
  };
}

export type ModelKind = 'obj' | 'glb';
export type Saver = (name: string, bytes: Blob) => Promise<SaveResult>;

/**
 * Writes `object` as GLB, or as OBJ + MTL, and hands the files to `save`. The MTL goes first so that
 * the OBJ's mtllib line can name it as it was actually saved (the desktop saver numbers clashing
 * names). The result is the last file's; a failed MTL stops before the OBJ.
 */
export async function exportModel(
  kind: ModelKind,
  object: Object3D,
  base: string,
  save: Saver,
): Promise<SaveResult> {
  object.updateMatrixWorld(true);
  const materials = nameParts(object);
  if (kind === 'glb') {
    const data = (await new GLTFExporter().parseAsync(object, { binary: true })) as ArrayBuffer;
    return save(`${base}.glb`, new Blob([data], { type: 'model/gltf-binary' }));
  }
  const mtl = await save(`${base}.mtl`, new Blob([mtlText(materials)], { type: 'text/plain' }));
  if (!mtl.ok) return mtl;
  const mtlName = mtl.path ? fileNameOf(mtl.path) : `${base}.mtl`;
  const obj = objText(mtlName, new OBJExporter().parse(object));
  return save(`${base}.obj`, new Blob([obj], { type: 'text/plain' }));
}
