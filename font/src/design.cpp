#include "design.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace velmora::font {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A sketch in design units: the consonant's cell is 1 wide, the consonant 2 tall, drawn in the
// orientation of the "2" with its vowel at the lower right (Nsona); other groups are mirror images
// or half turns of it.
struct Stroke {
  std::vector<Pt> pts;
  double weight = 1;  // relative to the design's stroke weight
};

struct Sketch {
  std::vector<Stroke> strokes;
  Pt tail;  // where the vowel part ends (the nasal mark sits near it)
};

using Poly = std::vector<Pt>;

Poly mapBox(const Poly& p, Pt origin, double sx, double sy) {
  Poly out;
  for (auto q : p) out.push_back({origin.x + q.x * sx, origin.y + q.y * sy});
  return out;
}

// Vowel elements, numbered i=1 u=2 e=3 o=4 a=5, in a unit box whose lower-left corner is where the
// element joins its consonant. i and o carry a foot bar so that they join at that corner too.
struct Element {
  std::vector<Poly> paths;
  Pt tail;
};

Element vowelElement(char v) {
  switch (v) {
    case 'i': return {{{{0, 0}, {1, 0}, {1, 1}}}, {1, 1}};
    case 'u': return {{{{0, 0}, {0, .5}, {1, .5}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}}}, {0, 1}};
    case 'e': return {{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, .5}, {1, .5}}}, {0, 1}};
    case 'o': return {{{{0, 0}, {1, 0}, {1, 1}}, {{0, 1}, {0, .5}, {1, .5}}}, {1, 1}};
    default: return {{{{0, 0}, {1, 0}, {1, .5}, {0, .5}, {0, 1}, {1, 1}}}, {1, 1}};  // 'a'
  }
}

