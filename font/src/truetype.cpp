/*
 * Writes a TrueType file from glyph outlines and composites. buildFont validates the glyphs,
 * computes every glyph's bounding box once, and builds ten tables from those boxes, the glyphs and
 * the font metrics. assembleFont then lays the tables out behind a directory sorted by tag. Every
 * multi-byte value goes through Writer, which emits big-endian integers and pads to four bytes.
 * Glyph 0 must be .notdef, composites may refer only to simple glyphs, and code points must fit
 * the Basic Multilingual Plane, because cmap writes only a format 4 subtable. The head checksum
 * adjustment is patched last, after the whole file has been summed.
 */
#include "truetype.hpp"

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora::font {
namespace {

struct Writer {
  Bytes b;
  void u8(unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
  // High byte first, as every sfnt integer is big-endian.
  void u16(unsigned v) { u8(v >> 8), u8(v); }
  // The cast through int16 turns negatives into two's complement, e.g. -1 is written as 0xFFFF.
  void i16(int v) { u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))); }
  void u32(std::uint32_t v) { u16(v >> 16), u16(v & 0xFFFF); }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v >> 32)), u32(static_cast<std::uint32_t>(v));
  }
  void tag(const char* t) {
    for (int i = 0; i < 4; ++i) u8(static_cast<unsigned char>(t[i]));
  }
  void bytes(const Bytes& x) { b.insert(b.end(), x.begin(), x.end()); }
  // Pads with zero bytes to a multiple of four, so the next glyph or table starts aligned.
  void pad4() {
    while (b.size() % 4) u8(0);
  }
};

// A fixed date (2026-01-01) keeps the file the same from build to build.
constexpr std::uint64_t kLongDateTime = 3849984000ULL;

constexpr std::uint32_t kVersion1 = 0x00010000;  // 16.16 fixed 1.0: most tables' version
constexpr std::uint32_t kPostVersion2 = 0x00020000;
constexpr std::uint32_t kHeadMagic = 0x5F0F3CF5;
constexpr std::uint32_t kChecksumTarget = 0xB1B0AFBA;  // the whole file sums to this

// head flags
constexpr unsigned kHeadBaselineAtZero = 0x0001;
constexpr unsigned kHeadLsbAtZero = 0x0002;
constexpr unsigned kHeadIntegerScaling = 0x0008;
constexpr unsigned kLowestRecPpem = 8;
constexpr int kFontDirectionMixed = 2;  // strongly left to right glyphs and neutrals
constexpr int kIndexToLocLong = 1;

// OS/2 version 4
constexpr unsigned kOs2Version = 4;
constexpr unsigned kWeightRegular = 400;
constexpr unsigned kWidthNormal = 5;
constexpr unsigned kFsTypeInstallable = 0;
constexpr std::uint32_t kUnicodeRangeBasicLatin = 1u << 0;          // ulUnicodeRange1 bit 0
constexpr std::uint32_t kUnicodeRangePrivateUse = 1u << (60 - 32);  // ulUnicodeRange2, bit 60
constexpr const char* kVendorId = "VLMR";
constexpr unsigned kFsSelectionRegular = 0x0040;
constexpr unsigned kFsSelectionUseTypoMetrics = 0x0080;
constexpr std::uint32_t kCodePageLatin1 = 1;
constexpr unsigned kDefaultChar = 0, kBreakChar = 0x20, kMaxContext = 1;

// Typographic sizes and positions as fractions of the em.
struct ScriptBox {
  double xSize, ySize, xOffset, yOffset;
};
constexpr ScriptBox kSubscript{1331.0 / 2048, 1433.0 / 2048, 0, 286.0 / 2048};
constexpr ScriptBox kSuperscript{1331.0 / 2048, 1433.0 / 2048, 0, 983.0 / 2048};
constexpr double kStrikeoutSize = 102.0 / 2048, kStrikeoutPosition = 530.0 / 2048;
constexpr double kXHeight = 820.0 / 2048, kCapHeight = 1150.0 / 2048;
constexpr double kUnderlinePosition = -200.0 / 2048, kUnderlineThickness = 100.0 / 2048;

