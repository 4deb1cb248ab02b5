#include "outline.hpp"

#include <algorithm>
#include <cmath>

#include <clipper.hpp>

namespace velmora::font {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Clipper works on integers; a finer grid keeps half weights and mitres exact before rounding.
constexpr double kGrid = 4.0;

IntPoint toClip(Pt p) {
  return {static_cast<cInt>(std::llround(p.x * kGrid)),
          static_cast<cInt>(std::llround(p.y * kGrid))};
}

}  // namespace

std::vector<Contour> outlineOf(const Skeleton& skeleton) {
  ClipperLib::Clipper uni;
  for (const auto& pen : skeleton.paths) {
    if (pen.pts.empty()) continue;
    Paths piece;
    if (pen.pts.size() == 1 && pen.round) {
      // A round dot: a disc as wide as the weight, as a 20-gon.
      const Pt c = pen.pts[0];
      Path disc;
      for (int k = 0; k < 20; ++k) {
        const double a = k * 3.14159265358979323846 / 10;
        disc.push_back(
            toClip({c.x + pen.weight / 2 * std::cos(a), c.y + pen.weight / 2 * std::sin(a)}));
      }
      piece.push_back(disc);
    } else if (pen.pts.size() == 1) {
      // A dot: a square 1.4 weights across.
      const double h = pen.weight * 0.7;
      const Pt c = pen.pts[0];
      piece.push_back({toClip({c.x - h, c.y - h}), toClip({c.x + h, c.y - h}),
                       toClip({c.x + h, c.y + h}), toClip({c.x - h, c.y + h})});
    } else {
      Path path;
      for (auto p : pen.pts) path.push_back(toClip(p));
      ClipperLib::ClipperOffset off(2.0);
      const bool closed = path.size() > 2 && path.front() == path.back();
      if (closed) path.pop_back();
      off.AddPath(path, ClipperLib::jtMiter,
                  closed ? ClipperLib::etClosedLine : ClipperLib::etOpenSquare);
      off.Execute(piece, pen.weight / 2 * kGrid);
    }
    uni.AddPaths(piece, ClipperLib::ptSubject, true);
  }
  Paths merged;
  uni.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  std::vector<Contour> out;
  for (auto& path : merged) {
    Contour c;
    for (auto& p : path) {
      IPt q{static_cast<std::int32_t>(std::llround(static_cast<double>(p.X) / kGrid)),
            static_cast<std::int32_t>(std::llround(static_cast<double>(p.Y) / kGrid))};
      if (!c.empty() && c.back().x == q.x && c.back().y == q.y) continue;
      c.push_back(q);
    }
    while (c.size() > 1 && c.front().x == c.back().x && c.front().y == c.back().y) c.pop_back();
    // Drop points that lie on the straight line between their neighbours.
    bool changed = true;
    while (changed && c.size() > 3) {
      changed = false;
      for (std::size_t i = 0; i < c.size() && c.size() > 3; ++i) {
        const IPt a = c[(i + c.size() - 1) % c.size()], b = c[i], d = c[(i + 1) % c.size()];
        const long long cross = static_cast<long long>(b.x - a.x) * (d.y - a.y) -
                                static_cast<long long>(b.y - a.y) * (d.x - a.x);
        if (cross == 0) {
          c.erase(c.begin() + static_cast<long>(i));
          changed = true;
        }
      }
    }
    if (c.size() < 3) continue;
    // Clipper gives outer contours counter-clockwise (y up); TrueType wants them clockwise.
    std::reverse(c.begin(), c.end());
    out.push_back(std::move(c));
  }
  // A fixed contour order keeps the bytes the same from run to run.
  std::sort(out.begin(), out.end(), [](const Contour& a, const Contour& b) {
    auto key = [](const Contour& c) {
      IPt m = c[0];
      for (auto p : c)
        if (p.y < m.y || (p.y == m.y && p.x < m.x)) m = p;
      return std::pair{m.y, m.x};
    };
    return key(a) < key(b);
  });
  return out;
}

}  // namespace velmora::font
