// <three-d-stage>: a self-contained 3D viewer and exporter. The element itself is light; the 3D library
// (three.js and our scene) is a separate chunk that loads when the stage first attaches. Its parts
// are plain children styled by the page's style sheet (class prefix "stage-"), so no inline styles.
import { en } from '../app/strings/en';
import { asciiFileBase } from './exportNames';
import { saveFile, type SaveResult } from './save';
import type { Direction } from './solidLayout';
import type { ModelKind, StageScene } from './scene3d';

export type StageLibrary = typeof import('./scene3d');

export interface StageTexts {
  help: string;
  obj: string;
  glb: string;
  /** The first paragraph of the failure notice. */
  failed: string;
  saved: string;
  /** Followed by the saved file's path. */
  savedTo: string;
  notSaved: string;
}

export const STAGE_TEXTS_EN: StageTexts = {
  help: en.stageHelp,
  obj: en.stageObj,
  glb: en.stageGlb,
  failed: en.stageFailed,
  saved: en.saved,
  savedTo: en.desk.savedTo,
  notSaved: en.notSaved,
};

export const STAGE_TAG = 'three-d-stage';
/** How long an export's outcome stays in the toolbar; a path stays longer so it can be read. */
const STATUS_MS = 1800;
const PATH_STATUS_MS = 5000;

export class ThreeDStage extends HTMLElement {
  /** Where the 3D library comes from; tests hand in their own. */
  static loadLibrary: () => Promise<StageLibrary> = () => import('./scene3d');
  /** How models are saved; tests hand in their own. */
  static save: (name: string, bytes: Blob, onFailedLater?: () => void) => Promise<SaveResult> = (
    name,
    bytes,
    onFailedLater,
  ) => saveFile(name, bytes, undefined, onFailedLater);

  /** Completes with the 3D library once the scene is live; fails with the load error. */
  readonly ready: Promise<StageLibrary>;
  texts: StageTexts = STAGE_TEXTS_EN;

  private resolveReady!: (lib: StageLibrary) => void;
  private rejectReady!: (e: unknown) => void;
  private booted = false;
  private disposed = false;
  private lib: StageLibrary | null = null;
  private scene: StageScene | null = null;
  private object: import('three').Object3D | null = null;
  private statusTimer = 0;
  private busy = false;
  private readonly notice: HTMLDivElement;
  private readonly help: HTMLParagraphElement;
  private readonly status: HTMLSpanElement;
  private readonly buttons: Record<ModelKind, HTMLButtonElement>;

  constructor() {
    super();
    this.ready = new Promise((resolve, reject) => {
      this.resolveReady = resolve;
      this.rejectReady = reject;
    });
    // A failed load is shown in the notice; the rejection is for those who wait on it.
    this.ready.catch(() => undefined);
    const doc = this.ownerDocument;
    this.notice = doc.createElement('div');
    this.notice.className = 'stage-notice';
    this.notice.setAttribute('role', 'alert');
    this.notice.hidden = true;
    this.help = doc.createElement('p');
    this.help.className = 'stage-help';
    this.status = doc.createElement('span');
    this.status.className = 'stage-status';
    this.status.setAttribute('role', 'status');
    const button = (kind: ModelKind) => {
      const b = doc.createElement('button');
      b.type = 'button';
      b.className = 'stage-btn';
      b.dataset.kind = kind;
      b.disabled = true;
      b.addEventListener('click', () => void this.download(kind));
      return b;
    };
    this.buttons = { obj: button('obj'), glb: button('glb') };
  }

  connectedCallback(): void {
    if (this.disposed) return;
    if (!this.booted) {
      this.booted = true;
      const bar = this.ownerDocument.createElement('div');
      bar.className = 'stage-toolbar';
      bar.append(this.status, this.buttons.obj, this.buttons.glb);
      this.classList.add('stage');
      this.append(this.notice, this.help, bar);
      void this.boot();
    }
    this.applyTexts();
    this.scene?.setActive(true);
  }

