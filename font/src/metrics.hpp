// The font's em and vertical metrics. The values themselves are chosen in the design
// (Design::metrics); the TrueType writer, the specimen and the skeleton data take them from there.
#pragma once
#include <cstdint>

namespace velmora::font {

struct FontMetrics {
  std::uint16_t unitsPerEm = 0;
  std::int16_t ascender = 0;   // above the baseline, font units
  std::int16_t descender = 0;  // below the baseline (negative), font units
  std::int16_t lineGap = 0;

  // The middle of the em box between descender and ascender, where glyph ink is centred.
  double middleY() const { return (ascender + descender) / 2.0; }
};

}  // namespace velmora::font
