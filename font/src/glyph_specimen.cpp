/*
 * Renders every glyph of a compiled font into one greyscale PNG sheet. FreeType reads the TrueType
 * bytes from memory and rasterises each glyph unhinted at 64 px into its own cell of a 20-column
 * grid. A tiny built-in bitmap face writes the glyph's label and first code point under it. Canvas
 * keeps the larger of old and new coverage at each pixel, so grid lines, baseline ticks, ink and
 * labels can overlap in any order. encodePng then inverts the coverage so ink is dark on white,
 * deflates it with zlib and wraps it in PNG chunks built by chunk.
 */
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include "compiler.hpp"

namespace velmora::font {
namespace {

// A 3 x 5 pixel face for the labels: rows top to bottom, bit 2 is the left column.
struct LabelChar {
  char c;
  std::array<std::uint8_t, 5> rows;
};
// Lookup is a linear scan by character; a character not listed here draws nothing, but text()
// still advances past it, leaving a blank.
constexpr LabelChar kLabelFace[] = {
    {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}}, {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}},
    {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}}, {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}},
    {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}}, {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}},
    {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}}, {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}},
    {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}}, {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}},
    {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}}, {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}},
    {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}}, {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}},
    {'2', {6, 1, 2, 4, 7}}, {'3', {6, 1, 2, 1, 6}}, {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 6, 1, 6}},
    {'6', {3, 4, 7, 5, 7}}, {'7', {7, 1, 2, 2, 2}}, {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 6}},
    {'!', {2, 2, 2, 0, 2}}, {'#', {5, 7, 5, 7, 5}}, {'$', {3, 6, 2, 3, 6}}, {'%', {5, 1, 2, 4, 5}},
    {'&', {2, 5, 2, 5, 3}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}}, {'*', {0, 5, 2, 5, 0}},
    {'+', {0, 2, 7, 2, 0}}, {'-', {0, 0, 7, 0, 0}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'=', {0, 7, 0, 7, 0}}, {'@', {2, 5, 7, 4, 3}}, {'^', {2, 5, 0, 0, 0}}, {'_', {0, 0, 0, 0, 7}},
    {',', {0, 0, 0, 2, 4}}, {'?', {6, 1, 2, 0, 2}}, {';', {0, 2, 0, 2, 4}},
};

struct Canvas {
  int w, h;
  std::vector<std::uint8_t> px;
  // Writes outside the canvas are dropped, and a pixel only ever grows darker, so a faint grid
  // line drawn later never lightens ink drawn earlier.
  void dot(int x, int y, std::uint8_t v) {
    if (x >= 0 && y >= 0 && x < w && y < h)
      px[static_cast<std::size_t>(y) * w + x] =
          std::max(px[static_cast<std::size_t>(y) * w + x], v);
  }
  // Each character is upper-cased, and every set bit of its rows becomes a scale x scale block;
  // characters advance 4 * scale pixels (three columns plus a gap), so at scale 2 each takes 8 px.
  void text(int x, int y, const std::string& s, int scale) {
    for (char raw : s) {
      const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
      for (auto& lc : kLabelFace) {
        if (lc.c != c) continue;
        for (int r = 0; r < 5; ++r)
          for (int col = 0; col < 3; ++col)
            if (lc.rows[r] & (4 >> col))
              for (int a = 0; a < scale; ++a)
                for (int b = 0; b < scale; ++b) dot(x + col * scale + a, y + r * scale + b, 255);
      }
      x += 4 * scale;
    }
  }
};

