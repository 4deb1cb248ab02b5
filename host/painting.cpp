/*
 * Decides whether the web view paints on the processor. choosePainting gathers the real
 * environment and a probe of the render nodes into PaintingFacts. paintOnCpu weighs those facts,
 * and the variable is set only when it says yes.
 */
#include "painting.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace velmora {

namespace {

bool set(const char* value) { return value != nullptr && *value != '\0'; }

/// OpenGL drivers that rasterise on the processor anyway.
bool softwareDriver(std::string_view name) {
  return name == "llvmpipe" || name == "softpipe" || name == "swrast";
}

/// True when any /dev/dri/renderD* node can be opened for reading and writing.
bool renderNodeOpens() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (!dir) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (!g_str_has_prefix(name, "renderD")) continue;
    const std::string path = std::string("/dev/dri/") + name;
    if (g_access(path.c_str(), R_OK | W_OK) == 0) {
      found = true;
      break;
    }
  }
  g_dir_close(dir);
  return found;
}

}  // namespace

bool paintOnCpu(const PaintingFacts& facts) {
  const std::string variable(kCpuPaintingVariable);
  // A value the user already gave the variable, even an empty one, wins and is never overridden.
  if (facts.env(variable.c_str()) != nullptr) return false;
  const char* always = facts.env("LIBGL_ALWAYS_SOFTWARE");
  // Any non-empty value except "0" and "false" forces software OpenGL, so "1" or "yes" both lead
  // here.
  if (set(always) && std::string_view(always) != "0" && std::string_view(always) != "false")
    return true;
  const char* driver = facts.env("GALLIUM_DRIVER");
  if (set(driver) && softwareDriver(driver)) return true;
  // With no software driver named, the processor is chosen only when no render node opened.
  return !facts.renderNode;
}

void choosePainting() {
  const PaintingFacts facts{[](const char* name) { return std::getenv(name); }, renderNodeOpens()};
  if (paintOnCpu(facts)) g_setenv(std::string(kCpuPaintingVariable).c_str(), "1", FALSE);
}

}  // namespace velmora
