// Renders the app icons (PNG) from the SVG sources beside this file into assets/public/.
// Run after changing an SVG: node assets/icons/render-icons.mjs
import { readFileSync, writeFileSync } from 'node:fs';
import { URL, fileURLToPath } from 'node:url';
import { createCanvas, loadImage } from '@napi-rs/canvas';

const here = fileURLToPath(new URL('.', import.meta.url));
const out = fileURLToPath(new URL('../public/', import.meta.url));

const jobs = [
  ['icon.svg', 192, 'icon-192.png'],
  ['icon.svg', 512, 'icon-512.png'],
  ['icon-maskable.svg', 512, 'icon-maskable-512.png'],
];

for (const [source, size, name] of jobs) {
  const image = await loadImage(readFileSync(here + source));
  const canvas = createCanvas(size, size);
  canvas.getContext('2d').drawImage(image, 0, 0, size, size);
  writeFileSync(out + name, await canvas.encode('png'));
}
