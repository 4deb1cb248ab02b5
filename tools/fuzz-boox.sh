#!/usr/bin/env bash
# The Boox import's fuzz at full length: BOOX_FUZZ_CASES cases (100,000 unless given) from a fixed
# seed (BOOX_FUZZ_SEED), printing the figures: cases tried, refused with the error message, crashes,
# the longest case and the most memory seen. `make test` runs the same test with a few thousand.
set -euo pipefail
cd "$(dirname "$0")/.."
export BOOX_FUZZ_CASES=${BOOX_FUZZ_CASES:-100000} BOOX_FUZZ_REPORT=1 NO_COLOR=1
echo "== fuzz: Boox import, $BOOX_FUZZ_CASES cases"
npx vitest run write/boox/fuzz.test.ts
