/* global FileReader, localStorage */
// Exports from the desktop workspace in the program's window, the way a user makes them: the harness
// clicks where this page asks (CLICK name x y) and points the Downloads setting elsewhere when asked
// (DOWNLOADS unusable | DOWNLOADS home).
//   File → Export image, Save twice: the picture goes through saveFile into Downloads, the second
//     copy numbered; after each save this page reports the canvas's PNG (PNG base64) for comparison
//   Save once more while Downloads cannot be created: the button says it could not save
//   View → Solid type, GLB: the model goes into Downloads and the toolbar shows its path
import { check, quit, reason, report } from './probe.js';
import { clickThere, startApp, until, waitFor } from './desk-app.js';

const TITLE = 'Host export';
const LATIN = 'kua mbote';

const menu = (label) => [...document.querySelectorAll('.desk-menu-btn')].find((b) => b.textContent === label);
const item = (cmd) => document.querySelector(`.desk-strip [data-cmd="${cmd}"]`);
const saveButton = () => document.querySelector('.imgx-save');

/** Opens `cmd` from the menu labelled `label` with two real clicks; true once `shown()` holds. */
async function openFromMenu(label, cmd, shown) {
  await check(
    `menu-open-${cmd}`,
    async () => (await clickThere(label, menu(label), () => item(cmd) !== null)) || 'no menu',
  );
  await check(`opened-${cmd}`, async () => (await clickThere(cmd, item(cmd), shown)) || 'did not open');
}

/** The PNG the picture's canvas encodes to now, as Base64. */
function canvasPng() {
  const canvas = document.querySelector('.imgx-canvas');
  return new Promise((resolve, reject) =>
    canvas.toBlob((blob) => {
      if (!blob) return reject(new Error('the canvas gave no PNG'));
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result).replace(/^data:[^,]*,/, ''));
      reader.onerror = () => reject(reader.error);
      reader.readAsDataURL(blob);
    }, 'image/png'),
  );
}

/** Clicks Save and waits for the button to show `status`, then for it to go back to idle. */
async function saveImage(name, status) {
  const seen = await clickThere(name, saveButton(), () => saveButton()?.dataset.status === status);
  const label = saveButton()?.textContent ?? '';
  await until(() => saveButton()?.dataset.status === 'idle', 8000);
  return seen ? { label } : null;
}

try {
  localStorage.setItem(
    'velmora.docs',
    JSON.stringify([{ id: 'x1', title: TITLE, latin: LATIN, up: Date.now() }]),
  );
  localStorage.removeItem('velmora.desk');
  await startApp();
  await waitFor('.desk-textarea');
  await report(`BASE ${TITLE.replace(/[^A-Za-z0-9_.-]+/g, '_')}`);

  await openFromMenu('File', 'exportImage', () => saveButton() !== null);
  await check(
    'glyph-font-ready',
    async () =>
      (await until(() => document.querySelector('.imgx-canvas')?.dataset.fonts === 'ok')) ||
      `fonts ${document.querySelector('.imgx-canvas')?.dataset.fonts}`,
  );
  for (const copy of ['first', 'second']) {
    await check(`image-saved-${copy}`, async () => {
      const saved = await saveImage(`save-${copy}`, 'saved');
      if (!saved) return `button ${saveButton()?.dataset.status}`;
      await report(`PNG ${copy} ${await canvasPng()}`);
      return true;
    });
  }

  await report('DOWNLOADS unusable');
  await check('image-save-failure-shown', async () => {
    const failed = await saveImage('save-unusable', 'failed');
    return (failed && failed.label === "Couldn't save") || `button ${saveButton()?.dataset.status}`;
  });
  await report('DOWNLOADS home');
  await check(
    'image-overlay-closed',
    async () =>
      (await clickThere('close-image', document.querySelector('.xo-close'), () => saveButton() === null)) ||
      'still open',
  );

  const glb = () => document.querySelector('.stage-btn[data-kind="glb"]');
  const stageStatus = () => document.querySelector('.stage-status')?.textContent ?? '';
  await openFromMenu('View', 'solid', () => glb() !== null);
  await check('solid-type-built', async () => {
    const ready = await until(() => glb() && !glb().disabled, 60000);
    const notice = document.querySelector('.stage-notice');
    if (notice && !notice.hidden) return `stage failed: ${notice.textContent}`;
    return ready || `status "${document.querySelector('.solid-status')?.textContent}"`;
  });
  await check('glb-saved', async () => {
    const shown = await clickThere('glb', glb(), () => stageStatus().startsWith('saved to '));
    await report(`STATUS glb ${stageStatus()}`);
    return shown || `status "${stageStatus()}"`;
  });
} catch (e) {
  await report(`FAIL exports-page: ${reason(e)}`);
}
await report('DONE');
await quit();