// glyf: flags of a simple glyph's points
constexpr std::uint8_t kOnCurve = 0x01;
constexpr std::uint8_t kXShort = 0x02;
constexpr std::uint8_t kYShort = 0x04;
constexpr std::uint8_t kRepeat = 0x08;
constexpr std::uint8_t kXSameOrPositive = 0x10;
constexpr std::uint8_t kYSameOrPositive = 0x20;
// glyf: flags of a composite's components
constexpr unsigned kArgsAreWords = 0x0001;
constexpr unsigned kArgsAreXyValues = 0x0002;
constexpr unsigned kMoreComponents = 0x0020;
constexpr unsigned kUseMyMetrics = 0x0200;

// Rounds fraction * unitsPerEm, e.g. kSubscript's 1331/2048 gives 1331 at 2048 units and 650 at
// 1000.
int emUnits(double fraction, const FontMetrics& m) {
  return static_cast<int>(std::lround(fraction * m.unitsPerEm));
}

// The largest r with 2^r <= v, e.g. 10 gives 3; 0 and 1 both give 0.
unsigned floorLog2(unsigned v) {
  unsigned r = 0;
  while ((1u << (r + 1)) <= v) ++r;
  return r;
}

int pointCount(const FontGlyph& g) {
  int n = 0;
  for (auto& c : g.contours) n += static_cast<int>(c.size());
  return n;
}

}  // namespace

// Sums the data as big-endian 32-bit words, zero-filling a short last word; the sum wraps modulo
// 2^32.
std::uint32_t tableChecksum(const Bytes& b) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < b.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < b.size() ? b[i + k] : 0);
    sum += v;
  }
  return sum;
}

// Simple glyphs are boxed first from their points, then composites from their components' boxes
// shifted by the offsets. This works only because components are simple glyphs whose boxes are
// already final. Glyphs with no ink keep an empty box, and coordinates are truncated to 16 bits.
std::vector<Bbox> glyphBoxes(const std::vector<FontGlyph>& glyphs) {
  std::vector<Bbox> boxes(glyphs.size());
  auto addPoint = [](Bbox& b, int x, int y) {
    if (b.empty) {
      b = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x),
           static_cast<std::int16_t>(y), false};
      return;
    }
    b.xMin = static_cast<std::int16_t>(std::min<int>(b.xMin, x)),
    b.yMin = static_cast<std::int16_t>(std::min<int>(b.yMin, y));
    b.xMax = static_cast<std::int16_t>(std::max<int>(b.xMax, x)),
    b.yMax = static_cast<std::int16_t>(std::max<int>(b.yMax, y));
  };
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    for (auto& c : glyphs[i].contours)
      for (auto p : c) addPoint(boxes[i], p.x, p.y);
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    for (auto& comp : glyphs[i].components) {
      const Bbox& cb = boxes[comp.glyph];
      if (cb.empty) continue;
      addPoint(boxes[i], cb.xMin + comp.dx, cb.yMin + comp.dy);
      addPoint(boxes[i], cb.xMax + comp.dx, cb.yMax + comp.dy);
    }
  return boxes;
}

