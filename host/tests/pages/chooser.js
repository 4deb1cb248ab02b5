/* global URLSearchParams, location, localStorage */
// The system file chooser of the Boox import in the program's window: the harness clicks File →
// Import Boox and the screen's button; the chooser that opens offers ".note" in any letter case
// beside "All files"; choosing the file named by ?file= (not a notebook inside) gets it read.
import { check, host, quit, reason, report, sleep } from './probe.js';
import { clickThere, middleOf, startApp, until, waitFor } from './desk-app.js';

const file = new URLSearchParams(location.search).get('file');
const NAMES = { 'Book.NOTE': true, 'a.note': true, 'x.NoTe': true, 'a.txt': false, 'a.note.txt': false };

const menu = () => [...document.querySelectorAll('.desk-menu-btn')].find((b) => b.textContent === 'File');
const item = (cmd) => document.querySelector(`.desk-strip [data-cmd="${cmd}"]`);
const pick = () => document.querySelector('.boox-pick');

/** The open chooser's filters, once one is open (null after `ms`). */
async function chooserFilters(ms = 20000) {
  const t0 = Date.now();
  while (Date.now() - t0 < ms) {
    const answer = await host.invoke('test_chooser_filters', { names: Object.keys(NAMES) });
    if (answer !== 'none') return JSON.parse(answer);
    await sleep(100);
  }
  return null;
}

try {
  localStorage.setItem(
    'velmora.docs',
    JSON.stringify([{ id: 'c1', title: 'Chooser', latin: '', up: Date.now() }]),
  );
  localStorage.removeItem('velmora.desk');
  await startApp();
  await waitFor('.desk-textarea');
  await check(
    'file-menu-open',
    async () => (await clickThere('File', menu(), () => item('boox') !== null)) || 'no menu',
  );
  await check(
    'boox-screen',
    async () => (await clickThere('boox', item('boox'), () => pick() !== null)) || 'no Boox screen',
  );
  await report(`CLICK pick ${middleOf(pick())}`);
  const filters = await chooserFilters();
  await report(`FILTERS ${JSON.stringify(filters)}`);
  await check('chooser-offers-note-and-all-files', () => {
    if (!filters) return 'no chooser opened';
    return (
      JSON.stringify(filters.filters) === JSON.stringify(['.note', 'All files']) ||
      JSON.stringify(filters.filters)
    );
  });
  await check('note-filter-chosen', () => filters?.current === '.note' || String(filters?.current));
  await check('note-in-any-letter-case', () => {
    const wrong = Object.entries(NAMES).filter(([name, shown]) => filters?.shows?.[name] !== shown);
    return wrong.length === 0 || `wrong for ${wrong.map(([n]) => n).join(', ')}`;
  });
  await check('chosen-file-is-read', async () => {
    await host.invoke('test_choose_file', { path: file });
    const error = await until(() => document.querySelector('.boox-error') !== null);
    return (
      (error && document.querySelector('.boox-error').textContent.startsWith("Couldn't read that file")) ||
      `no error shown: ${pick()?.textContent}`
    );
  });
} catch (e) {
  await report(`FAIL chooser-page: ${reason(e)}`);
}
await report('DONE');
await quit();
