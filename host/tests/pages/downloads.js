/* global URL, Blob, setTimeout, clearTimeout */
// Saves into a Downloads folder whose name is not valid UTF-8 and which already holds every
// numbered name of full.txt (the harness prepares both).
import { check, host, quit, rejection, report } from './probe.js';

const FAILED = 'velmora:downloadFailed';

// Starts a download of `text` under `name` the way a page does, with a link. Resolves with the
// detail of the failure event that follows within `ms`, or with null when none comes.
function pageDownload(name, text, ms = 3000) {
  return new Promise((resolve) => {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    let timer;
    const finish = (detail) => {
      clearTimeout(timer);
      window.removeEventListener(FAILED, onFailed);
      URL.revokeObjectURL(url);
      resolve(detail);
    };
    const onFailed = (e) => finish(e.detail);
    window.addEventListener(FAILED, onFailed);
    timer = setTimeout(() => finish(null), ms);
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.click();
  });
}

await check('page-download-keeps-the-real-folder', async () => {
  const failed = await pageDownload('raw.txt', 'page download');
  return failed === null || `refused: ${JSON.stringify(failed)}`;
});

await check('save-download-shows-the-folder-as-text', async () => {
  const path = await host.invoke('save_download', { name: 'bridge.txt', data: [104, 105] });
  await report(`SAVED ${path}`);
  return path.endsWith('/Downl\uFFFDoads/bridge.txt') || path;
});

await check('refused-page-download-says-so', async () => {
  const failed = await pageDownload('full.txt', 'one too many');
  if (failed === null) return 'no failure event';
  return (
    (failed.name === 'full.txt' && failed.error === 'too many files with that name') || JSON.stringify(failed)
  );
});

await check('oversized-arguments-refused', async () => {
  const padding = 'x'.repeat(64 * 1024 * 1024);
  const e = await rejection(host.invoke('save_download', { name: 'big.bin', data: [], padding }));
  return e === 'arguments too large: a command takes at most 64 MiB of arguments' || e;
});

await report('DONE');
await quit();