Bytes headTable(const std::vector<Bbox>& boxes, const FontInfo& info) {
  Bbox all;
  for (auto& b : boxes) {
    if (b.empty) continue;
    // On the first non-empty box, all becomes that box, so the min and max that follow leave it
    // unchanged.
    if (all.empty) all = b;
    all.xMin = std::min(all.xMin, b.xMin), all.yMin = std::min(all.yMin, b.yMin);
    all.xMax = std::max(all.xMax, b.xMax), all.yMax = std::max(all.yMax, b.yMax);
  }
  Writer w;
  w.u32(kVersion1);
  w.u32(kVersion1);  // font revision 1.0
  w.u32(0);          // checkSumAdjustment, filled in by assembleFont
  w.u32(kHeadMagic);
  w.u16(kHeadBaselineAtZero | kHeadLsbAtZero | kHeadIntegerScaling);
  w.u16(info.metrics.unitsPerEm);
  w.u64(kLongDateTime);
  w.u64(kLongDateTime);
  w.i16(all.xMin), w.i16(all.yMin), w.i16(all.xMax), w.i16(all.yMax);
  w.u16(0);  // macStyle
  w.u16(kLowestRecPpem);
  w.i16(kFontDirectionMixed);
  w.i16(kIndexToLocLong);
  w.i16(0);  // glyphDataFormat
  return w.b;
}

// advMax covers every glyph; the side-bearing minima and the extent use only glyphs with ink,
// where the right side bearing is advance - xMax.
Bytes hheaTable(const std::vector<FontGlyph>& glyphs, const std::vector<Bbox>& boxes,
                const FontInfo& info) {
  int advMax = 0, minLsb = 0x7FFF, minRsb = 0x7FFF, maxExtent = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    advMax = std::max<int>(advMax, glyphs[i].advance);
    if (boxes[i].empty) continue;
    minLsb = std::min<int>(minLsb, boxes[i].xMin);
    minRsb = std::min<int>(minRsb, glyphs[i].advance - boxes[i].xMax);
    maxExtent = std::max<int>(maxExtent, boxes[i].xMax);
  }
  const FontMetrics& m = info.metrics;
  Writer w;
  w.u32(kVersion1);
  w.i16(m.ascender), w.i16(m.descender), w.i16(m.lineGap);
  w.u16(advMax);
  w.i16(minLsb), w.i16(minRsb), w.i16(maxExtent);
  w.i16(1), w.i16(0), w.i16(0);  // caret slope rise, run, offset
  for (int i = 0; i < 4; ++i) w.i16(0);
  w.i16(0);  // metricDataFormat
  // numberOfHMetrics equals the glyph count, so hmtx holds a full advance and side-bearing pair
  // for every glyph.
  w.u16(static_cast<unsigned>(glyphs.size()));
  return w.b;
}

// Simple and composite maxima are kept apart; a composite's point and contour totals are its
// components' sums, which stay one level deep because components are simple.
Bytes maxpTable(const std::vector<FontGlyph>& glyphs) {
  int maxPts = 0, maxCont = 0, maxCompPts = 0, maxCompCont = 0, maxComps = 0;
  for (auto& g : glyphs) {
    if (g.components.empty()) {
      maxPts = std::max(maxPts, pointCount(g));
      maxCont = std::max(maxCont, static_cast<int>(g.contours.size()));
    } else {
      int pts = 0, cont = 0;
      for (auto& c : g.components)
        pts += pointCount(glyphs[c.glyph]),
            cont += static_cast<int>(glyphs[c.glyph].contours.size());
      maxCompPts = std::max(maxCompPts, pts), maxCompCont = std::max(maxCompCont, cont);
      maxComps = std::max(maxComps, static_cast<int>(g.components.size()));
    }
  }
  Writer w;
  w.u32(kVersion1);
  w.u16(static_cast<unsigned>(glyphs.size()));
  w.u16(maxPts), w.u16(maxCont), w.u16(maxCompPts), w.u16(maxCompCont);
  w.u16(2);                              // maxZones
  for (int i = 0; i < 6; ++i) w.u16(0);  // twilight points .. size of instructions
  w.u16(maxComps);
  // The depth is 1 whenever any composite exists, since components never nest.
  w.u16(maxComps ? 1 : 0);  // maxComponentDepth
  return w.b;
}

