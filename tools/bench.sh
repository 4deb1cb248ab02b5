#!/usr/bin/env bash
# Runs every benchmark under bench/: each TypeScript entry is bundled for Node and run; each prints
# its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/bench
mkdir -p "$out"
for entry in bench/*.bench.ts; do
  name=$(basename "$entry" .bench.ts)
  npx vite build --config bench/vite.config.ts --ssr "$entry" --outDir "$out/$name" --logLevel warn >/dev/null
  echo "== bench/$name"
  node "$out/$name/$name.bench.js"
done
# Browser benchmarks (bench/browser): Chromium against the built page.
if compgen -G 'bench/browser/*.bench.ts' >/dev/null; then
  echo "== bench/browser"
  npx playwright test -c bench/browser/playwright.config.ts
fi
# The desktop host (bench/host): start-up and memory beside a bare WebKitGTK window, a 10 MiB save.
if [[ -x build/cmake/bench/host/velmora-bench-driver ]]; then
  echo "== bench/host"
  bash bench/host/run.sh build/cmake build/web
fi
# The desktop editor's typing in the desktop host (WebKitGTK), through the probe program.
if [[ -x build/cmake/host/tests/velmora-probe ]]; then bash bench/host/desk.sh build/cmake/host/tests/velmora-probe; fi
