// What the file chooser offers for a page's file input: the input's accept attribute read into the
// rules of a chooser filter. The web view builds no filter from file extensions, and where a
// chooser matches names by pattern it does so letter case by letter case, so each extension becomes
// a pattern that matches it in any letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct ChooserFilter {
  std::string name;                    // shown in the chooser: the accepted types, once each
  std::vector<std::string> patterns;   // one per extension, any letter case
  std::vector<std::string> mimeTypes;  // as the page gave them, in lower case
  bool empty() const { return patterns.empty() && mimeTypes.empty(); }
};

// ".note" → "*.[nN][oO][tT][eE]": a name pattern for an extension (with its dot) in any letter
// case. Characters other than ASCII letters stand for themselves.
std::string anyCasePattern(std::string_view extension);

// The filter for an accept attribute: comma-separated extensions (".note") and MIME types
// ("image/png", "image/*"), spaces around each ignored. Entries that differ only in letter case
// count once; entries that are neither, or extensions holding pattern characters or separators,
// are left out.
ChooserFilter chooserFilter(std::string_view accept);

// The script world in which the page's file inputs are watched, the watching script (run at
// document start in that world) and the expression that reads the accept attribute of the input
// last clicked (empty when none was).
inline constexpr std::string_view kChooserWorld = "velmora-chooser";
std::string_view chooserWatchScript();
inline constexpr std::string_view kChooserAcceptExpression = "globalThis.chooserAccept()";

}  // namespace velmora
