// The rendered icons: the desktop theme sizes and the Windows icon group of six PNG images.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
namespace fs = std::filesystem;

// A missing file reads as empty, which pngSize reports as 0 x 0, so the failure message shows the
// size that was sought.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Big-endian read, as PNG stores its numbers; callers make sure four bytes exist at `at`.
std::uint32_t be32(const Bytes& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (b[at + 2] << 8) |
         b[at + 3];
}
// Little-endian reads, as the ICO header and directory use.
unsigned le16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t le32(const Bytes& b, std::size_t at) { return le16(b, at) | (le16(b, at + 2) << 16); }

// Width and height from a PNG's header, or 0 x 0 when it is not a PNG.
std::pair<std::uint32_t, std::uint32_t> pngSize(const Bytes& png) {
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Bytes 0 to 7 are the signature, 8 to 11 the first chunk's length and 12 to 15 its type, which
  // must be IHDR; width and height follow at 16 and 20, so 24 bytes are the least that can be
  // read.
  if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
      std::string(png.begin() + 12, png.begin() + 16) != "IHDR") {
    return {0, 0};
  }
  return {be32(png, 16), be32(png, 20)};
}

TEST(Icons, ThemeSizesArePngsOfTheirSize) {
  // Eight theme sizes, each under hicolor/NxN/apps; a wrong or missing image fails with its dim.
  for (std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u, 512u}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const Bytes png =
        readFile(fs::path(VELMORA_ICON_DIR) / "hicolor" / dim / "apps" / "dev.velmora.desktop.png");
    EXPECT_EQ(pngSize(png), std::make_pair(size, size)) << dim;
  }
}

TEST(Icons, WindowsIconGroupHoldsSixPngImages) {
  const Bytes ico = readFile(fs::path(VELMORA_ICON_DIR) / "dev.velmora.desktop.ico");
  // The six-byte directory header: reserved 0, type, then image count.
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le16(ico, 0), 0u);
  EXPECT_EQ(le16(ico, 2), 1u);  // icon, not cursor
  ASSERT_EQ(le16(ico, 4), 6u);
  const std::uint32_t sizes[] = {16, 24, 32, 48, 64, 256};
  for (std::size_t i = 0; i < 6; ++i) {
    // Directory entries are 16 bytes each after the header: entry 5 starts at 6 + 80 = 86.
    const std::size_t entry = 6 + 16 * i;
    ASSERT_LE(entry + 16, ico.size());
    // The width byte holds 0 for 256 pixels, since one byte reaches only 255.
    const std::uint32_t declared = ico[entry] == 0 ? 256 : ico[entry];
    EXPECT_EQ(declared, sizes[i]);
    const std::uint32_t length = le32(ico, entry + 8);
    const std::uint32_t offset = le32(ico, entry + 12);
    // Summed in size_t so a huge offset plus length cannot wrap around in 32 bits and pass the
    // bounds check.
    ASSERT_LE(std::size_t{offset} + length, ico.size()) << i;
    const Bytes png(ico.begin() + offset, ico.begin() + offset + length);
    // The embedded image must be a PNG of the size the entry declares.
    EXPECT_EQ(pngSize(png), std::make_pair(sizes[i], sizes[i])) << i;
  }
}

}  // namespace
