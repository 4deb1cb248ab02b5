// The program's fixed configuration: identity, window and the origin the page is served from.
// The Content-Security-Policy sent with every page (the start page's own meta element) comes from
// build_info.hpp, which CMake generates. The version is the CMake project's.
#pragma once

#include <string_view>

#include "build_info.hpp"

namespace velmora {

struct WindowConfig {
  std::string_view label;
  std::string_view title;
  int width;
  int height;
  int minWidth;
  int minHeight;
};

inline constexpr std::string_view kProductName = "Velmora";
inline constexpr std::string_view kAppId = "dev.velmora.desktop";
// Window class and the folder name under the XDG data and cache homes.
inline constexpr std::string_view kProgramName = "velmora";

inline constexpr WindowConfig kMainWindow{"main", "Velmora", 1280, 840, 360, 560};

// The scheme and host the page is served under. Together they are the page's storage origin, so
// they never change.
inline constexpr std::string_view kScheme = "velmora";
inline constexpr std::string_view kHost = "app";
inline constexpr std::string_view kOrigin = "velmora://app";
inline constexpr std::string_view kStartPath = "/index.html";

// The global the page sees, and the channel it posts to.
inline constexpr std::string_view kBridgeGlobal = "velmoraHost";
inline constexpr std::string_view kMessageChannel = "velmora";

// The window event that tells the page a download it started itself (a link with a download
// attribute) was refused or failed; its detail is {name, error}.
inline constexpr std::string_view kDownloadFailedEvent = "velmora:downloadFailed";

}  // namespace velmora
