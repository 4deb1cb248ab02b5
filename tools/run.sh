#!/usr/bin/env bash
# Starts the program: the desktop window built by `make build`.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/cmake/host/velmora
