#!/usr/bin/env bash
# Starts the program: the built page on a local address.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "Velmora is at http://127.0.0.1:4173/ (Ctrl+C stops it)"
exec npx vite preview --host 127.0.0.1 --port 4173 --strictPort --logLevel warn
