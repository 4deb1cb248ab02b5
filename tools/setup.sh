#!/usr/bin/env bash
# Installs what the build and the tests need: missing Debian packages, then the npm packages of the
# lock file. Idempotent and silent when everything is already in place.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' tools/apt-packages.txt | grep -v '^$')
missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
# Node.js: Debian's own when there is none (a newer one already installed is kept).
command -v node >/dev/null 2>&1 || missing+=(nodejs npm)

if ((${#missing[@]})); then
  echo "setup: installing Debian packages: ${missing[*]}"
  if [[ $(id -u) -eq 0 ]]; then
    as_root=()
  elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
  else
    echo "setup: error: missing Debian packages (${missing[*]}) and neither root nor sudo is available." >&2
    echo "setup: install them by hand: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Vite 8 needs Node.js ^20.19 or >= 22.12. An older one on PATH (Debian 12 has 18) is left alone: the
# project installs its own copy into .tools/node and uses it for every later step (the Makefile puts
# .tools/node/bin first on PATH).
source tools/node.sh
case $(node_plan) in
  install)
    echo "setup: Node.js $(node --version 2>/dev/null || echo '(none)') is too old; installing Node.js $VELMORA_NODE_VERSION into $VELMORA_NODE_DIR"
    install_local_node
    export PATH="$PWD/$VELMORA_NODE_DIR/bin:$PATH"
    ;;
  local) export PATH="$PWD/$VELMORA_NODE_DIR/bin:$PATH" ;;
esac
if ! node_version_ok "$(node --version)"; then
  echo "setup: error: Node.js $(node --version) cannot build Velmora; it needs Node.js 20.19 or newer." >&2
  exit 1
fi

# npm packages from the lock file, never a browser download: the tests drive Debian's Chromium.
stamp=node_modules/.velmora-setup
if [[ ! -f $stamp || package-lock.json -nt $stamp || package.json -nt $stamp ]]; then
  echo "setup: installing npm packages (npm ci)"
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null
  touch "$stamp"
fi
