/* global location */
import { quit, report, sleep } from './probe.js';

// Web addresses opened without the user's action are refused; the link the harness clicks opens in
// the system browser, and the page stays where it is.
window.open('https://example.org/script-popup');
location.href = 'https://example.org/script-navigation';
await sleep(500);
const clicked = new Promise((resolve) =>
  document.getElementById('link').addEventListener('click', resolve, { once: true }),
);
await report('READY');
await clicked;
await sleep(1500);
await report(`STILL ${location.href}`);
await quit();
