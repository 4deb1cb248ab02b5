import { existsSync, readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { fileURLToPath } from 'node:url';
import { defineConfig, type Plugin } from 'vite';
import preact from '@preact/preset-vite';
import { VitePWA } from 'vite-plugin-pwa';
import { glyphShapes } from './write/glyphShapesPlugin.js';

const here = fileURLToPath(new URL('.', import.meta.url));
/** The glyph font is a build product of font/ (CMake), not a committed file. */
const builtFont = `${here}build/font/MandombeSingle.ttf`;
const fontUrl = '/fonts/MandombeSingle.ttf';

/** Serves the compiled glyph font at /fonts/MandombeSingle.ttf in dev and emits it into the build. */
function glyphFont(): Plugin {
  return {
    name: 'velmora-glyph-font',
    configureServer(server) {
      server.middlewares.use(fontUrl, (_req, res, next) => {
        if (!existsSync(builtFont)) return next();
        res.setHeader('Content-Type', 'font/ttf');
        res.end(readFileSync(builtFont));
      });
    },
    generateBundle() {
      if (!existsSync(builtFont)) return;
      this.emitFile({ type: 'asset', fileName: fontUrl.slice(1), source: readFileSync(builtFont) });
    },
  };
}

/**
 * The start page's Content-Security-Policy allows style sheets only from files. The dev server injects
 * styles as <style> elements, so while serving (never in a build) inline styles are allowed too.
 */
function devStyles(): Plugin {
  return {
    name: 'velmora-dev-styles',
    apply: 'serve',
    transformIndexHtml: (html) => html.replace("style-src 'self'", "style-src 'self' 'unsafe-inline'"),
  };
}

/**
 * The offline cache: a generated worker that precaches the whole build (page, script, style sheet,
 * bundled text faces, glyph font, icons, manifest) under MD5 revisions; hashed files under assets/
 * carry none. Navigations fall back to the start page. A new worker takes over at once and drops
 * outdated caches. Everything the page uses is bundled, so there are no outside hosts to cache.
 */
const offlineCache = VitePWA({
  registerType: 'autoUpdate',
  // The start page loads /registerSW.js; our own copy in assets/public (registers over http(s) only)
  // takes the place of the generated one.
  injectRegister: 'script',
  includeAssets: ['icon-192.png', 'icon-512.png', 'icon-maskable-512.png'],
  manifest: {
    name: 'Velmora',
    short_name: 'Velmora',
    description: 'Offline Mandombe writing, learning, and translation.',
    start_url: '/',
    scope: '/',
    display: 'standalone',
    background_color: '#F4F1EB',
    theme_color: '#17130E',
    lang: 'en',
    icons: [
      { src: '/icon-192.png', sizes: '192x192', type: 'image/png' },
      { src: '/icon-512.png', sizes: '512x512', type: 'image/png' },
      { src: '/icon-maskable-512.png', sizes: '512x512', type: 'image/png', purpose: 'maskable' },
    ],
  },
  workbox: {
    // The plugin lists the manifest itself (with its revision); matching it here too listed it twice.
    globPatterns: ['**/*.{html,js,css,png,ttf,woff2}'],
    navigateFallback: '/index.html',
    skipWaiting: true,
    clientsClaim: true,
    cleanupOutdatedCaches: true,
  },
});

// VELMORA_WEB_OUT lets parallel work build into a folder of its own (the default is the one the host packs).
const outDir = process.env.VELMORA_WEB_OUT ?? `${here}build/web`;

export default defineConfig({
  root: `${here}assets`,
  // Vite refuses a second build or preview of one project while another runs, keeping its lock under the
  // cache folder: one cache folder per output folder lets parallel builds and previews run side by side.
  cacheDir: `${here}node_modules/.vite/${basename(outDir)}`,
  publicDir: `${here}assets/public`,
  plugins: [
    preact(),
    glyphFont(),
    glyphShapes(`${here}build/font/skeletons.json`),
    devStyles(),
    offlineCache,
  ],
  build: {
    outDir,
    emptyOutDir: true,
    target: 'es2022',
  },
  preview: { host: '127.0.0.1', port: Number(process.env.VELMORA_PORT ?? 4173), strictPort: true },
});