// The average advance skips zero-width glyphs. The first and last code points span every mapped
// glyph, with last capped at 0xFFFF. The win ascent and descent grow from the typo metrics to
// cover any ink that reaches beyond them.
Bytes os2Table(const std::vector<FontGlyph>& glyphs, const std::vector<Bbox>& boxes,
               const FontInfo& info) {
  long sum = 0, count = 0;
  unsigned first = 0xFFFF, last = 0;
  const FontMetrics& m = info.metrics;
  int yMax = m.ascender, yMin = m.descender;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    if (glyphs[i].advance) sum += glyphs[i].advance, ++count;
    for (unsigned cp : glyphs[i].cps)
      first = std::min(first, cp), last = std::max(last, std::min(cp, 0xFFFFu));
    if (!boxes[i].empty)
      yMax = std::max<int>(yMax, boxes[i].yMax), yMin = std::min<int>(yMin, boxes[i].yMin);
  }
  Writer w;
  auto scriptBox = [&](const ScriptBox& b) {
    w.i16(emUnits(b.xSize, m)), w.i16(emUnits(b.ySize, m));
    w.i16(emUnits(b.xOffset, m)), w.i16(emUnits(b.yOffset, m));
  };
  w.u16(kOs2Version);
  w.i16(count ? static_cast<int>(sum / count) : 0);  // xAvgCharWidth
  w.u16(kWeightRegular), w.u16(kWidthNormal), w.u16(kFsTypeInstallable);
  scriptBox(kSubscript);
  scriptBox(kSuperscript);
  w.i16(emUnits(kStrikeoutSize, m)), w.i16(emUnits(kStrikeoutPosition, m));
  w.i16(0);                              // family class
  for (int i = 0; i < 10; ++i) w.u8(0);  // PANOSE
  w.u32(kUnicodeRangeBasicLatin), w.u32(kUnicodeRangePrivateUse), w.u32(0), w.u32(0);
  w.tag(kVendorId);
  w.u16(kFsSelectionRegular | kFsSelectionUseTypoMetrics);
  w.u16(first), w.u16(last);
  w.i16(m.ascender), w.i16(m.descender), w.i16(m.lineGap);                  // typo metrics
  // usWinDescent is stored positive, so the negative yMin is negated.
  w.u16(static_cast<unsigned>(yMax)), w.u16(static_cast<unsigned>(-yMin));  // win ascent, descent
  w.u32(kCodePageLatin1), w.u32(0);
  w.i16(emUnits(kXHeight, m)), w.i16(emUnits(kCapHeight, m));
  w.u16(kDefaultChar), w.u16(kBreakChar), w.u16(kMaxContext);
  return w.b;
}

// The left side bearing equals xMin because points are stored in their own coordinates, with no
// shift to x = 0.
Bytes hmtxTable(const std::vector<FontGlyph>& glyphs, const std::vector<Bbox>& boxes) {
  Writer w;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    w.u16(glyphs[i].advance);
    w.i16(boxes[i].empty ? 0 : boxes[i].xMin);
  }
  return w.b;
}

