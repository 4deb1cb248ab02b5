// The native side of saving an exported file into the user's Downloads folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform.hpp"

namespace velmora {

// The file name a wanted name saves under: its last path component ("/" and "\" both separate, a
// drive prefix is dropped, "." components vanish); "velmora-export" when that is empty or "..".
std::string downloadBaseName(std::string_view name);

struct StemExtension {
  std::string stem;
  std::string extension;  // with its dot; empty when there is none
};
// Splits at the last "."; a name whose only dot is its first character is all stem.
StemExtension splitExtension(std::string_view base);

// The n-th candidate (n from 1): "stem.ext", then "stem (n).ext".
std::string numberedName(const StemExtension& parts, int n);

inline constexpr int kMaxNumberedNames = 999;

// The Downloads folder from the platform's answers: the XDG download folder unless it is unset,
// empty, relative or the home folder itself, else home/Downloads; none when nothing resolves.
std::optional<std::filesystem::path> resolveDownloadsFolder(
    const std::optional<std::string>& xdgDownload, const std::optional<std::string>& home);

// Saves `data` under the first free numbered name in `folder` (created with its parents when
// missing). Answers the full path, or the error text.
Reply saveInto(const std::filesystem::path& folder, std::string_view name,
               std::span<const unsigned char> data);

// The command itself: arguments {"name": string, "data": [byte, ...]} as JSON text.
Reply saveDownload(std::string_view argsJson);

// Text as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string toValidUtf8(std::string_view bytes);

}  // namespace velmora
