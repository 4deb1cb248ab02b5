// Construction rules: every glyph as stroke skeletons (pen paths) in font units.
#pragma once
#include <string>
#include <vector>

#include "metrics.hpp"
#include "result.hpp"
#include "rules.hpp"

namespace velmora::font {

struct Pt {
  double x = 0, y = 0;
};

// One pen path. A path of one point is a dot.
struct PenPath {
  std::vector<Pt> pts;
  double weight = 0;   // stroke width in font units
  bool round = false;  // a dot drawn as a disc (otherwise dots are squares)
};

struct Skeleton {
  std::vector<PenPath> paths;
};

// Tunable proportions (in units of the consonant's cell width unless noted).
struct Design {
  // Em 2048 units; the ink of each glyph is centred on the em-box middle, y = 541.
  FontMetrics metrics{2048, 1565, -483, 407};
  double weight = 165;      // stroke width, font units
  double longSide = 1640;   // skeleton's longer side, font units
  double sideBearing = 30;  // font units either side of the ink
  double minSyllableAdvance = 1305;
  double maxTemplateAdvance = 1775;   // wider glyphs are drawn smaller by the recogniser
  double consonantWidth = 1.0;        // the base shape's width; each half of it is 1 tall
  double vowelW = 0.6, vowelH = 1.3;  // vowel element box
  double connector = 0.35;            // gap between consonant and vowel element
  double nasalWidth = 0.38;           // the reversed S: width, and its gap to the consonant
  double nasalGap = 0.14;
  double signWeight = 0.65;  // the reversed S and the l and r signs, relative to the stroke weight
  double clusterConnector = 0.75;
  double komaScale = 0.45, komaWeight = 0.6;  // second vowel: size and relative weight
  double komaGap = 150;                       // second vowel: paper around it, font units
  double markRadius = 120;                    // the nasal mark is a round dot, font units
  double markGap = 110;                       // clearance between mark and glyph ink, font units
  double digitHeight = 1150;                  // digits and punctuation, font units
};

enum class GlyphKind { Notdef, Space, Syllable, Coda, Mark, Numeral, Component };

struct GlyphPlan {
  std::string name;
  std::vector<unsigned> cps;  // code points mapped to this glyph (may be empty)
  GlyphKind kind = GlyphKind::Syllable;
  Skeleton skeleton;  // empty for composites and space
  double advance = 0;
  std::string label;  // spelling or character shown in the specimen
  // Coda glyphs: the plain glyph's index and the mark's offset.
  int baseGlyph = -1;
  int markGlyph = -1;
  double markDx = 0, markDy = 0;
};

// Every glyph of the font, in glyph order (.notdef first).
Result<std::vector<GlyphPlan>> designGlyphs(const Rules& rules, const Design& design);

// The mark's own skeleton (centred on its anchor).
Skeleton markSkeleton(const Design& design);

}  // namespace velmora::font