// These deleters let unique_ptr release the FreeType library and face on every return path,
// including the error returns inside the glyph loop.
struct FtLibraryDeleter {
  void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FtFaceDeleter {
  void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// Appends one PNG chunk: the big-endian length of the data alone, the four-byte type, the data,
// then a CRC-32 over type and data only, which is why start is taken after the length is written.
void chunk(Bytes& out, const char* type, const Bytes& data) {
  auto be32 = [&](std::uint32_t v) {
    for (int k = 3; k >= 0; --k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  };
  be32(static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  be32(static_cast<std::uint32_t>(
      crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

// Each row gets filter byte 0 (no filter) followed by inverted values, so coverage 255 becomes
// black; the whole image is one zlib stream at level 9 in a single IDAT chunk. grey must hold
// width * height bytes.
Bytes encodePng(const std::vector<std::uint8_t>& grey, int width, int height) {
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(height) * (width + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x)
      raw.push_back(static_cast<std::uint8_t>(255 - grey[static_cast<std::size_t>(y) * width + x]));
  }
  // compressBound gives the worst-case output size; compress2 overwrites size with the bytes
  // actually produced, and z is shrunk to that.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes z(size);
  compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  z.resize(size);
  Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  for (std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
    for (int k = 3; k >= 0; --k) ihdr.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  for (std::uint8_t b : {8, 0, 0, 0, 0}) ihdr.push_back(b);  // 8-bit grey, no interlace
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

// Returns an Error if FreeType cannot start, cannot parse the font bytes, or cannot render any one
// glyph.
Result<Bytes> specimenPng(const CompiledFont& font) {
  FT_Library libRaw = nullptr;
  if (FT_Init_FreeType(&libRaw)) return Error{"FreeType did not start"};
  std::unique_ptr<FT_LibraryRec_, FtLibraryDeleter> lib(libRaw);
  FT_Face faceRaw = nullptr;
  if (FT_New_Memory_Face(lib.get(), font.ttf.data(), static_cast<FT_Long>(font.ttf.size()), 0,
                         &faceRaw))
    return Error{"FreeType cannot read the font"};
  // face is declared after lib, so it is destroyed first and FT_Done_Face runs before
  // FT_Done_FreeType.
  std::unique_ptr<FT_FaceRec_, FtFaceDeleter> face(faceRaw);
  // A 64 px em in a 100 x 116 cell leaves room below the glyph for two label lines; the sheet
  // height rounds the glyph count up to whole rows, e.g. 45 glyphs give 3 rows, 348 px.
  constexpr int kPx = 64, kCellW = 100, kCellH = 116, kCols = 20;
  FT_Set_Pixel_Sizes(face.get(), kPx, kPx);
  const int em = face->units_per_EM;
  // Integer arithmetic: with 2048 units and ascender 1565, 64 * 1565 / 2048 truncates to 48, so
  // the baseline lies 56 px below each cell's top.
  const int baseline = 8 + kPx * face->ascender / em;
  const int count = static_cast<int>(font.plans.size());
  Canvas c{kCols * kCellW, (count + kCols - 1) / kCols * kCellH, {}};
  c.px.assign(static_cast<std::size_t>(c.w) * c.h, 0);
  for (int i = 0; i < count; ++i) {
    const auto& s = font.plans[i];
    const int x0 = i % kCols * kCellW, y0 = i / kCols * kCellH;
    // Faint bottom and right edges separate the cells.
    for (int x = 0; x < kCellW; ++x) c.dot(x0 + x, y0 + kCellH - 1, 40);
    for (int y = 0; y < kCellH; ++y) c.dot(x0 + kCellW - 1, y0 + y, 40);
    // Plan i is loaded as glyph id i, so plans must be in the font's glyph order.
    if (FT_Load_Glyph(face.get(), static_cast<FT_UInt>(i), FT_LOAD_RENDER | FT_LOAD_NO_HINTING))
      return Error{"FreeType cannot draw " + s.name};
    const FT_Bitmap& bm = face->glyph->bitmap;
    // The advance is truncated to whole pixels and centred in the cell, e.g. advance 1305 gives 40
    // px and penX = x0 + 30.
    const int advancePx = static_cast<int>(s.advance * kPx / em);
    const int penX = x0 + (kCellW - advancePx) / 2;
    // A dotted baseline on every second pixel shows the advance width under the ink.
    for (int x = 0; x < advancePx; x += 2) c.dot(penX + x, y0 + baseline, 90);
    // The bitmap is placed by bitmap_left and bitmap_top relative to the pen and baseline; rows
    // are stepped by pitch, not by width.
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned col = 0; col < bm.width; ++col)
        c.dot(penX + face->glyph->bitmap_left + static_cast<int>(col),
              y0 + baseline - face->glyph->bitmap_top + static_cast<int>(r),
              bm.buffer[r * bm.pitch + col]);
    // The code point field stays empty for glyphs with no code point; labels are cut to 11
    // characters, 88 px at scale 2, so they fit the 100 px cell after the 4 px margin.
    char cp[8] = "";
    if (!s.cps.empty()) std::snprintf(cp, sizeof cp, "%04X", s.cps[0]);
    c.text(x0 + 4, y0 + kCellH - 30, s.label.size() > 11 ? s.label.substr(0, 11) : s.label, 2);
    c.text(x0 + 4, y0 + kCellH - 16, cp, 2);
  }
  return encodePng(c.px, c.w, c.h);
}

}  // namespace velmora::font
