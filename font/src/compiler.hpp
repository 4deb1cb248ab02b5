// The whole pipeline: rules -> glyph designs -> outlines -> font bytes, plus the skeleton data and
// the specimen sheet that accompany the font.
#pragma once
#include <string>
#include <vector>

#include "design.hpp"
#include "truetype.hpp"

namespace velmora::font {

struct CompiledFont {
  std::vector<GlyphPlan> plans;
  Bytes ttf;
};

Result<CompiledFont> compileFont(const Rules& rules, const Design& design);

// Pen paths of every glyph in font units (composites resolved), as JSON text.
std::string skeletonsJson(const CompiledFont& font, const Design& design);

// A sheet of every glyph with its label and code point, rendered from the font bytes, as PNG.
Result<Bytes> specimenPng(const CompiledFont& font);

// Grey pixels (0 white .. 255 black) to a PNG file's bytes.
Bytes encodePng(const std::vector<std::uint8_t>& grey, int width, int height);

}  // namespace velmora::font
