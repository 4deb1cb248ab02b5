/*
 * Turns the glyph plans from designGlyphs into font glyphs and JSON. compileFont makes a composite
 * for each coda plan (base glyph plus the shifted mark) and an outline from the skeleton for every
 * other plan, then hands the list to buildFont. It keeps the plans next to the bytes, because
 * baseGlyph and markGlyph are indices into that same list. skeletonsJson reads those kept plans
 * and rebuilds each coda's pen paths from its base and mark.
 */
#include "compiler.hpp"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace velmora::font {

Result<CompiledFont> compileFont(const Rules& rules, const Design& design) {
  auto plans = designGlyphs(rules, design);
  if (!plans) return Error{plans.error()};
  std::vector<FontGlyph> glyphs;
  for (auto& s : *plans) {
    FontGlyph g;
    g.name = s.name;
    g.cps = s.cps;
    // The advance is rounded to whole font units, so 731.6 becomes 732.
    g.advance = static_cast<std::uint16_t>(std::lround(s.advance));
    if (s.kind == GlyphKind::Coda) {
      // The base sits at the origin and the mark is moved by its offsets rounded to int16. Both
      // indices count positions in plans, and plans is also the glyph order passed to buildFont.
      g.components = {{s.baseGlyph, 0, 0},
                      {s.markGlyph, static_cast<std::int16_t>(std::lround(s.markDx)),
                       static_cast<std::int16_t>(std::lround(s.markDy))}};
    } else {
      // A component glyph gets no outline. Every other kind, including notdef, space and the mark,
      // gets its outline traced from its pen skeleton.
      g.contours = outlineOf(s.skeleton);
    }
    glyphs.push_back(std::move(g));
  }
  auto ttf = buildFont(glyphs, FontInfo{.metrics = design.metrics});
  if (!ttf) return Error{ttf.error()};
  return CompiledFont{std::move(*plans), std::move(*ttf)};
}

std::string skeletonsJson(const CompiledFont& font, const Design& design) {
  using nlohmann::ordered_json;
  ordered_json root;
  const FontMetrics& m = design.metrics;
  root["unitsPerEm"] = m.unitsPerEm;
  root["ascender"] = m.ascender;
  root["descender"] = m.descender;
  root["lineGap"] = m.lineGap;
  root["middleY"] = m.middleY();
  root["weight"] = design.weight;
  ordered_json list = ordered_json::array();
  for (auto& s : font.plans) {
    if (s.kind == GlyphKind::Notdef || s.kind == GlyphKind::Space) continue;
    ordered_json g;
    g["name"] = s.name;
    // The first code point is written when there is one; a plan with none gets JSON null.
    g["cp"] = s.cps.empty() ? ordered_json() : ordered_json(s.cps[0]);
    g["label"] = s.label;
    g["advance"] = std::lround(s.advance);
    ordered_json paths = ordered_json::array(), weights = ordered_json::array();
    // Each point is offset and then rounded. Each path's weight goes into a parallel array, so
    // paths[i] and weights[i] belong together.
    auto add = [&](const Skeleton& sk, double dx, double dy) {
      for (auto& p : sk.paths) {
        ordered_json pts = ordered_json::array();
        for (auto q : p.pts) pts.push_back({std::lround(q.x + dx), std::lround(q.y + dy)});
        paths.push_back(pts);
        weights.push_back(std::lround(p.weight));
      }
    };
    if (s.kind == GlyphKind::Coda) {
      // A coda plan has an empty skeleton of its own. Its ink is the base's paths plus the mark's
      // paths shifted by the same offsets the composite uses.
      add(font.plans[s.baseGlyph].skeleton, 0, 0);
      add(font.plans[s.markGlyph].skeleton, s.markDx, s.markDy);
    } else {
      add(s.skeleton, 0, 0);
    }
    g["paths"] = paths;
    g["weights"] = weights;
    list.push_back(g);
  }
  root["glyphs"] = list;
  return root.dump() + "\n";
}

}  // namespace velmora::font
