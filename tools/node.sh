# Node.js for the build, sourced by tools/setup.sh. Vite needs Node.js ^20.19 or >= 22.12; Debian 12's
# own is 18. When the Node.js on PATH is older, the project installs its own copy from the npm
# registry's node-linux-<arch> package into .tools/node; the Makefile puts .tools/node/bin first on PATH
# for every later step.

VELMORA_NODE_VERSION=22.24.0
VELMORA_NODE_DIR=.tools/node

# True when a `node --version` text ("v20.19.0") names a Node.js the build can use.
node_version_ok() {
  local v=${1#v} major minor rest
  IFS=. read -r major minor rest <<<"$v"
  [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] || return 1
  ((major == 20 && minor >= 19 || major == 22 && minor >= 12 || major >= 23))
}

# Which Node.js the later steps use: "path" (the one on PATH will do), "local" (the project's own copy
# in .tools/node will), or "install" (the project's own copy must be installed first).
node_plan() {
  if node_version_ok "$(node --version 2>/dev/null)"; then
    echo path
  elif [[ -x $VELMORA_NODE_DIR/bin/node ]] && node_version_ok "$("$VELMORA_NODE_DIR/bin/node" --version 2>/dev/null)"; then
    echo local
  else
    echo install
  fi
}

# Installs node-linux-<arch>@VELMORA_NODE_VERSION from the npm registry into .tools/node.
install_local_node() {
  local arch tmp
  case $(uname -m) in
    x86_64) arch=x64 ;;
    aarch64 | arm64) arch=arm64 ;;
    *)
      echo "setup: error: no Node.js package for $(uname -m); install Node.js 20.19 or newer by hand." >&2
      return 1
      ;;
  esac
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent --loglevel=error "node-linux-$arch@$VELMORA_NODE_VERSION" >/dev/null)
  tar -xzf "$tmp"/node-linux-"$arch"-*.tgz -C "$tmp"
  rm -rf "$VELMORA_NODE_DIR"
  mkdir -p "$(dirname "$VELMORA_NODE_DIR")"
  mv "$tmp/package" "$VELMORA_NODE_DIR"
  rm -rf "$tmp"
  chmod +x "$VELMORA_NODE_DIR/bin/node"
}
