// Checks of the compiled font as a whole: the tables derived from the rules, every glyph loads and
// draws, the syllables differ from each other, the nasal mark stays clear of the ink, and the build
// gives the same bytes every time.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <ft2build.h>
#include <nlohmann/json.hpp>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "compiler.hpp"

namespace velmora::font {
namespace {

// Loads the rules file on the first call and keeps it for every later test. A load failure throws,
// so each test that reads rules() fails rather than working on an empty rule set.
const Rules& rules() {
  static const Rules r = [] {
    auto loaded = loadRulesFile(VELMORA_SCRIPT_RULES);
    if (!loaded) throw std::runtime_error(loaded.error());
    return *loaded;
  }();
  return r;
}

// Compiles the font once with a default Design and caches the result. The determinism test
// compares a fresh compile against this cached copy, so it relies on compileFont giving the same
// bytes on every run.
const CompiledFont& compiled() {
  static const CompiledFont f = [] {
    auto c = compileFont(rules(), Design{});
    if (!c) throw std::runtime_error(c.error());
    return *c;
  }();
  return f;
}

// Searches the syllables in order by spelling and returns nullptr when none matches. Callers
// assert against null before they dereference the result.
const Syllable* find(const std::string& spelling) {
  for (auto& s : rules().syllables)
    if (s.spelling == spelling) return &s;
  return nullptr;
}

TEST(Rules, DerivesTheCodeTablesFromTheRuleData) {
  EXPECT_EQ(rules().syllables.size(), 457u);
  EXPECT_EQ(rules().syllables.front().cp, 0xE400u);
  EXPECT_EQ(rules().syllables.back().cp, 0xE5C8u);
  std::size_t codas = 0;
  // has_value() counts as 0 or 1, so the sum is the number of syllables that have a coda.
  for (auto& s : rules().syllables) codas += s.coda.has_value();
  EXPECT_EQ(codas, 435u);
  struct Case {
    const char* spelling;
    unsigned cp;
    unsigned coda;
  };
  // Each case checks the code point, and checks the coda only when c.coda is nonzero. The "a" case
  // gives zero, so its lack of a coda is tested on its own below.
  for (auto c : {Case{"a", 0xE400, 0}, Case{"s", 0xE40F, 0}, Case{"ba", 0xE416, 0xE600},
                 Case{"ka", 0xE49C, 0xE686}, Case{"nka", 0xE502, 0}, Case{"sha", 0xE555, 0xE73F},
                 Case{"nshua", 0xE50F, 0}, Case{"zuu", 0xE5C8, 0xE7B2}}) {
    const Syllable* s = find(c.spelling);
    ASSERT_NE(s, nullptr) << c.spelling;
    EXPECT_EQ(s->cp, c.cp) << c.spelling;
    if (c.coda) EXPECT_EQ(s->coda.value_or(0), c.coda) << c.spelling;
  }
  EXPECT_FALSE(find("a")->coda.has_value());
}

TEST(Rules, ReadsEachSpellingAsItsParts) {
  using K = Parts::Kind;
  struct Case {
    const char* spelling;
    K kind;
    const char* group;
    int tempo;
    bool nasal;
    char liquid;
    const char* vowels;
  };
  const std::vector<Case> cases = {
      {"e", K::VowelAlone, "", -1, false, 0, "e"},
      {"d", K::Consonant, "Nkenge", 0, false, 0, ""},
      {"dja", K::Consonant, "Nkenge", 4, false, 0, "a"},
      {"nshua", K::Consonant, "Nkandu", 4, true, 0, "ua"},
      {"ntsho", K::Consonant, "Konzo", 4, true, 0, "o"},
      {"ji", K::Consonant, "Nsona", 4, false, 0, "i"},
      {"mbe", K::Consonant, "Nkandu", 0, true, 0, "e"},
      {"kru", K::Cluster, "Nkandu", 1, false, 'r', "u"},
      {"zra", K::Cluster, "Konzo", 3, false, 'r', "a"},
      {"ho", K::H, "", -1, false, 0, "o"},
  };
  for (auto& c : cases) {
    const Syllable* s = find(c.spelling);
    ASSERT_NE(s, nullptr) << c.spelling;
    EXPECT_EQ(s->parts.kind, c.kind) << c.spelling;
    // A negative group index means the spelling has no consonant group. It is compared as an empty
    // string, which is why "e" and "ho" expect "".
    EXPECT_EQ(s->parts.group < 0 ? std::string() : rules().groups[s->parts.group].name, c.group)
        << c.spelling;
    EXPECT_EQ(s->parts.tempo, c.tempo) << c.spelling;
    EXPECT_EQ(s->parts.nasal, c.nasal) << c.spelling;
    EXPECT_EQ(s->parts.liquid, c.liquid) << c.spelling;
    EXPECT_EQ(s->parts.vowels, c.vowels) << c.spelling;
  }
}

TEST(Rules, ReportsBrokenRuleDataAsErrors) {
  EXPECT_FALSE(loadRules("not json").ok());
  EXPECT_FALSE(loadRules("{}").ok());
  std::ifstream in(VELMORA_SCRIPT_RULES);
  std::stringstream ss;
  ss << in.rdbuf();
  // The real rules file is parsed as JSON and only one onset is added to it. The rest stays valid,
  // so the failure can come only from "qx", and the error text must name it.
  auto data = nlohmann::json::parse(ss.str());
  // An onset that no consonant shape explains must stop the build rather than draw something.
  data["onsets"].back()["onsets"].push_back("qx");
  auto r = loadRules(data.dump());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("qx"), std::string::npos);
}

struct FtLib {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  // If FreeType fails to start or to open the face, face stays nullptr, and every test checks for
  // that. The face reads straight from the ttf buffer, so those bytes must outlive this object;
  // the static compiled() font does.
  explicit FtLib(const Bytes& ttf) {
    if (FT_Init_FreeType(&lib) == 0)
      FT_New_Memory_Face(lib, ttf.data(), static_cast<FT_Long>(ttf.size()), 0, &face);
  }
  ~FtLib() {
    if (face) FT_Done_Face(face);
    if (lib) FT_Done_FreeType(lib);
  }
  // The destructor frees both handles, so a copy would free them twice.
  FtLib(const FtLib&) = delete;
  FtLib& operator=(const FtLib&) = delete;
};

// The glyph's rendering as a key: position relative to the pen and the grey pixels.
std::string renderKey(FT_Face face, unsigned gid) {
  // An empty key means the glyph failed to load, and the caller asserts against that. Each row
  // appends only width bytes, leaving out any pitch padding, so two bitmaps are compared by their
  // pixels alone.
  if (FT_Load_Glyph(face, gid, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) return "";
  const FT_Bitmap& b = face->glyph->bitmap;
  std::string key = std::to_string(face->glyph->bitmap_left) + "," +
                    std::to_string(face->glyph->bitmap_top) + "," + std::to_string(b.width) + "x" +
                    std::to_string(b.rows) + ":";
  for (unsigned r = 0; r < b.rows; ++r)
    key.append(reinterpret_cast<const char*>(b.buffer + r * b.pitch), b.width);
  return key;
}

TEST(Font, FreeTypeLoadsAndDrawsEveryGlyph) {
  FtLib ft(compiled().ttf);
  ASSERT_NE(ft.face, nullptr);
  // There is one face glyph per plan, so the plan index g is also the glyph id used below.
  EXPECT_EQ(ft.face->num_glyphs, static_cast<FT_Long>(compiled().plans.size()));
  EXPECT_EQ(ft.face->units_per_EM, Design{}.metrics.unitsPerEm);
  FT_Set_Pixel_Sizes(ft.face, 0, 48);
  for (FT_Long g = 0; g < ft.face->num_glyphs; ++g) {
    ASSERT_EQ(FT_Load_Glyph(ft.face, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING), 0)
        << compiled().plans[g].name;
    const auto kind = compiled().plans[g].kind;
    // Space glyphs have no outline, so only the other kinds must have points.
    if (kind != GlyphKind::Space)
      EXPECT_GT(ft.face->glyph->outline.n_points, 0) << compiled().plans[g].name;
  }
}

TEST(Font, PlainSyllablesAllDifferAt48Px) {
  FtLib ft(compiled().ttf);
  ASSERT_NE(ft.face, nullptr);
  FT_Set_Pixel_Sizes(ft.face, 0, 48);
  std::map<std::string, std::string> seen;
  int count = 0;
  for (std::size_t g = 0; g < compiled().plans.size(); ++g) {
    if (compiled().plans[g].kind != GlyphKind::Syllable) continue;
    ++count;
    const std::string key = renderKey(ft.face, static_cast<unsigned>(g));
    ASSERT_FALSE(key.empty());
    // emplace gives fresh == false when another glyph already drew the same key. The failure
    // message then names both glyphs.
    auto [it, fresh] = seen.emplace(key, compiled().plans[g].name);
    EXPECT_TRUE(fresh) << compiled().plans[g].name << " draws like " << it->second;
  }
  EXPECT_EQ(count, 457);
}

TEST(Font, NasalMarkNeverTouchesTheSyllableItJoins) {
  FtLib ft(compiled().ttf);
  ASSERT_NE(ft.face, nullptr);
  // The canvas is three ems square at 64 px per em. The pen origin sits one em in from the left
  // and two ems down, which leaves room for ink on every side.
  constexpr int kPx = 64, kSize = 3 * kPx;
  FT_Set_Pixel_Sizes(ft.face, 0, kPx);
  auto draw = [&](unsigned gid, double dx, double dy, std::vector<int>& canvas) {
    ASSERT_EQ(FT_Load_Glyph(ft.face, gid, FT_LOAD_NO_HINTING), 0);
    // markDx and markDy are in font units. Scaling by kPx / units_per_EM gives pixels, and the
    // factor 64 gives the 26.6 fixed-point value FreeType expects. With 1000 units per em, dx 250
    // becomes 250*64*64/1000 = 1024, that is 16 px.
    FT_Outline_Translate(&ft.face->glyph->outline,
                         std::lround(dx * kPx * 64 / ft.face->units_per_EM),
                         std::lround(dy * kPx * 64 / ft.face->units_per_EM));
    ASSERT_EQ(FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& b = ft.face->glyph->bitmap;
    for (unsigned r = 0; r < b.rows; ++r)
      for (unsigned c = 0; c < b.width; ++c) {
        // bitmap_top counts upward from the baseline, so it is subtracted from the origin row.
        // Pixels that fall outside the canvas are dropped.
        const int x = kPx + ft.face->glyph->bitmap_left + static_cast<int>(c),
                  y = 2 * kPx - ft.face->glyph->bitmap_top + static_cast<int>(r);
        if (x >= 0 && y >= 0 && x < kSize && y < kSize)
          canvas[y * kSize + x] = std::max(canvas[y * kSize + x], int{b.buffer[r * b.pitch + c]});
      }
  };
  int codas = 0;
  for (auto& s : compiled().plans) {
    if (s.kind != GlyphKind::Coda) continue;
    ++codas;
    // Base and mark are drawn on separate canvases, so any pixel with ink on both counts as
    // touching. Even faint grey coverage counts.
    std::vector<int> base(kSize * kSize, 0), mark(kSize * kSize, 0);
    draw(static_cast<unsigned>(s.baseGlyph), 0, 0, base);
    draw(static_cast<unsigned>(s.markGlyph), s.markDx, s.markDy, mark);
    int markInk = 0, touching = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
      markInk += mark[i] > 0;
      touching += base[i] > 0 && mark[i] > 0;
    }
    // Without ink in the mark, a mark drawn off the canvas would pass as never touching.
    EXPECT_GT(markInk, 0) << s.name;
    EXPECT_EQ(touching, 0) << s.name;
  }
  EXPECT_EQ(codas, 435);
}

// Separate pieces of ink in a glyph drawn at px pixels per em, its outline grown by grow pixels in
// all (half each side, as an outline stroke of that width does). A pixel is ink from half coverage.
int inkPieces(FT_Face face, unsigned gid, int px, double grow) {
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
  if (FT_Load_Glyph(face, gid, FT_LOAD_NO_HINTING)) return -1;
  // The strength is in 26.6 units, so 0.5 px becomes 32. The outline widens by that amount in
  // total, half on each side.
  if (grow > 0) FT_Outline_Embolden(&face->glyph->outline, std::lround(grow * 64));
  if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL)) return -1;
  const FT_Bitmap& b = face->glyph->bitmap;
  const int w = static_cast<int>(b.width), h = static_cast<int>(b.rows);
  std::vector<char> ink(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ink[y * w + x] = b.buffer[y * b.pitch + x] >= 128;
  int pieces = 0;
  std::vector<int> stack;
  // This is a flood fill with an explicit stack over the eight neighbours, so pixels that touch
  // only diagonally still join one piece. Each pixel is cleared as it is filled, so it never
  // starts another piece.
  for (int start = 0; start < w * h; ++start) {
    if (!ink[start]) continue;
    ++pieces;
    ink[start] = 0;
    stack.push_back(start);
    while (!stack.empty()) {
      const int i = stack.back(), x = i % w, y = i / w;
      stack.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < w && ny < h && ink[ny * w + nx]) {
            ink[ny * w + nx] = 0;
            stack.push_back(ny * w + nx);
          }
        }
    }
  }
  return pieces;
}

