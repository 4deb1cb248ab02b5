// The page's files, compiled into the executable: lookup by request path, content types, decoding.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct Asset {
  std::string_view path;  // key without a leading "/", e.g. "assets/index-abc.js"
  std::span<const unsigned char> stored;
  std::size_t size;  // decoded size in bytes
  bool brotli;       // stored compressed; otherwise stored raw
};

// Entries sorted by path (byte order), as the packer writes them.
using AssetTable = std::span<const Asset>;

// Several tables as one, sorted by key; where two hold the same key, the earlier table's entry
// wins.
std::vector<Asset> mergeTables(std::initializer_list<AssetTable> tables);

// The entry with exactly this key, or none.
const Asset* findAsset(AssetTable table, std::string_view key);

// The entry answering a request path: one leading "/" dropped, empty means index.html, then the
// path itself, the path + ".html", the path + "/index.html", and finally index.html. Null only when
// the table has no index.html.
const Asset* resolveAsset(AssetTable table, std::string_view requestPath);

// The content type for a key, by its extension; text types carry "; charset=utf-8".
std::string_view contentType(std::string_view key);

// The served bytes of an entry, or none when the stored bytes do not decode to the recorded size.
std::optional<std::vector<unsigned char>> decodeAsset(const Asset& asset);

// Decodes %XX escapes; none when an escape is malformed.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace velmora
