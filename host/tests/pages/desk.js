/* global URLSearchParams, location, localStorage */
// The desktop workspace in the program's window, step by step (?step=…):
//   type     fresh documents; the harness types with the real keyboard; checks glyphs and the stored text
//   restart  a new start of the program shows what was typed
//   save     the harness clicks File → Export readable page and File → Share where this page says
import { check, quit, reason, report } from './probe.js';
import { clickThere, startApp, until, waitFor } from './desk-app.js';

const step = new URLSearchParams(location.search).get('step');
const TYPED = 'kua mbote';
// What the glyph page shows for TYPED: kua (one zita, U+E4B0), a space, mbo, te.
const KINDS = ['pua', 'space', 'pua', 'pua'];

const storedDocs = () => JSON.parse(localStorage.getItem('velmora.docs') ?? 'null');
const pageTokens = () => [...document.querySelectorAll('.desk-glyphs [data-i]')].map((s) => s.textContent);
const kindOf = (g) =>
  g === ' ' ? 'space' : /^[\ue000-\uf8ff]$/.test(g) ? 'pua' : `other ${JSON.stringify(g)}`;

try {
  if (step === 'type') {
    localStorage.setItem(
      'velmora.docs',
      JSON.stringify([{ id: 'h1', title: 'Host', latin: '', up: Date.now() }]),
    );
    localStorage.removeItem('velmora.desk');
  }
  await startApp();
  const area = await waitFor('.desk-textarea');
  await check('workspace-shown', () => {
    const bar = document.querySelector('.desk-menubar');
    const w = window.innerWidth;
    return (bar !== null && w >= 960) || `menu bar ${bar !== null}, width ${w}`;
  });

  if (step === 'type') {
    await until(() => document.activeElement === area);
    await report('TYPE-NOW');
    await check(
      'typed-into-latin-source',
      async () => (await until(() => area.value === TYPED)) || `value ${JSON.stringify(area.value)}`,
    );
    await check('glyphs-on-the-page', async () => {
      await until(() => pageTokens().length === KINDS.length);
      const tokens = pageTokens();
      const kinds = tokens.map(kindOf);
      if (JSON.stringify(kinds) !== JSON.stringify(KINDS)) return `tokens ${JSON.stringify(kinds)}`;
      return tokens[0] === '\ue4b0' || `first glyph U+${tokens[0].codePointAt(0).toString(16)}`;
    });
    await check(
      'stored-document',
      async () => (await until(() => storedDocs()?.[0]?.latin === TYPED)) || JSON.stringify(storedDocs()),
    );
  } else if (step === 'restart') {
    await check('text-after-restart', () => area.value === TYPED || `value ${JSON.stringify(area.value)}`);
    await check(
      'glyphs-after-restart',
      async () => (await until(() => pageTokens().length === KINDS.length)) || pageTokens().join(','),
    );
  } else if (step === 'save') {
    const status = () => document.querySelector('[data-testid="desk-status"]')?.textContent ?? '';
    const menu = () => [...document.querySelectorAll('.desk-menu-btn')].find((b) => b.textContent === 'File');
    const item = (cmd) => document.querySelector(`.desk-strip [data-cmd="${cmd}"]`);
    for (const cmd of ['exportPage', 'share']) {
      await check(
        `file-menu-open-${cmd}`,
        async () => (await clickThere('file', menu(), () => item(cmd) !== null)) || 'no menu',
      );
      await check(
        `clicked-${cmd}`,
        async () => (await clickThere(cmd, item(cmd), () => item(cmd) === null)) || 'menu stayed',
      );
      const shown = await until(() => status().startsWith(cmd === 'share' ? 'Copied' : 'saved to'));
      await report(`STATUS ${cmd} ${status()}`);
      if (!shown) await report(`FAIL ${cmd}-toast: ${status()}`);
      await until(() => !status().startsWith('saved to') && !status().startsWith('Copied'), 8000);
    }
  }
} catch (e) {
  await report(`FAIL desk-page: ${reason(e)}`);
}
await report('DONE');
await quit();