// E-ink mode draws the glyphs with a 0.5 px outline. At 30 px a second vowel, and the nasal mark
// beside it, must still stand apart from the rest of the zita as they do when drawn large.
TEST(Font, SecondVowelStaysApartUnderTheEinkOutlineAt30Px) {
  FtLib ft(compiled().ttf);
  ASSERT_NE(ft.face, nullptr);
  int checked = 0;
  for (std::size_t g = 0; g < compiled().plans.size(); ++g) {
    const GlyphPlan& plan = compiled().plans[g];
    if (plan.kind != GlyphKind::Syllable && plan.kind != GlyphKind::Coda) continue;
    // Plain syllable labels have no '+', so find returns npos and substr keeps the whole label.
    // For coda labels, the part before the first '+' is the spelling.
    const Syllable* syl = find(plan.label.substr(0, plan.label.find('+')));
    ASSERT_NE(syl, nullptr) << plan.label;
    if (syl->parts.vowels.size() < 2) continue;
    ++checked;
    const int large = inkPieces(ft.face, static_cast<unsigned>(g), 400, 0);
    // The 400 px drawing is the reference: at least two pieces for a syllable, and one more for a
    // coda's nasal mark. The outlined drawing at 30 px must give the same count, so no piece may
    // merge or split.
    EXPECT_GE(large, plan.kind == GlyphKind::Coda ? 3 : 2) << plan.label;
    EXPECT_EQ(inkPieces(ft.face, static_cast<unsigned>(g), 30, 0.5), large) << plan.label;
  }
  // Fails if the vowel filter skipped every glyph, which would otherwise pass with nothing
  // checked.
  EXPECT_GT(checked, 0);
}

