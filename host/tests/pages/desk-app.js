/* global DOMParser, fetch, URL, location, setTimeout */
import { report, sleep } from './probe.js';

// Starts the app itself inside a test page: the start page's style sheet and script are added to this
// page, so the app runs at the top level with the bridge, as in the program's own window.
export async function startApp() {
  const html = await (await fetch('/index.html')).text();
  const start = new DOMParser().parseFromString(html, 'text/html');
  const base = new URL('/index.html', location.href);
  for (const link of start.querySelectorAll('link[rel="stylesheet"]')) {
    const el = document.createElement('link');
    el.rel = 'stylesheet';
    el.href = new URL(link.getAttribute('href'), base).href;
    document.head.append(el);
  }
  const root = document.createElement('div');
  root.id = 'root';
  document.body.append(root);
  for (const script of start.querySelectorAll('script[type="module"][src]')) {
    const el = document.createElement('script');
    el.type = 'module';
    el.src = new URL(script.getAttribute('src'), base).href;
    document.head.append(el);
  }
}

// Resolves with the first element matching `selector` (and `test`), or rejects after `ms`.
export function waitFor(selector, ms = 30000, test = () => true) {
  const t0 = Date.now();
  return new Promise((resolve, reject) => {
    const look = () => {
      const el = document.querySelector(selector);
      if (el && test(el)) resolve(el);
      else if (Date.now() - t0 > ms) reject(new Error(`${selector} not found`));
      else setTimeout(look, 50);
    };
    look();
  });
}

// The middle of an element in window coordinates, for the harness to click there.
export function middleOf(el) {
  const r = el.getBoundingClientRect();
  return `${Math.round(r.left + r.width / 2)} ${Math.round(r.top + r.height / 2)}`;
}

/** Waits until `test()` holds; false after `ms`. */
export async function until(test, ms = 20000) {
  const t0 = Date.now();
  while (!test()) {
    if (Date.now() - t0 > ms) return false;
    await sleep(50);
  }
  return true;
}

/** Asks the harness to click the middle of `el`, then waits until `done()` holds. */
export async function clickThere(name, el, done) {
  await report(`CLICK ${name} ${middleOf(el)}`);
  return until(done);
}
