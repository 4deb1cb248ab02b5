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
// Control characters (line breaks included), the Unicode line and paragraph separators and the
// bidirectional formatting characters each become "_", so that no name can break a line or show
// its extension reversed. A NUL stays, for saveInto to refuse with a message.
std::string downloadBaseName(std::string_view name);

struct StemExtension {
  std::string stem;
  std::string extension;  // with its dot; empty when there is none
};
// Splits at the last "."; a name whose only dot is its first character is all stem.
StemExtension splitExtension(std::string_view base);

// The longest file name, in bytes, that the file systems we write to take.
inline constexpr std::size_t kMaxNameBytes = 255;

// The n-th candidate (n from 1): "stem.ext", then "stem (n).ext". A numbered name that would pass
// kMaxNameBytes has its stem shortened, by whole characters, until it fits.
std::string numberedName(const StemExtension& parts, int n);

inline constexpr int kMaxNumberedNames = 999;

// The download folder a user-dirs.dirs file names, read as GLib reads it: lines
// XDG_DOWNLOAD_DIR="$HOME/..." or XDG_DOWNLOAD_DIR="/..."; the last such line wins; "\" takes the
// next character as it is; one trailing "/" is dropped. None when the file names none.
std::optional<std::string> userDirsDownload(std::string_view fileText, std::string_view home);

// The Downloads folder from the platform's answers: the XDG download folder unless it is unset,
// empty, relative or the home folder itself, else home/Downloads; none when nothing resolves.
std::optional<std::filesystem::path> resolveDownloadsFolder(
    const std::optional<std::string>& xdgDownload, const std::optional<std::string>& home);

struct SaveResult {
  bool ok = false;
  std::filesystem::path path;  // the written file, as the file system names it (when ok)
  std::string error;           // what went wrong (when not ok)
};

// Saves `data` under the first free numbered name in `folder` (created with its parents when
// missing).
SaveResult saveFileInto(const std::filesystem::path& folder, std::string_view name,
                        std::span<const unsigned char> data);

// The same, answered as the page sees it: the full path as valid UTF-8, or the error text.
Reply saveInto(const std::filesystem::path& folder, std::string_view name,
               std::span<const unsigned char> data);

// The command itself: arguments {"name": string, "data": [byte, ...]} as JSON text. In a name, an
// escaped lone surrogate (which JSON.stringify writes for one) reads as U+FFFD.
Reply saveDownload(std::string_view argsJson);

// Text as valid UTF-8: every invalid sequence becomes U+FFFD.
std::string toValidUtf8(std::string_view bytes);

}  // namespace velmora
