#!/usr/bin/env bash
# make fuzz: fuzzers over the names save_download takes and the request paths the asset table
# answers. With clang, libFuzzer (with AddressSanitizer and UBSan); without it, a seeded generator
# of hostile pieces. Each fuzzer prints one line: tried / escapes / overwrites / crashes.
# To add a fuzzer, add one line at the end: `run <label> <command...>` (the command prints its own
# counts; a non-zero status counts as a crash).
#   FUZZ_RUNS=n tools/fuzz.sh    (default 200000 inputs per fuzzer)
set -uo pipefail
cd "$(dirname "$0")/.."
out=build/fuzz
runs=${FUZZ_RUNS:-200000}
mkdir -p "$out"
status=0

run() {
  local label=$1
  shift
  echo "== fuzz: $label"
  "$@" 2>"$out/$label.log" | grep '^fuzz ' || true
  local rc=${PIPESTATUS[0]}
  if [[ $rc -ne 0 ]]; then
    echo "fuzz $label: crashes 1 (status $rc; see $out/$label.log)"
    grep -m3 -E 'ERROR|SUMMARY' "$out/$label.log"
    status=1
  fi
}

# The host sources include the header CMake generates; configure the sanitizer build for it.
cmake -S . -B build/cmake-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_SANITIZE=address,undefined \
  --log-level=WARNING >/dev/null || exit 1
sources=(host/assets.cpp host/bridge.cpp host/save_download.cpp host/gtk/files.cpp host/tests/fuzz/fuzz_host.cpp)
read -ra flags <<<"-std=c++20 -O1 -g -Ihost -Ibuild/cmake-asan/host/generated $(pkg-config --cflags glib-2.0 libbrotlidec)"
read -ra libs <<<"$(pkg-config --libs glib-2.0 libbrotlidec)"

if command -v clang++ >/dev/null && echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
  clang++ -x c++ -fsanitize=fuzzer - -o "$out/probe" 2>/dev/null; then
  for kind in names paths; do
    define=()
    [[ $kind == paths ]] && define=(-DVELMORA_FUZZ_PATHS)
    clang++ "${flags[@]}" -DVELMORA_LIBFUZZER "${define[@]}" -fsanitize=fuzzer,address,undefined \
      -fno-sanitize-recover=all "${sources[@]}" "${libs[@]}" -o "$out/fuzz-$kind" || exit 1
  done
  run names "$out/fuzz-names" -runs="$runs" -max_len=600 -seed=1 -print_final_stats=0
  run paths "$out/fuzz-paths" -runs="$runs" -max_len=300 -seed=1 -print_final_stats=0
else
  echo "clang with libFuzzer not found: a seeded generator instead"
  for kind in names paths; do
    define=()
    [[ $kind == paths ]] && define=(-DVELMORA_FUZZ_PATHS)
    g++ "${flags[@]}" "${define[@]}" -fsanitize=address,undefined -fno-sanitize-recover=all \
      "${sources[@]}" "${libs[@]}" -o "$out/fuzz-$kind" || exit 1
  done
  run names "$out/fuzz-names" "$runs" 1
  run paths "$out/fuzz-paths" "$runs" 1
fi
# The Boox import's notebook fuzz (page side), with its own figures.
bash tools/fuzz-boox.sh || status=1
exit $status
