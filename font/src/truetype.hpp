// The TrueType writer: each table a small function, assembled into one file.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "metrics.hpp"
#include "outline.hpp"
#include "result.hpp"

namespace velmora::font {

using Bytes = std::vector<std::uint8_t>;

struct Component {
  int glyph = 0;
  std::int16_t dx = 0, dy = 0;
};

struct FontGlyph {
  std::string name;
  std::vector<unsigned> cps;
  std::uint16_t advance = 0;
  std::vector<Contour> contours;      // simple glyph
  std::vector<Component> components;  // composite glyph (when not empty)
};

struct FontInfo {
  std::string family = "MandombeSingle";
  std::string version = "Version 1.000";
  FontMetrics metrics;  // from the design
};

struct Bbox {
  std::int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool empty = true;
};

// Glyph bounding boxes (composites resolved through their components).
std::vector<Bbox> glyphBoxes(const std::vector<FontGlyph>& glyphs);

Bytes headTable(const std::vector<Bbox>& boxes, const FontInfo& info);
Bytes hheaTable(const std::vector<FontGlyph>& glyphs, const std::vector<Bbox>& boxes,
                const FontInfo& info);
Bytes maxpTable(const std::vector<FontGlyph>& glyphs);
Bytes os2Table(const std::vector<FontGlyph>& glyphs, const std::vector<Bbox>& boxes,
               const FontInfo& info);
Bytes hmtxTable(const std::vector<FontGlyph>& glyphs, const std::vector<Bbox>& boxes);
Bytes cmapTable(const std::vector<FontGlyph>& glyphs);
// glyf and loca are written together (loca holds the offsets into glyf, long format).
std::pair<Bytes, Bytes> glyfLocaTables(const std::vector<FontGlyph>& glyphs,
                                       const std::vector<Bbox>& boxes);
Bytes nameTable(const FontInfo& info);
Bytes postTable(const std::vector<FontGlyph>& glyphs, const FontInfo& info);

// Table directory and checksums, with head's checkSumAdjustment filled in.
Bytes assembleFont(const std::map<std::string, Bytes>& tables);

Result<Bytes> buildFont(const std::vector<FontGlyph>& glyphs, const FontInfo& info);

// Big-endian checksum of a table (padded to four bytes).
std::uint32_t tableChecksum(const Bytes& b);

}  // namespace velmora::font
