#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <tuple>

#include "design.hpp"
#include "truetype.hpp"

namespace velmora::font {
namespace {

std::uint16_t be16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

// Looks a code point up in a cmap table the way a reader does (format 4, first subtable).
int lookup(const Bytes& cmap, unsigned cp) {
  const std::size_t sub = 20;
  const unsigned segX2 = be16(cmap, sub + 6);
  const std::size_t ends = sub + 14, starts = ends + segX2 + 2, deltas = starts + segX2,
                    ranges = deltas + segX2;
  for (unsigned i = 0; i < segX2; i += 2) {
    if (cp > be16(cmap, ends + i)) continue;
    if (cp < be16(cmap, starts + i)) return 0;
    EXPECT_EQ(be16(cmap, ranges + i), 0);
    return static_cast<std::uint16_t>(cp + be16(cmap, deltas + i));
  }
  return 0;
}

FontGlyph simple(const std::string& name, std::vector<unsigned> cps) {
  FontGlyph g;
  g.name = name;
  g.cps = std::move(cps);
  g.advance = 1000;
  g.contours = {{{0, 0}, {0, 700}, {500, 700}, {500, 0}}};
  return g;
}

TEST(Cmap, MapsRunsGapsAndStraysToTheirGlyphs) {
  std::vector<FontGlyph> glyphs{simple(".notdef", {})};
  // A run of consecutive code points, a gap, a run in reverse glyph order, and a lone ASCII char.
  for (unsigned cp : {0xE400u, 0xE401u, 0xE402u, 0xE600u, 0xE5FFu, 0x41u})
    glyphs.push_back(simple("g" + std::to_string(cp), {cp}));
  const Bytes cmap = cmapTable(glyphs);
  EXPECT_EQ(lookup(cmap, 0xE400), 1);
  EXPECT_EQ(lookup(cmap, 0xE402), 3);
  EXPECT_EQ(lookup(cmap, 0xE600), 4);
  EXPECT_EQ(lookup(cmap, 0xE5FF), 5);
  EXPECT_EQ(lookup(cmap, 0x41), 6);
  EXPECT_EQ(lookup(cmap, 0xE403), 0);
  EXPECT_EQ(lookup(cmap, 0x42), 0);
  EXPECT_EQ(lookup(cmap, 0xFFFF), 0);
}

const FontInfo kInfo{.metrics = Design{}.metrics};

TEST(Assemble, WholeFileSumsToTheMagicNumberAndTablesAreAligned) {
  std::vector<FontGlyph> glyphs{simple(".notdef", {}), simple("a", {0x61})};
  auto font = buildFont(glyphs, kInfo);
  ASSERT_TRUE(font.ok()) << font.error();
  EXPECT_EQ(tableChecksum(*font), 0xB1B0AFBAu);
  const unsigned n = be16(*font, 4);
  EXPECT_EQ(n, 10u);
  for (unsigned i = 0; i < n; ++i) {
    const std::size_t rec = 12 + 16 * i;
    const std::uint32_t off =
        static_cast<std::uint32_t>(be16(*font, rec + 8)) << 16 | be16(*font, rec + 10);
    EXPECT_EQ(off % 4, 0u);
  }
}

// Readers take the em and the line from head, hhea and OS/2: each must carry the metrics it was
// given (odd values here, so that nothing typed into the writer can pass for them).
TEST(BuildFont, WritesTheGivenMetricsWhereReadersLook) {
  const FontInfo info{.metrics = {1000, 811, -217, 93}};
  auto font = buildFont({simple(".notdef", {}), simple("a", {0x61})}, info);
  ASSERT_TRUE(font.ok()) << font.error();
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Memory_Face(lib, font->data(), static_cast<FT_Long>(font->size()), 0, &face), 0);
  EXPECT_EQ(face->units_per_EM, 1000);
  EXPECT_EQ(face->ascender, 811);
  EXPECT_EQ(face->descender, -217);
  EXPECT_EQ(face->height, 811 + 217 + 93);
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  ASSERT_NE(hhea, nullptr);
  ASSERT_NE(os2, nullptr);
  EXPECT_EQ(std::make_tuple(hhea->Ascender, hhea->Descender, hhea->Line_Gap),
            std::make_tuple(811, -217, 93));
  EXPECT_EQ(std::make_tuple(os2->sTypoAscender, os2->sTypoDescender, os2->sTypoLineGap),
            std::make_tuple(811, -217, 93));
  EXPECT_NE(os2->fsSelection & 0x80, 0);  // the typo metrics are the ones to use
  // The glyph reaches 700 units, below the ascender: the Windows clip box is the line itself.
  EXPECT_EQ(std::make_tuple(os2->usWinAscent, os2->usWinDescent), std::make_tuple(811, 217));
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

TEST(BuildFont, RejectsBrokenGlyphListsAndMetrics) {
  struct Case {
    const char* what;
    std::vector<FontGlyph> glyphs;
    FontInfo info = kInfo;
  };
  FontGlyph composite = simple("c", {0x63});
  composite.contours.clear();
  composite.components = {{7, 0, 0}};
  const std::vector<Case> cases = {
      {"no .notdef first", {simple("a", {0x61})}},
      {"name twice", {simple(".notdef", {}), simple("a", {0x61}), simple("a", {0x62})}},
      {"code point twice", {simple(".notdef", {}), simple("a", {0x61}), simple("b", {0x61})}},
      {"code point beyond the BMP", {simple(".notdef", {}), simple("a", {0x1F600})}},
      {"component out of range", {simple(".notdef", {}), composite}},
      {"no em", {simple(".notdef", {})}, FontInfo{}},
      {"em too large", {simple(".notdef", {})}, FontInfo{.metrics = {20000, 1565, -483, 0}}},
  };
  ASSERT_TRUE(buildFont({simple(".notdef", {})}, kInfo).ok());
  for (auto& c : cases) EXPECT_FALSE(buildFont(c.glyphs, c.info).ok()) << c.what;
}

}  // namespace
}  // namespace velmora::font
