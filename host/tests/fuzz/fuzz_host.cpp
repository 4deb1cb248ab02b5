// Fuzzers over the names save_download takes and the paths the asset table answers. Built by
// tools/fuzz.sh with libFuzzer when clang is there (VELMORA_LIBFUZZER), else with a seeded
// generator. Counts: tried, escapes (a file outside the folder, or an asset from outside the
// table), overwrites (a file that was there changed), crashes (the run stops with the sanitizer's
// report).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "assets.hpp"
#include "save_download.hpp"

namespace fs = std::filesystem;

namespace {

// Summary printed by the destructor when the static object is torn down at normal exit; a crash
// ends the run before that, so the printed crash count is always 0.
struct Counts {
  long tried = 0, escapes = 0, overwrites = 0;
  // Label for the summary line, set by whichever entry point runs.
  const char* what = "";
  ~Counts() {
    std::printf("fuzz %s: tried %ld, escapes %ld, overwrites %ld, crashes 0\n", what, tried,
                escapes, overwrites);
  }
};
Counts counts;

// Both payloads are five bytes, matching the sizes given in the table; only index.html carries
// kIndex.
const unsigned char kIndex[] = "index";
const unsigned char kOther[] = "other";
const velmora::Asset kTable[] = {
    {"assets/app.js", {kOther, 5}, 5, false},
    {"docs/index.html", {kOther, 5}, 5, false},
    {"index.html", {kIndex, 5}, 5, false},
    {"read.html", {kOther, 5}, 5, false},
};

// One temporary tree per run: the Downloads folder that saves go into, with keep.txt inside it and
// outside.txt one level above, so a write landing on either shows up as an overwrite.
struct Folder {
  fs::path root, folder;
  Folder() {
    char pattern[] = "/tmp/velmora-fuzz-XXXXXX";
    root = ::mkdtemp(pattern);
    folder = root / "Downloads";
    fs::create_directories(folder);
    std::ofstream(folder / "keep.txt") << "keep";
    std::ofstream(root / "outside.txt") << "outside";
  }
  // Removes the whole tree, sentinels and any leftover saves, when the static instance is
  // destroyed at exit.
  ~Folder() { fs::remove_all(root); }
};

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fuzzName(std::string_view name) {
  // Function-local static: the tree is built on the first input and shared by all later ones.
  static Folder f;
  ++counts.tried;
  // Empty data, since only where the file lands and what it disturbs is checked.
  const velmora::SaveResult r = velmora::saveFileInto(f.folder, name, {});
  if (r.ok) {
    // A saved file must sit directly in the folder; any other parent, deeper or higher, counts as
    // an escape.
    if (r.path.parent_path() != f.folder) ++counts.escapes;
    std::error_code ec;
    // Deleting each saved file keeps later inputs from being numbered against earlier ones and the
    // folder from growing; the error code keeps a failed removal from throwing.
    fs::remove(r.path, ec);
  }
  // Both sentinels are reread after every input, whether or not the save succeeded.
  if (readAll(f.folder / "keep.txt") != "keep" || readAll(f.root / "outside.txt") != "outside") {
    ++counts.overwrites;
    // Restored so that one overwrite is not counted again for every later input.
    std::ofstream(f.folder / "keep.txt") << "keep";
    std::ofstream(f.root / "outside.txt") << "outside";
  }
}

void fuzzPath(std::string_view path) {
  ++counts.tried;
  // A path that fails to decode still goes through the lookup, as the root path "/".
  const auto decoded = velmora::percentDecode(path);
  const velmora::Asset* a = velmora::resolveAsset(kTable, decoded ? *decoded : std::string("/"));
  // A null answer counts as an escape too, so every input is expected to resolve to one of the
  // four entries; the range check catches a pointer from outside kTable.
  if (!a || a < std::begin(kTable) || a >= std::end(kTable)) ++counts.escapes;
}

void fuzzOne(const std::uint8_t* data, std::size_t size) {
  // The view keeps the byte count, so embedded NUL bytes reach the fuzzers unchanged.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
#if defined(VELMORA_FUZZ_PATHS)
  fuzzPath(text);
#else
  fuzzName(text);
#endif
}

}  // namespace

#if defined(VELMORA_LIBFUZZER)
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#if defined(VELMORA_FUZZ_PATHS)
  // Set on every call, since libFuzzer owns main in this build.
  counts.what = "asset paths (libFuzzer)";
#else
  counts.what = "names (libFuzzer)";
#endif
  fuzzOne(data, size);
  // 0 tells libFuzzer the input was processed.
  return 0;
}
#else
// Seeded generator: pieces that matter to names and paths, joined at random.
int main(int argc, char** argv) {
  // First argument: the number of inputs; a non-numeric argument reads as 0 and nothing runs.
  const long runs = argc > 1 ? std::atol(argv[1]) : 100000;
  // Second argument: the seed; with the same seed and standard library the run repeats the same
  // inputs.
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1;
#if defined(VELMORA_FUZZ_PATHS)
  counts.what = "asset paths (seeded generator)";
#else
  counts.what = "names (seeded generator)";
#endif
  const std::string pieces[] = {"/",
                                "\\",
                                "..",
                                ".",
                                "C:",
                                "%2e%2e",
                                "%2f",
                                "%00",
                                "%",
                                "a",
                                "index",
                                ".html",
                                "\n",
                                std::string(1, '\0'),
                                "\xe2\x80\xae",
                                "\xff",
                                "\xc3\xa9",
                                "keep.txt",
                                " (2)",
                                "~",
                                std::string(250, 'x'),
                                "assets",
                                "docs"};
  std::mt19937 rng(seed);
  // Each input joins 0 to 8 pieces drawn uniformly with repetition, so the empty string can be
  // among the inputs.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1), count(0, 8);
  for (long i = 0; i < runs; ++i) {
    std::string s;
    for (std::size_t k = count(rng); k > 0; --k) s += pieces[pick(rng)];
    fuzzOne(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  }
  return 0;
}
#endif