// The std::map sorts code points, which the segments below need; buildFont has already rejected
// code points mapped twice.
Bytes cmapTable(const std::vector<FontGlyph>& glyphs) {
  std::map<unsigned, unsigned> map;
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    for (unsigned cp : glyphs[i].cps) map[cp] = static_cast<unsigned>(i);
  // Segments of consecutive code points whose glyph ids are consecutive too (one idDelta each).
  struct Seg {
    unsigned start, end;
    int delta;
  };
  std::vector<Seg> segs;
  for (auto [cp, gid] : map) {
    if (cp > 0xFFFF) continue;
    const int delta = static_cast<int>(gid) - static_cast<int>(cp);
    // A segment grows only while code points and glyph ids both rise by one; e.g. three
    // consecutive code points on glyphs 5..7 share one segment whose delta is the glyph id minus
    // the code point.
    if (!segs.empty() && segs.back().end + 1 == cp && segs.back().delta == delta)
      segs.back().end = cp;
    else
      segs.push_back({cp, cp, delta});
  }
  // Format 4 requires a final segment ending at 0xFFFF; delta 1 wraps 0xFFFF to glyph 0.
  segs.push_back({0xFFFF, 0xFFFF, 1});
  const unsigned n = static_cast<unsigned>(segs.size());
  // searchRange is twice the largest power of two not above n; with n = 5 it is 8, entrySelector
  // is 2 and rangeShift is 10 - 8 = 2.
  const unsigned searchRange = 2u << floorLog2(n);
  Writer sub;
  sub.u16(4);
  // The length is a 14-byte header, a 2-byte reserved pad and four arrays of 2n bytes each.
  sub.u16(16 + 8 * n);
  sub.u16(0);
  sub.u16(2 * n), sub.u16(searchRange), sub.u16(floorLog2(n)), sub.u16(2 * n - searchRange);
  for (auto& s : segs) sub.u16(s.end);
  sub.u16(0);
  for (auto& s : segs) sub.u16(s.start);
  for (auto& s : segs) sub.u16(static_cast<std::uint16_t>(s.delta & 0xFFFF));
  // With every idRangeOffset zero, each code point maps through its segment's delta alone.
  for (std::size_t i = 0; i < segs.size(); ++i) sub.u16(0);
  Writer w;
  // Both encoding records point at one subtable, which starts after the 4-byte header and two
  // 8-byte records, at offset 20.
  w.u16(0), w.u16(2);
  w.u16(0), w.u16(3), w.u32(12 + 8);  // Unicode BMP
  w.u16(3), w.u16(1), w.u32(12 + 8);  // Windows Unicode BMP, same subtable
  w.bytes(sub.b);
  return w.b;
}

// loca holds long offsets, one per glyph plus an end entry. A glyph with neither components nor
// contours writes no bytes, so its entry equals the next one, which marks it empty.
std::pair<Bytes, Bytes> glyfLocaTables(const std::vector<FontGlyph>& glyphs,
                                       const std::vector<Bbox>& boxes) {
  Writer glyf, loca;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    loca.u32(static_cast<std::uint32_t>(glyf.b.size()));
    const FontGlyph& g = glyphs[i];
    const Bbox& bb = boxes[i];
    if (!g.components.empty()) {
      // A contour count of -1 marks a composite.
      glyf.i16(-1);
      glyf.i16(bb.xMin), glyf.i16(bb.yMin), glyf.i16(bb.xMax), glyf.i16(bb.yMax);
      for (std::size_t c = 0; c < g.components.size(); ++c) {
        const auto& comp = g.components[c];
        unsigned flags = kArgsAreWords | kArgsAreXyValues;
        if (c + 1 < g.components.size()) flags |= kMoreComponents;
        // The first component lends the composite its advance and side bearing.
        if (c == 0) flags |= kUseMyMetrics;
        glyf.u16(flags), glyf.u16(static_cast<unsigned>(comp.glyph));
        glyf.i16(comp.dx), glyf.i16(comp.dy);
      }
    } else if (!g.contours.empty()) {
      glyf.i16(static_cast<int>(g.contours.size()));
      glyf.i16(bb.xMin), glyf.i16(bb.yMin), glyf.i16(bb.xMax), glyf.i16(bb.yMax);
      int end = -1;
      // Each entry is the index of a contour's last point, e.g. contours of 4 and 6 points give 3
      // and 9.
      for (auto& c : g.contours) glyf.u16(static_cast<unsigned>(end += static_cast<int>(c.size())));
      glyf.u16(0);  // no instructions
      std::vector<IPt> pts;
      for (auto& c : g.contours) pts.insert(pts.end(), c.begin(), c.end());
      std::vector<std::uint8_t> flags;
      Writer xs, ys;
      // Coordinates are stored as deltas from the previous point, running across contour
      // boundaries and starting from 0,0.
      int px = 0, py = 0;
      for (auto p : pts) {
        std::uint8_t f = kOnCurve;
        const int dx = p.x - px, dy = p.y - py;
        // A zero delta sets only the "same" bit and stores no byte; a delta under 256 in size is
        // one unsigned byte, with its sign in the positive bit; anything larger is a signed 16-bit
        // value.
        if (dx == 0)
          f |= kXSameOrPositive;
        else if (dx > -256 && dx < 256) {
          f |= kXShort;
          if (dx > 0) f |= kXSameOrPositive;
          xs.u8(static_cast<unsigned>(std::abs(dx)));
        } else
          xs.i16(dx);
        if (dy == 0)
          f |= kYSameOrPositive;
        else if (dy > -256 && dy < 256) {
          f |= kYShort;
          if (dy > 0) f |= kYSameOrPositive;
          ys.u8(static_cast<unsigned>(std::abs(dy)));
        } else
          ys.i16(dy);
        flags.push_back(f);
        px = p.x, py = p.y;
      }
      // Runs of equal flags are written once with a repeat count.
      for (std::size_t k = 0; k < flags.size();) {
        std::size_t run = 1;
        while (k + run < flags.size() && flags[k + run] == flags[k] && run < 256) ++run;
        if (run > 1)
          glyf.u8(flags[k] | kRepeat), glyf.u8(static_cast<unsigned>(run - 1));
        else
          glyf.u8(flags[k]);
        k += run;
      }
      glyf.bytes(xs.b), glyf.bytes(ys.b);
    }
    // Every glyph is padded, so all loca offsets are multiples of four.
    glyf.pad4();
  }
  loca.u32(static_cast<std::uint32_t>(glyf.b.size()));
  return {glyf.b, loca.b};
}

