/**
 * Files and texts leaving the page: `saveFile` (the desktop host's Downloads folder, or a browser
 * download), `safeFileName` (a document title as a file name) and `shareText` (share sheet, else the
 * clipboard).
 */

/** What `saveFile` reports; `path` only when the desktop host wrote the file. */
export interface SaveResult {
  ok: boolean;
  path?: string;
}

export type ShareResult = 'shared' | 'copied' | 'failed';

/** Bytes as the exports produce them. */
export type FileBytes = Blob | ArrayBuffer | ArrayBufferView;

/** The desktop host's bridge object, present only inside the desktop program. */
export interface HostBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

/** The parts of the page the save and share operations use; tests hand in their own. */
export interface PageEnv {
  host?: HostBridge | undefined;
  document: Document;
  navigator: Partial<Pick<Navigator, 'share' | 'clipboard'>>;
  createObjectURL(blob: Blob): string;
  revokeObjectURL(url: string): void;
  setTimeout(fn: () => void, ms: number): unknown;
  /** Where the desktop host reports downloads that failed (the window). */
  events?: EventTarget;
}

/** How long a browser download's object address lives. */
export const DOWNLOAD_URL_MS = 1000;
/**
 * The window event the desktop host sends when a download the page started (a link with a download
 * attribute) was refused or failed on its way to the Downloads folder; `detail` is `{ name, error }`.
 */
export const DOWNLOAD_FAILED_EVENT = 'velmora:downloadFailed';
/** How long after a browser download starts a failure reported for its name still counts. */
export const DOWNLOAD_WATCH_MS = 60_000;
/** Longest file name `safeFileName` gives, in UTF-16 code units. */
export const FILE_NAME_MAX = 60;
const FALLBACK_NAME = 'velmora';

export function pageEnv(): PageEnv {
  const w = window as Window & { velmoraHost?: HostBridge };
  return {
    host: w.velmoraHost,
    document: w.document,
    navigator: w.navigator,
    createObjectURL: (blob) => URL.createObjectURL(blob),
    revokeObjectURL: (url) => URL.revokeObjectURL(url),
    setTimeout: (fn, ms) => w.setTimeout(fn, ms),
    events: w,
  };
}

async function readBytes(bytes: FileBytes): Promise<Uint8Array> {
  if (bytes instanceof Uint8Array) return bytes;
  if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
  return new Uint8Array(await bytes.arrayBuffer());
}

function asBlob(bytes: FileBytes): Blob {
  if (bytes instanceof Blob) return bytes;
  const view = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : bytes;
  return new Blob([view as BlobPart], { type: 'application/octet-stream' });
}

export interface DownloadFailure {
  name: string;
  error: string;
}

/** The failure a download-failed event reports, or null when the event carries none. */
export function downloadFailure(event: Event): DownloadFailure | null {
  const detail: unknown = (event as CustomEvent<unknown>).detail;
  if (typeof detail !== 'object' || detail === null) return null;
  const { name, error } = detail as Record<string, unknown>;
  return typeof name === 'string' ? { name, error: typeof error === 'string' ? error : '' } : null;
}

/**
 * Calls `onFailed` once if the host reports within `DOWNLOAD_WATCH_MS` that the download of `name`
 * failed. Returns the function that stops watching.
 */
export function watchDownload(
  name: string,
  onFailed: (error: string) => void,
  env: Pick<PageEnv, 'events' | 'setTimeout'>,
): () => void {
  const events = env.events;
  if (!events) return () => undefined;
  const onEvent = (e: Event) => {
    const failure = downloadFailure(e);
    if (failure?.name !== name) return;
    stop();
    onFailed(failure.error);
  };
  const stop = () => events.removeEventListener(DOWNLOAD_FAILED_EVENT, onEvent);
  events.addEventListener(DOWNLOAD_FAILED_EVENT, onEvent);
  env.setTimeout(stop, DOWNLOAD_WATCH_MS);
  return stop;
}