// Squared numerals in a unit box; 1 to 5 are the vowel forms standing alone.
std::vector<Poly> numeral(char d) {
  switch (d) {
    case '0': return {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    case '1': return {{{1, 0}, {1, 1}}};
    case '2': return {{{0, 1}, {1, 1}, {1, .5}, {0, .5}, {0, 0}, {1, 0}}};
    case '3': return {{{0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{0, .5}, {1, .5}}};
    case '4': return {{{0, 1}, {0, .5}, {1, .5}}, {{1, 1}, {1, 0}}};
    case '5': return {{{1, 1}, {0, 1}, {0, .5}, {1, .5}, {1, 0}, {0, 0}}};
    case '6': return {{{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, .5}, {0, .5}}};
    case '7': return {{{0, 1}, {1, 1}, {1, 0}}};
    case '8': return {{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, {{0, .5}, {1, .5}}};
    case '9': return {{{1, .5}, {0, .5}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}};
    case ',': return {{{.5, .12}, {.5, -.22}, {.15, -.22}}, {{.5, .12}}};
    case '!': return {{{.5, .38}, {.5, 1}}, {{.5, .04}}};
    case '?': return {{{0, 1}, {1, 1}, {1, .62}, {.5, .62}, {.5, .36}}, {{.5, .04}}};
    case ';': return {{{.5, .62}}, {{.5, .12}, {.5, -.22}, {.15, -.22}}, {{.5, .12}}};
    case ':': return {{{.5, .62}}, {{.5, .1}}};
    default: return {{{.5, .04}}};  // full stop
  }
}

// The base "2" with its yikamu (tempo 0..3) or the Nzanza cross (tempo 4). The path runs from the
// yikamu end to the vowel end at (1, 0).
std::vector<Stroke> consonant(int tempo, const Design& d) {
  const double startY[] = {1.0, 1.6, 2.0, 2.5, 2.0};
  Poly main;
  main.push_back({0, startY[tempo]});
  if (tempo == 3) main.push_back({0, 2});
  for (Pt p : Poly{{1, 2}, {1, 1}, {0, 1}, {0, 0}, {1, 0}}) main.push_back(p);
  if (tempo == 0 || tempo == 1) main.insert(main.begin() + 1, Pt{0, 2});
  std::vector<Stroke> out{{main, 1}};
  if (tempo == 4) out.push_back({{{.5, .62}, {.5, 1.38}}, 1});
  for (auto& st : out)
    for (auto& p : st.pts) p.x *= d.consonantWidth;
  return out;
}

// The small reversed S of a prenasalised onset, left of the consonant.
Stroke reversedS(const Design& d) {
  Poly p;
  const double rx = d.nasalWidth / 2, cx = -d.nasalGap - rx, ry = .22;
  for (int a = 150; a >= -90; a -= 15)
    p.push_back({cx + rx * std::cos(a * kPi / 180), .76 + ry * std::sin(a * kPi / 180)});
  for (int a = 105; a <= 330; a += 15)
    p.push_back({cx + rx * std::cos(a * kPi / 180), .32 + ry * std::sin(a * kPi / 180)});
  return {p, d.signWeight};
}

// Adds a vowel element with its lower-left corner at origin; flipped turns it upside down.
Pt addElement(Sketch& s, char v, Pt origin, double w, double h, double weight, bool flipped) {
  Element e = vowelElement(v);
  if (flipped) {
    for (auto& path : e.paths)
      for (auto& q : path) q.y = 1 - q.y;
    e.tail.y = 1 - e.tail.y;
    bool joined = false;
    double nearest = 2;
    for (auto& path : e.paths)
      for (auto& q : path) {
        if (q.x == 0 && q.y == 0) joined = true;
        if (q.y == 0) nearest = std::min(nearest, q.x);
      }
    if (!joined) e.paths.push_back({{0, 0}, {nearest, 0}});
  }
  for (auto& path : e.paths) s.strokes.push_back({mapBox(path, origin, w, h), weight});
  return {origin.x + e.tail.x * w, origin.y + e.tail.y * h};
}

// Where a second vowel sits, in sketch units from pen line to pen line: lift above the first
// vowel's element, and inset to the right when it stands at the element's left, the consonant's
// side.
struct KomaPlace {
  double lift = 0, inset = 0;
};

void addVowels(Sketch& s, const std::string& vowels, Pt origin, const Design& d, bool flipped,
               KomaPlace koma = {}) {
  Pt tail = addElement(s, vowels[0], origin, d.vowelW, d.vowelH, 1, flipped);
  if (vowels.size() > 1) {
    const double kw = d.vowelW * d.komaScale, kh = d.vowelH * d.komaScale;
    const double x =
        tail.x > origin.x + d.vowelW / 2 ? origin.x + d.vowelW - kw : origin.x + koma.inset;
    tail =
        addElement(s, vowels[1], {x, origin.y + d.vowelH + koma.lift}, kw, kh, d.komaWeight, false);
  }
  s.tail = tail;
}

enum class Orient { Identity, HalfTurn, MirrorX, MirrorY };

Orient orientationOf(const Group& g) {
  if (g.family == Family::Two) return g.vowelRight ? Orient::Identity : Orient::HalfTurn;
  return g.vowelRight ? Orient::MirrorY : Orient::MirrorX;
}

Pt orient(Pt p, Orient o, double cw) {
  switch (o) {
    case Orient::HalfTurn: return {cw - p.x, 2 - p.y};
    case Orient::MirrorX: return {cw - p.x, p.y};
    case Orient::MirrorY: return {p.x, 2 - p.y};
    default: return p;
  }
}

void orientSketch(Sketch& s, Orient o, const Design& d) {
  for (auto& st : s.strokes)
    for (auto& p : st.pts) p = orient(p, o, d.consonantWidth);
  s.tail = orient(s.tail, o, d.consonantWidth);
}

Sketch syllableSketch(const Parts& parts, const Design& d, KomaPlace koma) {
  Sketch s;
  if (parts.kind == Parts::Kind::VowelAlone) {
    for (auto& p : numeral(static_cast<char>('0' + std::string("iueoa").find(parts.vowels[0]) + 1)))
      s.strokes.push_back({mapBox(p, {0, 0}, d.vowelW, 1), 1});
    s.tail = {d.vowelW, 1};
    return s;
  }
  if (parts.kind == Parts::Kind::H) {
    s.strokes.push_back({{{0, 0}, {0, 1.2}}, 1});
    s.strokes.push_back({{{.36, .6}}, 1});
    addVowels(s, parts.vowels, {.72, 0}, d, false, koma);
    return s;
  }
  s.strokes = consonant(parts.tempo, d);
  const double cw = d.consonantWidth;
  if (parts.nasal) s.strokes.push_back(reversedS(d));
  if (parts.vowels.empty()) {
    s.strokes.push_back({{{cw, -.3}, {cw, .3}}, 1});
    s.tail = {cw, .3};
  } else if (parts.kind == Parts::Kind::Cluster) {
    const double c = d.clusterConnector;
    s.strokes[0].pts.push_back({cw + c, 0});
    if (parts.liquid == 'l')
      s.strokes.push_back({{{cw + .2, .5}, {cw + c - .2, .5}}, d.signWeight});
    else
      s.strokes.push_back(
          {{{cw + .2, .72}, {cw + c - .2, .72}, {cw + .2, .3}, {cw + c - .2, .3}}, d.signWeight});
    addVowels(s, parts.vowels, {cw + c, 0}, d, true, koma);
  } else {
    s.strokes[0].pts.push_back({cw + d.connector, 0});
    addVowels(s, parts.vowels, {cw + d.connector, 0}, d, false, koma);
  }
  return s;
}

struct Box {
  double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
  void add(Pt p) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  double w() const { return x1 - x0; }
  double h() const { return y1 - y0; }
};

Box boxOf(const Sketch& s) {
  Box b;
  for (auto& st : s.strokes)
    for (auto p : st.pts) b.add(p);
  return b;
}

double rounded(double v) { return std::round(v); }

// Places a sketch in font units: scale, centre horizontally in the advance and vertically on y0.
struct Placed {
  Skeleton skel;
  double advance;
  Pt tail;
};

Placed place(const Sketch& s, double scale, double centreY, double advance, Box b,
             const Design& d) {
  Placed out;
  out.advance = advance;
  const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
  auto map = [&](Pt p) {
    return Pt{rounded(advance / 2 + (p.x - cx) * scale), rounded(centreY + (p.y - cy) * scale)};
  };
  for (auto& st : s.strokes) {
    PenPath pp;
    pp.weight = d.weight * st.weight;
    for (auto p : st.pts) pp.pts.push_back(map(p));
    out.skel.paths.push_back(std::move(pp));
  }
  out.tail = map(s.tail);
  return out;
}

// Each syllable on its own: longer side of the skeleton at the design's size (unless that would
// make it too wide for the recogniser's template), centred on the em-box middle.
double syllableScale(const Box& b, const Design& d) {
  const double maxW = d.maxTemplateAdvance - d.weight - 2 * d.sideBearing;
  const double scale = d.longSide / std::max(b.w(), b.h());
  return b.w() * scale > maxW ? maxW / b.w() : scale;
}

Placed placeSyllable(const Sketch& s, const Design& d) {
  const Box b = boxOf(s);
  const double scale = syllableScale(b, d);
  const double adv =
      std::max(d.minSyllableAdvance, rounded(b.w() * scale + d.weight + 2 * d.sideBearing));
  return place(s, scale, d.metrics.middleY(), adv, b, d);
}

// A syllable's sketch, with its second vowel (if any) placed so that komaGap font units of paper
// stay between it and the first vowel below it and the consonant beside it once the glyph is
// scaled. The place changes the glyph's box and so its scale a little; a few rounds settle it.
Sketch syllableDrawing(const Parts& parts, const Design& d) {
  Sketch s = syllableSketch(parts, d, {});
  if (parts.vowels.size() < 2) return s;
  const double inkGap = d.komaGap + d.weight * (1 + d.komaWeight) / 2;
  KomaPlace koma;
  for (int round = 0; round < 20; ++round) {
    const double clear = inkGap / syllableScale(boxOf(s), d);
    if (std::abs(clear - koma.lift) < 1e-6) break;
    koma = {clear, std::max(0.0, clear - d.connector)};
    s = syllableSketch(parts, d, koma);
  }
  return s;
}

double segDist(Pt a, Pt b, Pt p) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool segCross(Pt a, Pt b, Pt c, Pt e) {
  auto cross = [](Pt o, Pt p, Pt q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  const double d1 = cross(a, b, c), d2 = cross(a, b, e), d3 = cross(c, e, a), d4 = cross(c, e, b);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 &&
         d4 != 0;
}

double segSegDist(Pt a, Pt b, Pt c, Pt e) {
  if (segCross(a, b, c, e)) return 0;
  return std::min({segDist(a, b, c), segDist(a, b, e), segDist(c, e, a), segDist(c, e, b)});
}

// Distance from the mark's centre m to a pen path's ink, less the mark's radius.
double clearance(const PenPath& p, Pt m, const Design& d) {
  const Pt a = m, b = m;
  double best = std::numeric_limits<double>::max();
  // Dots are squares 1.4 weights across; treat them as discs that contain the square.
  const double half = p.pts.size() == 1 ? p.weight * 0.99 : p.weight / 2;
  if (p.pts.size() == 1) return segDist(a, b, p.pts[0]) - half - d.markRadius;
  for (std::size_t i = 0; i + 1 < p.pts.size(); ++i)
    best = std::min(best, segSegDist(a, b, p.pts[i], p.pts[i + 1]));
  // Square ends reach half a weight past each end and corners reach half a weight diagonally.
  return best - half * std::sqrt(2.0) - d.markRadius;
}

// The mark's position for one glyph: the free spot nearest the vowel's end, preferably above it.
Result<Pt> markSpot(const Skeleton& sk, Pt tail, double advance, const Design& d) {
  const double halfW = d.markRadius, halfH = d.markRadius;
  Pt best{};
  double bestCost = std::numeric_limits<double>::max();
  for (double y = d.metrics.descender + halfH; y <= d.metrics.ascender - halfH; y += 20)
    for (double x = halfW; x <= advance - halfW; x += 20) {
      const Pt m{x, y};
      double cost = std::hypot(x - tail.x, y - tail.y) + (y < tail.y + d.weight ? 600 : 0);
      if (cost >= bestCost) continue;
      bool clear = true;
      for (auto& p : sk.paths)
        if (clearance(p, m, d) < d.markGap) {
          clear = false;
          break;
        }
      if (clear) bestCost = cost, best = m;
    }
  if (bestCost == std::numeric_limits<double>::max())
    return Error{"no free place for the nasal mark"};
  return best;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string hex4(unsigned cp) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", cp);
  return buf;
}

constexpr Pt kMarkAnchor{-600, 1300};

}  // namespace

Skeleton markSkeleton(const Design& d) {
  Skeleton s;
  s.paths.push_back({{kMarkAnchor}, 2 * d.markRadius, true});
  return s;
}

Result<std::vector<GlyphPlan>> designGlyphs(const Rules& rules, const Design& d) {
  std::vector<GlyphPlan> out;
  out.push_back({".notdef", {}, GlyphKind::Notdef, {}, 1024, ""});
  {
    Skeleton box;
    box.paths.push_back({{{200, 0}, {200, 1300}, {824, 1300}, {824, 0}, {200, 0}}, 80});
    out.back().skeleton = box;
  }
  out.push_back({"uni0020", {0x20}, GlyphKind::Space, {}, 683, "space"});

  // Plain syllables, in code point order.
  std::vector<Pt> tails;
  std::map<std::string, int> glyphOfSpelling;
  for (auto& syl : rules.syllables) {
    Sketch s = syllableDrawing(syl.parts, d);
    if (syl.parts.kind == Parts::Kind::Consonant || syl.parts.kind == Parts::Kind::Cluster)
      orientSketch(s, orientationOf(rules.groups[syl.parts.group]), d);
    Placed p = placeSyllable(s, d);
    glyphOfSpelling[syl.spelling] = static_cast<int>(out.size());
    out.push_back({"mdb_" + upper(syl.spelling),
                   {syl.cp},
                   GlyphKind::Syllable,
                   p.skel,
                   p.advance,
                   syl.spelling});
    tails.push_back(p.tail);
  }
  const int markIndex = static_cast<int>(out.size());
  out.push_back({"mdb_nasal_mark", {rules.mark}, GlyphKind::Mark, markSkeleton(d), 0, "mark"});
  // Coda syllables: the plain glyph with the mark at a free spot near the vowel's end.
  for (std::size_t i = 0; i < rules.syllables.size(); ++i) {
    auto& syl = rules.syllables[i];
    if (!syl.coda) continue;
    const GlyphPlan& base = out[glyphOfSpelling[syl.spelling]];
    auto spot = markSpot(base.skeleton, tails[i], base.advance, d);
    if (!spot) return Error{syl.spelling + ": " + spot.error()};
    GlyphPlan g{"mdb_nasal_" + upper(syl.spelling),
                {*syl.coda},
                GlyphKind::Coda,
                {},
                base.advance,
                syl.spelling + "+n"};
    g.baseGlyph = glyphOfSpelling[syl.spelling];
    g.markGlyph = markIndex;
    g.markDx = spot->x - kMarkAnchor.x;
    g.markDy = spot->y - kMarkAnchor.y;
    out.push_back(std::move(g));
  }
  // Digits and punctuation (the full stop keeps its own code point).
  auto numeralGlyph = [&](char c, const std::string& name, unsigned cp, const std::string& label) {
    Sketch s;
    for (auto& p : numeral(c)) s.strokes.push_back({mapBox(p, {0, 0}, .6, 1), 1});
    Box b = boxOf(s);
    const double scale = d.digitHeight;
    const double adv = std::clamp(rounded(b.w() * scale + d.weight * 1.4 + 2 * 140), 731.0, 1462.0);
    Box frame = b;  // keep the numeral's own box: dots sit where the numeral's bottom is
    frame.y0 = 0, frame.y1 = 1;
    Placed p = place(s, scale, d.metrics.middleY(), adv, frame, d);
    return GlyphPlan{name, {cp}, GlyphKind::Numeral, p.skel, adv, label};
  };
  for (auto& pu : rules.punctuation) {
    const std::string name = pu.cp < 0x80 ? "uni" + hex4(pu.cp) : "mandombe_pua_" + hex4(pu.cp);
    out.push_back(numeralGlyph(pu.ch[0], name, pu.cp, pu.ch));
  }

  // Legacy key components, each drawn in its group's orientation at the consonant's size.
  const double compScale = d.longSide / 2;
  auto component = [&](Sketch s, Orient o, const std::string& ch) {
    orientSketch(s, o, d);
    Box b = boxOf(s);
    Box frame = b;
    frame.y0 = 0, frame.y1 = 2;
    const double adv = rounded(b.w() * compScale + d.weight + 2 * d.sideBearing);
    Placed p = place(s, compScale, d.metrics.middleY(), adv, frame, d);
    return GlyphPlan{"uni" + hex4(static_cast<unsigned char>(ch[0])),
                     {static_cast<unsigned char>(ch[0])},
                     GlyphKind::Component,
                     p.skel,
                     adv,
                     ch};
  };
  std::vector<GlyphPlan> comps;
  for (auto& g : rules.groups) {
    const Orient o = orientationOf(g);
    for (int t = 0; t < 5; ++t) {
      Sketch plain;
      plain.strokes = consonant(t, d);
      comps.push_back(component(plain, o, g.cons[t]));
      Sketch nasal = plain;
      nasal.strokes.push_back(reversedS(d));
      std::string lowerLetter = g.cons[t];
      lowerLetter[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowerLetter[0])));
      comps.push_back(component(nasal, o, lowerLetter));
    }
    for (std::size_t v = 0; v < g.vk.size(); ++v) {
      Sketch e;
      const char vowel =
          static_cast<char>(std::tolower(static_cast<unsigned char>(rules.vowelLetters[v][0])));
      e.strokes.push_back({{{d.consonantWidth, 0}, {d.consonantWidth + d.connector, 0}}, 1});
      addVowels(e, std::string(1, vowel), {d.consonantWidth + d.connector, 0}, d, false);
      comps.push_back(component(e, o, g.vk[v]));
    }
    Sketch stub;
    stub.strokes.push_back({{{d.consonantWidth, -.3}, {d.consonantWidth, .3}}, 1});
    comps.push_back(component(stub, o, g.nv));
  }
  for (auto& v : rules.vowelLetters) {  // upper case: the vowel alone; lower case: its element
    const char vowel = static_cast<char>(std::tolower(static_cast<unsigned char>(v[0])));
    const int gi = glyphOfSpelling[std::string(1, vowel)];
    GlyphPlan up = out[gi];
    up.name = "uni" + hex4(static_cast<unsigned char>(v[0]));
    up.cps = {static_cast<unsigned char>(v[0])};
    up.kind = GlyphKind::Component;
    up.label = v;
    comps.push_back(up);
    Sketch e;
    addVowels(e, std::string(1, vowel), {0, .5}, d, false);
    comps.push_back(component(e, Orient::Identity, std::string(1, vowel)));
  }
  {
    GlyphPlan colon = numeralGlyph(':', "uni003A", ':', ":");
    colon.kind = GlyphKind::Component;
    comps.push_back(colon);
  }
  std::sort(comps.begin(), comps.end(),
            [](const GlyphPlan& a, const GlyphPlan& b) { return a.cps[0] < b.cps[0]; });
  for (std::size_t i = 1; i < comps.size(); ++i)
    if (comps[i].cps[0] == comps[i - 1].cps[0])
      return Error{"two legacy components for " + comps[i].label};
  for (auto& c : comps) out.push_back(std::move(c));
  return out;
}

}  // namespace velmora::font
