/* global fetch, FontFace, location, URL, Blob */
import { check, frame, host, quit, rejection, report, sleep } from './probe.js';

// The bytes 0..255 then 255..0; the harness compares the saved file with them.
const bytes = Array.from({ length: 512 }, (_, i) => (i < 256 ? i : 511 - i));

await check('bridge-object', () => {
  const d = Object.getOwnPropertyDescriptor(window, 'velmoraHost');
  if (!d || d.writable || d.configurable) return 'not a fixed global';
  if (!Object.isFrozen(host) || typeof host.invoke !== 'function') return 'not frozen';
  return Object.keys(host).join(',') === 'invoke' || Object.keys(host).join(',');
});

await check('save-download', async () => {
  const first = await host.invoke('save_download', { name: '../probe.bin', data: bytes });
  await report(`SAVED ${first}`);
  const second = await host.invoke('save_download', { name: 'probe.bin', data: bytes });
  await report(`SAVED ${second}`);
  if (!first.endsWith('/probe.bin')) return `first path ${first}`;
  return second === first.replace(/probe\.bin$/, 'probe (2).bin') || `second path ${second}`;
});

await check('unknown-command', async () => {
  const e = await rejection(host.invoke('open_file', { name: 'x' }));
  return e === 'unknown command: open_file' || `rejected with ${JSON.stringify(e)}`;
});

await check('malformed-arguments', async () => {
  const cases = [
    { name: 'a.bin', data: 'AQID' },
    { name: 'a.bin', data: [1, 2, 300] },
    { name: 'a.bin', data: new Uint8Array([1, 2]) },
    { data: [1] },
    [1, 2],
  ];
  for (const args of cases) {
    const e = await rejection(host.invoke('save_download', args));
    if (typeof e !== 'string' || !e.startsWith('invalid arguments')) {
      return `${JSON.stringify(args)} gave ${JSON.stringify(e)}`;
    }
  }
  const cyclic = {};
  cyclic.self = cyclic;
  const e = await rejection(host.invoke('save_download', cyclic));
  return (typeof e === 'string' && !e.startsWith('resolved')) || `cyclic gave ${e}`;
});

await check('message-without-token', async () => {
  const channel = window.webkit.messageHandlers.velmora;
  const forged = ['0'.repeat(32), 'save_download', '{"name":"forged.bin","data":[1]}'];
  const outcomes = [
    await rejection(channel.postMessage(forged)),
    await rejection(channel.postMessage('{"command":"save_download"}')),
    await rejection(channel.postMessage(['only', 'two'])),
  ];
  return outcomes.every((e) => !String(e).startsWith('resolved')) || outcomes.join(' | ');
});

await check('frames-get-no-bridge', async () => {
  const f = await frame('/__test/blank.html');
  return f.contentWindow.velmoraHost === undefined || 'a frame has the bridge';
});

await check(
  'content-security-policy-header',
  () => window.inlineScriptRan === undefined || 'inline script ran',
);

await check('served-files', async () => {
  const index = await fetch('/index.html');
  const type = index.headers.get('content-type');
  if (index.status !== 200 || !/^text\/html; ?charset=utf-8$/i.test(type))
    return `index: ${index.status} ${type}`;
  const indexText = await index.text();
  const fallback = await (await fetch('/read')).text();
  if (fallback !== indexText) return '/read is not index.html';
  const root = await (await fetch('/')).text();
  if (root !== indexText) return '/ is not index.html';
  const font = await fetch('/fonts/MandombeSingle.ttf');
  if (font.headers.get('content-type') !== 'font/ttf') return `font type ${font.headers.get('content-type')}`;
  return (await font.arrayBuffer()).byteLength > 1000 || 'font too small';
});

await check('font-face-loads', async () => {
  const face = new FontFace('ProbeGlyphs', 'url(/fonts/MandombeSingle.ttf)');
  await face.load();
  return face.status === 'loaded' || face.status;
});

await check('app-font-in-document-fonts', async () => {
  const f = await frame('/index.html', 15000);
  const doc = f.contentDocument;
  for (let i = 0; i < 50; i++) {
    await doc.fonts.ready;
    const loaded = [...doc.fonts].some(
      (face) => face.family.replace(/["']/g, '') === 'MandombeSingle' && face.status === 'loaded',
    );
    if (loaded) return true;
    await sleep(200);
  }
  return `faces: ${[...doc.fonts].map((x) => `${x.family}:${x.status}`).join(', ')}`;
});

await check('foreign-frame-refused', async () => {
  const f = await frame('https://example.org/', 3000);
  // Refused, the frame stays on this origin and stays readable.
  return !String(f.contentWindow.location.href).startsWith('https:') || 'the frame left';
});

await check('page-downloads-take-free-names', async () => {
  for (const text of ['first download', 'second download']) {
    const url = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'dl.txt';
    a.click();
    await sleep(1500);
    URL.revokeObjectURL(url);
  }
  return true;
});

try {
  const registration = await navigator.serviceWorker.register('/sw.js');
  await report(`INFO service worker registered, scope ${registration.scope}`);
} catch (e) {
  await report(`INFO service worker not registered: ${e instanceof Error ? e.message : String(e)}`);
}

await check('top-navigation-refused', async () => {
  location.href = 'https://example.org/';
  await sleep(1500);
  return location.href.startsWith('velmora://app/') || location.href;
});

await report('DONE');
await quit();