// Each record is Windows platform, Unicode BMP, US English; each string byte is widened to one
// UTF-16BE code unit, and string storage starts after the 6-byte header and the 12-byte records.
Bytes nameTable(const FontInfo& info) {
  const std::vector<std::pair<int, std::string>> records = {
      {1, info.family}, {2, "Regular"},    {3, "Velmora: " + info.family},
      {4, info.family}, {5, info.version}, {6, info.family}};
  Writer strings, w;
  w.u16(0), w.u16(static_cast<unsigned>(records.size())),
      w.u16(6 + 12 * static_cast<unsigned>(records.size()));
  for (auto& [id, text] : records) {
    const std::size_t off = strings.b.size();
    for (unsigned char c : text) strings.u16(c);
    w.u16(3), w.u16(1), w.u16(0x409), w.u16(static_cast<unsigned>(id));
    w.u16(static_cast<unsigned>(text.size() * 2)), w.u16(static_cast<unsigned>(off));
  }
  w.bytes(strings.b);
  return w.b;
}

// Version 2 names: .notdef takes standard index 0, and every other glyph takes the next custom
// index from 258, stored as a length-prefixed string in glyph order; buildFont's 63-byte limit
// keeps each length within one byte.
Bytes postTable(const std::vector<FontGlyph>& glyphs, const FontInfo& info) {
  Writer w;
  w.u32(kPostVersion2);
  w.u32(0);  // italic angle
  w.i16(emUnits(kUnderlinePosition, info.metrics)),
      w.i16(emUnits(kUnderlineThickness, info.metrics));
  w.u32(0);  // proportional
  w.u32(0), w.u32(0), w.u32(0), w.u32(0);
  w.u16(static_cast<unsigned>(glyphs.size()));
  // .notdef is standard name 0; every other name is stored in the table (indices from 258).
  Writer names;
  unsigned next = 258;
  for (auto& g : glyphs) {
    if (g.name == ".notdef") {
      w.u16(0);
      continue;
    }
    w.u16(next++);
    names.u8(static_cast<unsigned>(g.name.size()));
    for (unsigned char c : g.name) names.u8(c);
  }
  w.bytes(names.b);
  return w.b;
}