  disconnectedCallback(): void {
    this.scene?.setActive(false);
  }

  private applyTexts(): void {
    this.help.textContent = this.texts.help;
    this.buttons.obj.textContent = this.texts.obj;
    this.buttons.glb.textContent = this.texts.glb;
  }

  private async boot(): Promise<void> {
    const bg = this.getAttribute('background');
    if (bg) this.style.setProperty('--stage-bg', bg);
    try {
      const lib = await ThreeDStage.loadLibrary();
      if (this.disposed) throw new Error('three-d-stage: closed while loading');
      this.scene = lib.createScene(this, {
        spin: this.hasAttribute('autorotate'),
        onContextLost: () => this.fail(new Error('WebGL context lost')),
      });
      this.lib = lib;
      if (this.isConnected) this.scene.setActive(true);
      this.resolveReady(lib);
    } catch (e) {
      this.fail(e);
    }
  }

  private fail(e: unknown): void {
    const message = e instanceof Error ? e.message : String(e);
    if (!this.disposed) {
      this.notice.textContent = `${this.texts.failed}\n\n${message}`;
      this.notice.hidden = false;
      for (const b of Object.values(this.buttons)) b.disabled = true;
    }
    this.rejectReady(e instanceof Error ? e : new Error(message));
  }

  /** Shows `object` and takes it over from now on (its owner still disposes its parts). */
  setObject(object: import('three').Object3D): void {
    if (!this.scene || this.disposed) throw new Error('three-d-stage: not ready — await stage.ready first');
    this.object = object;
    this.scene.setObject(object);
    for (const b of Object.values(this.buttons)) b.disabled = this.busy;
  }

  setView(direction: Direction): void {
    this.scene?.setView(direction);
  }

  setSpin(on: boolean): void {
    this.scene?.setSpin(on);
  }

  /** Draws again after a change the scene cannot see (a material swap). */
  redraw(): void {
    this.scene?.redraw();
  }

  /** Base name of the downloads, from the `name` attribute. */
  get baseName(): string {
    return asciiFileBase(this.getAttribute('name'), 'model');
  }

  private showStatus(text: string, ms: number): void {
    this.status.textContent = text;
    window.clearTimeout(this.statusTimer);
    this.statusTimer = window.setTimeout(() => (this.status.textContent = ''), ms);
  }

  /** Exports the current object; the outcome shows in the toolbar. */
  async download(kind: ModelKind): Promise<SaveResult> {
    const lib = this.lib;
    const object = this.object;
    if (!lib || !object || this.busy || this.disposed) return { ok: false };
    this.busy = true;
    for (const b of Object.values(this.buttons)) b.disabled = true;
    let result: SaveResult;
    try {
      // A download refused after it started still ends in the failure text.
      const failedLater = () => !this.disposed && this.showStatus(this.texts.notSaved, STATUS_MS);
      result = await lib.exportModel(kind, object, this.baseName, (name, bytes) =>
        ThreeDStage.save(name, bytes, failedLater),
      );
    } catch {
      result = { ok: false };
    }
    this.busy = false;
    if (this.disposed) return result;
    for (const b of Object.values(this.buttons)) b.disabled = false;
    if (!result.ok) this.showStatus(this.texts.notSaved, STATUS_MS);
    else if (result.path) this.showStatus(this.texts.savedTo + result.path, PATH_STATUS_MS);
    else this.showStatus(this.texts.saved, STATUS_MS);
    return result;
  }

  /** Releases the scene and its WebGL context; the element cannot be used again. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    window.clearTimeout(this.statusTimer);
    this.scene?.dispose();
    this.scene = null;
    this.lib = null;
    this.object = null;
    for (const b of Object.values(this.buttons)) b.disabled = true;
  }
}

/** Registers the element once. */
export function defineStage(): void {
  if (!customElements.get(STAGE_TAG)) customElements.define(STAGE_TAG, ThreeDStage);
}
