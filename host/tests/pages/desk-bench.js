/* global Storage, URLSearchParams, location, localStorage, performance, queueMicrotask, requestAnimationFrame, setTimeout */
// The desktop editor's typing benchmark in the program's web view (?size=N&keys=K): the same documents
// as the Chromium benchmark; the harness types K keys on the real keyboard; each key is timed from the
// key's handler to the frame after the glyph page shows it. Reports min, median and p95. With &bare=1
// the app is not started: the same keys go into a plain text area holding the document's N characters,
// in the editor's font, timed the same way (what the web view itself spends on a key there).
import { quit, reason, report, sleep } from './probe.js';
import { startApp, waitFor } from './desk-app.js';
import { benchDocs } from './desk-text.js';

const params = new URLSearchParams(location.search);
const size = Number(params.get('size'));
const keys = Number(params.get('keys'));
const WARM_UP = 5;

/** Waits until the page is idle: five frames in a row come within 40 ms (at most 60 s). */
async function settle() {
  const frame = () =>
    new Promise((resolve) => {
      const t0 = performance.now();
      requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0)));
    });
  const t0 = Date.now();
  for (let quick = 0; quick < 5 && Date.now() - t0 < 60000;) quick = (await frame()) < 40 ? quick + 1 : 0;
}

function stats(ms) {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)];
  return `min ${s[0].toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (${s.length} samples)`;
}

const bare = params.get('bare') === '1';

/** A plain text area with the document's text, where the editor's Latin source would be. */
function bareArea() {
  const area = document.createElement('textarea');
  area.spellcheck = false;
  area.style.cssText =
    'position:fixed;left:258px;top:490px;width:560px;height:80px;font:13px/1.6 monospace;border:0;padding:4px 12px';
  area.value = benchDocs(size)[0].latin;
  document.body.append(area);
  return area;
}

try {
  let area;
  if (bare) {
    area = bareArea();
  } else {
    localStorage.clear();
    localStorage.setItem('velmora.docs', JSON.stringify(benchDocs(size)));
    await startApp();
    area = await waitFor('.desk-textarea', 60000, (el) => el.value.length === size);
    await waitFor('.desk-glyphs .gb-block', 60000);
  }
  await document.fonts.ready;
  await settle();
  area.focus();
  area.setSelectionRange(area.value.length, area.value.length);
  const times = [];
  // Where the time goes, per key: the browser's own insertion into the text area, the app's input
  // handler and redraw, the wait for the next frame, the frame itself; and each store write, which
  // runs after the frame. WebKitGTK's key event time stamps are not on the page's clock, so a key is
  // timed from its handler.
  const phases = [];
  const writes = [];
  const setItem = Storage.prototype.setItem;
  Storage.prototype.setItem = function (key, value) {
    const t = performance.now();
    try {
      return setItem.call(this, key, value);
    } finally {
      if (key === 'velmora.docs') writes.push(performance.now() - t);
    }
  };
  window.addEventListener(
    'keydown',
    () => {
      const t0 = performance.now();
      let input = t0;
      let handled = t0;
      // Capture listeners run before the app's; the microtask after the redraw its handler queued.
      const onInput = () => {
        input = performance.now();
        area.addEventListener('input', () => queueMicrotask(() => (handled = performance.now())), {
          once: true,
        });
      };
      window.addEventListener('input', onInput, { once: true, capture: true });
      requestAnimationFrame(() => {
        const frame = performance.now();
        setTimeout(() => {
          const end = performance.now();
          times.push(end - t0);
          phases.push([input - t0, handled - input, frame - handled, end - frame]);
        });
      });
    },
    true,
  );
  await report('TYPE-NOW');
  const t0 = Date.now();
  while (times.length < keys && Date.now() - t0 < 300000) await sleep(100);
  const typed = area.value.length - size;
  if (bare) {
    await report(`BARE ${size} typed ${typed}: ${stats(times.slice(WARM_UP))}`);
  } else {
    // What was typed is on the screen: the caret bar after it lies inside the glyph page's view.
    const view = document.querySelector('[data-testid=desk-page]').getBoundingClientRect();
    const bar = document.querySelector('.desk-glyphs .gb-caret').getBoundingClientRect();
    if (bar.top < view.top || bar.bottom > view.bottom)
      throw new Error('the typed text is not in view on the glyph page');
    await report(`DESK ${size} typed ${typed}: ${stats(times.slice(WARM_UP))}`);
    const median = (i) => {
      const s = phases
        .slice(WARM_UP)
        .map((p) => p[i])
        .sort((a, b) => a - b);
      return s[Math.floor(s.length / 2)].toFixed(0);
    };
    const written = [...writes.slice(-keys)].sort((a, b) => a - b);
    await report(
      `PHASES ${size}: text area ${median(0)} ms, app ${median(1)} ms, to frame ${median(2)} ms, frame ${median(3)} ms; store write after the frame ${written[Math.floor(written.length / 2)]?.toFixed(0)} ms (medians)`,
    );
  }
} catch (e) {
  await report(`FAIL desk-bench: ${reason(e)}`);
}
await report('DONE');
await quit();
