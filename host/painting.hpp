// How the web view paints its pages: on the graphics card, or on the processor when there is no
// graphics card to paint with.
#pragma once

#include <functional>
#include <string_view>

namespace velmora {

/// What the choice looks at: the process's environment variables (null when unset) and whether a
/// graphics card's render node (/dev/dri/renderD*) can be opened.
struct PaintingFacts {
  std::function<const char*(const char*)> env;
  bool renderNode = false;
};

/// The environment variable that makes the web view paint its layers on the processor.
inline constexpr std::string_view kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

/// Whether to paint on the processor. Without a graphics card, OpenGL falls back to a software
/// rasteriser, and painting the page's layers through it costs several times what painting them on
/// the processor directly does: a keystroke's frame in the editor took twice as long. A value the
/// user set for the variable is left as it is (false).
bool paintOnCpu(const PaintingFacts& facts);

/// Sets the variable for this process and the web view's processes when `paintOnCpu` says so.
/// Call before the web view starts.
void choosePainting();

}  // namespace velmora
