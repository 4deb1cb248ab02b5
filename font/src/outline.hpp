// Skeletons to outlines: every pen path offset to its stroke weight, the pieces unioned into clean
// contours, outer contours clockwise as TrueType wants them.
#pragma once
#include <cstdint>
#include <vector>

#include "design.hpp"

namespace velmora::font {

struct IPt {
  std::int32_t x = 0, y = 0;
};
using Contour = std::vector<IPt>;  // closed polygon, on-curve points only

std::vector<Contour> outlineOf(const Skeleton& skeleton);

}  // namespace velmora::font