Bytes assembleFont(const std::map<std::string, Bytes>& tables) {
  const unsigned n = static_cast<unsigned>(tables.size());
  // With 10 tables, searchRange is 16 * 8 = 128, entrySelector 3 and rangeShift 160 - 128 = 32.
  const unsigned searchRange = 16u << floorLog2(n);
  Writer w;
  w.u32(kVersion1);  // sfnt version: TrueType outlines
  w.u16(n), w.u16(searchRange), w.u16(floorLog2(n)), w.u16(n * 16 - searchRange);
  // Table data starts after the 12-byte header and one 16-byte record per table; each table's
  // length is rounded up to four bytes to find the next offset.
  std::uint32_t offset = 12 + 16 * n;
  std::size_t headOffset = 0;
  for (auto& [tag, data] : tables) {  // std::map keeps tags sorted, as the directory needs
    w.tag(tag.c_str());
    // head's checksum here is taken while checkSumAdjustment is still zero.
    w.u32(tableChecksum(data));
    w.u32(offset);
    w.u32(static_cast<std::uint32_t>(data.size()));
    if (tag == "head") headOffset = offset;
    offset += static_cast<std::uint32_t>((data.size() + 3) & ~std::size_t{3});
  }
  for (auto& [tag, data] : tables) {
    w.bytes(data);
    w.pad4();
  }
  // The whole file is summed with checkSumAdjustment still zero, and the target minus that sum is
  // written big-endian at byte 8 of head.
  const std::uint32_t adjust = kChecksumTarget - tableChecksum(w.b);
  for (int k = 0; k < 4; ++k)
    w.b[headOffset + 8 + k] = static_cast<std::uint8_t>(adjust >> (24 - 8 * k));
  return w.b;
}

Result<Bytes> buildFont(const std::vector<FontGlyph>& glyphs, const FontInfo& info) {
  // Glyph 0 must be .notdef, and the em size is checked before any table is built.
  if (glyphs.empty() || glyphs[0].name != ".notdef") return Error{"glyph 0 must be .notdef"};
  if (info.metrics.unitsPerEm < 16 || info.metrics.unitsPerEm > 16384)
    return Error{"units per em must be 16 to 16384"};
  std::set<std::string> names;
  std::set<unsigned> cps;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    auto& g = glyphs[i];
    // Names are limited to 63 bytes, so each fits post's one-byte length.
    if (g.name.empty() || g.name.size() > 63)
      return Error{"bad glyph name at " + std::to_string(i)};
    if (!names.insert(g.name).second) return Error{"glyph name used twice: " + g.name};
    for (unsigned cp : g.cps)
      if (cp > 0xFFFF || !cps.insert(cp).second)
        return Error{"code point unusable or mapped twice in " + g.name};
    // A component must name a glyph other than 0 that exists and is itself simple, which
    // glyphBoxes and maxpTable rely on.
    for (auto& c : g.components)
      if (c.glyph <= 0 || c.glyph >= static_cast<int>(glyphs.size()) ||
          !glyphs[c.glyph].components.empty())
        return Error{"composite " + g.name + " must refer to simple glyphs"};
  }
  const auto boxes = glyphBoxes(glyphs);
  auto [glyf, loca] = glyfLocaTables(glyphs, boxes);
  std::map<std::string, Bytes> tables{{"OS/2", os2Table(glyphs, boxes, info)},
                                      {"cmap", cmapTable(glyphs)},
                                      {"glyf", std::move(glyf)},
                                      {"head", headTable(boxes, info)},
                                      {"hhea", hheaTable(glyphs, boxes, info)},
                                      {"hmtx", hmtxTable(glyphs, boxes)},
                                      {"loca", std::move(loca)},
                                      {"maxp", maxpTable(glyphs)},
                                      {"name", nameTable(info)},
                                      {"post", postTable(glyphs, info)}};
  return assembleFont(tables);
}

}  // namespace velmora::font
