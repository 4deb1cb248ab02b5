/* global URLSearchParams, location, localStorage, performance, requestAnimationFrame, setTimeout */
// The desktop editor's typing benchmark in the program's web view (?size=N&keys=K): the same documents
// as the Chromium benchmark; the harness types K keys on the real keyboard; each key is timed from the
// moment its event was made to the frame after the glyph page shows it. Reports min, median and p95.
import { quit, reason, report, sleep } from './probe.js';
import { startApp, waitFor } from './desk-app.js';
import { benchDocs } from './desk-text.js';

const params = new URLSearchParams(location.search);
const size = Number(params.get('size'));
const keys = Number(params.get('keys'));
const WARM_UP = 5;

function stats(ms) {
  const s = [...ms].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.ceil(q * s.length) - 1)];
  return `min ${s[0].toFixed(1)} ms, median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms (${s.length} samples)`;
}

try {
  localStorage.clear();
  localStorage.setItem('velmora.docs', JSON.stringify(benchDocs(size)));
  await startApp();
  const area = await waitFor('.desk-textarea', 60000, (el) => el.value.length === size);
  await waitFor('.desk-glyphs .gb-block', 60000);
  await document.fonts.ready;
  area.focus();
  area.setSelectionRange(area.value.length, area.value.length);
  const times = [];
  window.addEventListener(
    'keydown',
    (e) => {
      const t0 = e.timeStamp;
      requestAnimationFrame(() => setTimeout(() => times.push(performance.now() - t0)));
    },
    true,
  );
  await report('TYPE-NOW');
  const t0 = Date.now();
  while (times.length < keys && Date.now() - t0 < 300000) await sleep(100);
  const typed = area.value.length - size;
  await report(`DESK ${size} typed ${typed}: ${stats(times.slice(WARM_UP))}`);
} catch (e) {
  await report(`FAIL desk-bench: ${reason(e)}`);
}
await report('DONE');
await quit();
