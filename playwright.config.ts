import { defineConfig } from '@playwright/test';

// Debian's Chromium, never a downloaded browser.
const chromium = '/usr/bin/chromium';
// VELMORA_PORT and VELMORA_WEB_OUT (see vite.config.ts) let parallel runs use their own build and port.
const port = Number(process.env.VELMORA_PORT ?? 4173);

export default defineConfig({
  testDir: 'e2e',
  testMatch: '**/*.e2e.ts',
  fullyParallel: true,
  workers: 2,
  retries: 0,
  reporter: [['list']],
  timeout: 30000,
  // A loaded machine can take seconds to start a page of a long document: waits, not assertions, grow.
  expect: { timeout: 10000 },
  use: {
    baseURL: `http://127.0.0.1:${port}`,
    // The narrow frame (a phone); tests of the desktop workspace set a wide window themselves.
    viewport: { width: 390, height: 844 },
    launchOptions: {
      executablePath: chromium,
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
      ],
    },
  },
  webServer: {
    command: `npx vite preview --host 127.0.0.1 --port ${port} --strictPort`,
    url: `http://127.0.0.1:${port}`,
    reuseExistingServer: false,
    timeout: 60000,
  },
});
