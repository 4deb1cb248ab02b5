/*
 * Serves the page's compiled-in files. Tables of entries sorted by path are merged and then
 * searched by binary search. A request path is mapped to an entry through a fixed list of
 * fallbacks, and the entry's bytes are unpacked and given a content type by extension. findAsset
 * and resolveAsset rely on the byte-order sorting that mergeTables produces and the packer writes.
 * In the shell, a request path is percent-decoded before resolveAsset sees it.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace velmora {

std::vector<Asset> mergeTables(std::initializer_list<AssetTable> tables) {
  std::vector<Asset> merged;
  for (AssetTable t : tables) merged.insert(merged.end(), t.begin(), t.end());
  // A stable sort keeps entries with the same key in the order of their tables, and unique keeps
  // the first of each run, so the earlier table wins: merging a.js from T1 with a.js from T2
  // leaves T1's entry.
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Asset& a, const Asset& b) { return a.path < b.path; });
  merged.erase(std::unique(merged.begin(), merged.end(),
                           [](const Asset& a, const Asset& b) { return a.path == b.path; }),
               merged.end());
  return merged;
}

const Asset* findAsset(AssetTable table, std::string_view key) {
  // Binary search over the sorted table: lower_bound finds the first entry not below the key,
  // which is a hit only when its path equals the key.
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const Asset& a, std::string_view k) { return a.path < k; });
  return it != table.end() && it->path == key ? &*it : nullptr;
}

const Asset* resolveAsset(AssetTable table, std::string_view requestPath) {
  std::string_view path = requestPath;
  if (path.starts_with('/')) path.remove_prefix(1);
  if (path.empty()) path = "index.html";
  // For "/docs" the tries are "docs", "docs.html", "docs/index.html" and then "index.html", so any
  // path without an entry gets the start page.
  if (const Asset* a = findAsset(table, path)) return a;
  std::string candidate(path);
  candidate += ".html";
  if (const Asset* a = findAsset(table, candidate)) return a;
  candidate.assign(path);
  candidate += "/index.html";
  if (const Asset* a = findAsset(table, candidate)) return a;
  return findAsset(table, "index.html");
}

std::string_view contentType(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kTypes{{
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json; charset=utf-8"},
      {"map", "application/json; charset=utf-8"},
      {"webmanifest", "application/manifest+json; charset=utf-8"},
      {"txt", "text/plain; charset=utf-8"},
      {"xml", "application/xml; charset=utf-8"},
      {"svg", "image/svg+xml; charset=utf-8"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"ttf", "font/ttf"},
      {"otf", "font/otf"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"wasm", "application/wasm"},
  }};
  // The extension comes from the last path segment only, so a dot in a folder name, as in
  // "v1.2/readme", does not count.
  const auto slash = key.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? key : key.substr(slash + 1);
  const auto dot = file.rfind('.');
  // No dot, or only a leading dot as in ".env", gives the generic binary type.
  if (dot == std::string_view::npos || dot == 0) return "application/octet-stream";
  std::string ext(file.substr(dot + 1));
  // Lower-cased before the lookup, so "LOGO.PNG" maps to image/png.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

std::optional<std::vector<unsigned char>> decodeAsset(const Asset& asset) {
  if (!asset.brotli) {
    // A raw entry is served as stored, but only when its length matches the recorded size.
    if (asset.stored.size() != asset.size) return std::nullopt;
    return std::vector<unsigned char>(asset.stored.begin(), asset.stored.end());
  }
  std::vector<unsigned char> out(asset.size);
  // decoded goes in as the room in out and comes back as the number of bytes written.
  std::size_t decoded = out.size();
  // One extra byte of room would reveal a stream longer than recorded; decode into exactly the size
  // and require the stream to end there.
  const auto result =
      BrotliDecoderDecompress(asset.stored.size(), asset.stored.data(), &decoded, out.data());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.size) return std::nullopt;
  return out;
}

std::optional<std::string> percentDecode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // An escape needs two characters after the '%': for "ab%4", i is 2 and i + 2 = 4 is not below
    // the size 4, so the text is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex(text[i + 1]);
    const int lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // Two hex digits make one byte: "%2F" gives 2 * 16 + 15 = 47, a '/'.
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

}  // namespace velmora
