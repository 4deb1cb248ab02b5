// Build tool: compiles the glyph font from the script rules.
//   mandombe-font <rules.json> <output dir>
// writes MandombeSingle.ttf, skeletons.json and specimen.png into the output directory.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "compiler.hpp"

namespace {

// Creates or truncates the file; success means the stream is still good after the write, so an
// unopenable path also returns false.
bool writeFile(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

// Prints the message under the tool's name on stderr and returns exit status 1, for main to
// return.
int fail(const std::string& text) {
  std::fprintf(stderr, "mandombe-font: %s\n", text.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora::font;
  if (argc != 3) return fail("usage: mandombe-font <rules.json> <output dir>");
  auto rules = loadRulesFile(argv[1]);
  if (!rules) return fail(rules.error());
  const Design design;
  auto font = compileFont(*rules, design);
  if (!font) return fail(font.error());
  const std::filesystem::path dir(argv[2]);
  std::error_code ec;
  // create_directories also succeeds when the directory already exists; only a set error code
  // stops the build.
  std::filesystem::create_directories(dir, ec);
  if (ec) return fail("cannot create " + dir.string());
  const std::string skeletons = skeletonsJson(*font, design);
  // The specimen is rendered before any file is written, so a rendering failure stops the tool
  // before it writes any output.
  auto sheet = specimenPng(*font);
  if (!sheet) return fail(sheet.error());
  // The writes short-circuit: once one fails, the rest are not attempted.
  if (!writeFile(dir / "MandombeSingle.ttf", font->ttf.data(), font->ttf.size()) ||
      !writeFile(dir / "skeletons.json", skeletons.data(), skeletons.size()) ||
      !writeFile(dir / "specimen.png", sheet->data(), sheet->size()))
    return fail("cannot write into " + dir.string());
  return 0;
}