/**
 * Saves `bytes` under `name` (used as given: callers pass a safe name). Inside the desktop host the
 * file goes to the Downloads folder and the result carries its full path; in a browser a download is
 * started and the result has no path. Any failure gives `ok` false; its text is never shown.
 * A browser download can still fail after this returns (the desktop host refuses a page's download
 * when Downloads is unusable): `onFailedLater` then hears of it, so the caller can show the failure.
 */
export async function saveFile(
  name: string,
  bytes: FileBytes,
  env: PageEnv = pageEnv(),
  onFailedLater?: (error: string) => void,
): Promise<SaveResult> {
  if (env.host) {
    try {
      const data = Array.from(await readBytes(bytes));
      const path = await env.host.invoke('save_download', { name, data });
      return { ok: true, path: String(path) };
    } catch {
      return { ok: false };
    }
  }
  try {
    const url = env.createObjectURL(asBlob(bytes));
    const link = env.document.createElement('a');
    link.href = url;
    link.download = name;
    link.click();
    // The host reports a refusal from its own turn, never inside the click.
    if (onFailedLater) watchDownload(name, onFailedLater, env);
    env.setTimeout(() => env.revokeObjectURL(url), DOWNLOAD_URL_MS);
    return { ok: true };
  } catch {
    return { ok: false };
  }
}

const UNSAFE_RUN = /[^\p{L}\p{N}._\- ]+/gu;

/** The first `max` code units of `text`, one fewer when the cut would halve a surrogate pair. */
export function cutCodeUnits(text: string, max: number): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? max - 1 : max);
}

/**
 * A document title as a file name without extension: every run of characters other than letters,
 * digits, ".", "_", "-" and the space becomes one "_"; no leading dots (no hidden files), no spaces
 * at either end, at most 60 code units without splitting a character; "velmora" when nothing is left.
 */
export function safeFileName(text: string | null | undefined): string {
  const replaced = (text || FALLBACK_NAME).replace(UNSAFE_RUN, '_');
  const name = cutCodeUnits(replaced.replace(/^[. ]+/, '').trim(), FILE_NAME_MAX);
  return name === '' ? FALLBACK_NAME : name;
}

/**
 * Copies through a hidden text area and the copy command: the road where the clipboard interface is
 * missing or refuses. The focus goes back where it was.
 */
function copyWithTextArea(text: string, doc: Document): boolean {
  const body = doc.body;
  if (!body) return false;
  const before = doc.activeElement as HTMLElement | null;
  const area = doc.createElement('textarea');
  area.value = text;
  area.setAttribute('readonly', '');
  area.setAttribute('aria-hidden', 'true');
  area.style.position = 'fixed';
  area.style.top = '-1000px';
  area.style.opacity = '0';
  body.appendChild(area);
  try {
    area.focus();
    area.select();
    return typeof doc.execCommand === 'function' && doc.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
    before?.focus?.();
  }
}

/**
 * Writes `text` to the clipboard. The write starts before this returns, so a caller inside a click
 * handler writes while the click still counts as the user's gesture (WebKit refuses later writes).
 */
export function copyText(text: string, env: PageEnv = pageEnv()): Promise<boolean> {
  let write: Promise<void> | undefined;
  try {
    write = env.navigator.clipboard?.writeText(text);
  } catch {
    write = undefined;
  }
  if (!write) return Promise.resolve(copyWithTextArea(text, env.document));
  return write.then(
    () => true,
    () => copyWithTextArea(text, env.document),
  );
}

/**
 * Offers `title` and `text` to the share sheet; when there is none, or sharing fails or is cancelled,
 * copies the text instead. `copied` only once the copy has succeeded. Call it straight from the click.
 */
export function shareText(title: string, text: string, env: PageEnv = pageEnv()): Promise<ShareResult> {
  const copied = (ok: boolean): ShareResult => (ok ? 'copied' : 'failed');
  const share = env.navigator.share;
  if (typeof share !== 'function') return copyText(text, env).then(copied);
  let sharing: Promise<void>;
  try {
    sharing = share.call(env.navigator, { title, text });
  } catch (e) {
    sharing = Promise.reject(e);
  }
  return sharing.then(
    (): ShareResult => 'shared',
    () => copyText(text, env).then(copied),
  );
}
