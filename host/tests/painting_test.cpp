/*
 * Checks paintOnCpu against a table of environment settings and a renderNode flag. Each Case
 * becomes a PaintingFacts whose lookup answers from the case's own map, so no real environment is
 * read. In the cases shown, a set WEBKIT_SKIA_ENABLE_CPU_RENDERING gives false whatever its value,
 * software OpenGL or a software Gallium driver gives true, and without renderNode the processor
 * paints.
 */
#include "painting.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

using velmora::PaintingFacts;
using velmora::paintOnCpu;

namespace {

using Env = std::map<std::string, std::string>;

// what names the case in failure messages; cpu is the answer paintOnCpu must give.
struct Case {
  const char* what;
  Env env;
  bool renderNode;
  bool cpu;
};

class PaintingChoice : public testing::TestWithParam<Case> {};

TEST_P(PaintingChoice, Decides) {
  const Case& c = GetParam();
  // Returns nullptr for an unset name, as getenv does, so an empty value stays distinct from no
  // value at all.
  const PaintingFacts facts{[&c](const char* name) -> const char* {
                              const auto it = c.env.find(name);
                              return it == c.env.end() ? nullptr : it->second.c_str();
                            },
                            c.renderNode};
  EXPECT_EQ(paintOnCpu(facts), c.cpu) << c.what;
}

// Test names use the index because the descriptions contain spaces, which parameterized test names
// may not hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaintingChoice,
    testing::Values(
        Case{"a graphics card paints", {}, true, false},
        Case{"no graphics card: the processor paints", {}, false, true},
        Case{"software OpenGL asked for", {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true, true},
        Case{"software OpenGL switched off again", {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, true, false},
        Case{"an empty value asks for nothing", {{"LIBGL_ALWAYS_SOFTWARE", ""}}, true, false},
        Case{"a software Gallium driver", {{"GALLIUM_DRIVER", "llvmpipe"}}, true, true},
        Case{"a hardware Gallium driver", {{"GALLIUM_DRIVER", "radeonsi"}}, true, false},
        Case{"the user's own choice of GPU painting stays",
             {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}},
             false,
             false},
        Case{"a value the user set is left alone",
             {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}},
             true,
             false}),
    [](const testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