TEST(Font, BuildIsDeterministicAndMatchesTheBuiltFile) {
  auto again = compileFont(rules(), Design{});
  ASSERT_TRUE(again.ok());
  // A second compile must match the cached one byte for byte. The font file on disk must match
  // too, so a file that differs from a fresh compile fails here, and a missing file reads as empty
  // and fails.
  EXPECT_EQ(again->ttf, compiled().ttf);
  std::ifstream in(std::string(VELMORA_FONT_DIR) + "/MandombeSingle.ttf", std::ios::binary);
  const Bytes built((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(built, compiled().ttf);
}

TEST(Specimen, IsAPngWithOneCellPerGlyph) {
  auto png = specimenPng(compiled());
  ASSERT_TRUE(png.ok()) << png.error();
  // The PNG signature takes the first eight bytes and the IHDR width and height end at byte 24, so
  // anything shorter cannot be checked.
  ASSERT_GT(png->size(), 24u);
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  auto be32 = [&](std::size_t at) {
    return (*png)[at] << 24 | (*png)[at + 1] << 16 | (*png)[at + 2] << 8 | (*png)[at + 3];
  };
  // IHDR keeps the width at byte 16 and the height at byte 20, both big-endian. The height is the
  // row count, rounded up at 20 cells per row, times 116 px: 41 glyphs give (41+19)/20 = 3 rows,
  // 348 px.
  EXPECT_EQ(be32(16), 2000);
  EXPECT_EQ(be32(20), static_cast<int>((compiled().plans.size() + 19) / 20 * 116));
}

}  // namespace
}  // namespace velmora::font
