import { Emitter } from './emitter';

export type WorkerState = 'none' | 'pending' | 'ready';

/** The install prompt a browser offers for an installable page. */
interface InstallPromptEvent extends Event {
  prompt(): Promise<unknown>;
}

/** Network, offline-cache worker and install-prompt state; nothing of it is stored. */
export class ConnectionStatus extends Emitter {
  online: boolean;
  sw: WorkerState;
  canInstall = false;
  /** True inside the desktop program, which serves every file of the app from memory. */
  readonly inHost: boolean;
  private held: InstallPromptEvent | null = null;
  private readonly off: (() => void)[] = [];

  constructor(private readonly win: Window = window) {
    super();
    this.online = win.navigator.onLine !== false;
    this.inHost = 'velmoraHost' in win;
    this.listen('online', () => this.setOnline(true));
    this.listen('offline', () => this.setOnline(false));
    this.listen('beforeinstallprompt', (e) => {
      e.preventDefault();
      this.held = e as InstallPromptEvent;
      this.canInstall = true;
      this.emit();
    });
    const web = /^https?:$/.test(win.location.protocol);
    const container = win.navigator.serviceWorker as ServiceWorkerContainer | undefined;
    if (web && container) {
      this.sw = 'pending';
      container.ready.then(
        () => {
          this.sw = 'ready';
          this.emit();
        },
        () => undefined,
      );
    } else {
      this.sw = 'none';
    }
  }

  /** Whether the app works without a network: its worker's cache is ready, or the program holds it all. */
  get offlineReady(): boolean {
    return this.inHost || this.sw === 'ready';
  }

  /** Shows the held install prompt once; does nothing when none is held. */
  install(): void {
    const e = this.held;
    if (!e) return;
    this.held = null;
    this.canInstall = false;
    this.emit();
    e.prompt().catch(() => undefined);
  }

  dispose(): void {
    for (const f of this.off.splice(0)) f();
  }

  private setOnline(v: boolean): void {
    this.online = v;
    this.emit();
  }

  private listen(type: string, fn: (e: Event) => void): void {
    this.win.addEventListener(type, fn);
    this.off.push(() => this.win.removeEventListener(type, fn));
  }
}
