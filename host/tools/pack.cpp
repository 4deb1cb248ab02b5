// Build tool: packs folders of built page files into a C++ source file holding an asset table.
//
//   velmora-pack OUTPUT.cpp SYMBOL [--require KEY]... DIR[=PREFIX]...
//
// Every regular file under each DIR becomes an entry keyed by its path relative to DIR (with PREFIX
// and "/" before it when given), stored brotli-compressed unless that is not smaller. Entries are
// sorted by key and compressed with fixed settings, so the same files give the same output. Each
// --require KEY must be among the entries. The output's first line records a digest of the inputs;
// when it matches, the file is left untouched (its time stamp too), so nothing downstream rebuilds.
#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

bool readFile(const fs::path& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::uint64_t fnv1a(std::uint64_t h, const void* data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

Bytes brotli(const Bytes& in) {
  Bytes out(BrotliEncoderMaxCompressedSize(in.size()) + 16);
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             in.size(), in.data(), &size, out.data())) {
    return {};
  }
  out.resize(size);
  return out;
}

std::string quote(const std::string& key) {
  std::string out = "\"";
  for (unsigned char c : key) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: velmora-pack OUTPUT.cpp SYMBOL [--require KEY]... DIR[=PREFIX]...\n";
    return 2;
  }
  const fs::path output = argv[1];
  const std::string symbol = argv[2];

  std::map<std::string, fs::path> files;  // key -> source; sorted by key in byte order
  std::vector<std::string> required;
  for (int i = 3; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--require" && i + 1 < argc) {
      required.emplace_back(argv[++i]);
      continue;
    }
    std::string prefix;
    if (const auto eq = arg.find('='); eq != std::string::npos) {
      prefix = arg.substr(eq + 1) + "/";
      arg.resize(eq);
    }
    const fs::path dir = arg;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
      std::cerr << "velmora-pack: " << dir.string() << " is not a folder (build the page first)\n";
      return 1;
    }
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file()) continue;
      const std::string key = prefix + fs::relative(it->path(), dir).generic_string();
      if (!files.emplace(key, it->path()).second) {
        std::cerr << "velmora-pack: two files for " << key << "\n";
        return 1;
      }
    }
    if (ec) {
      std::cerr << "velmora-pack: cannot list " << dir.string() << ": " << ec.message() << "\n";
      return 1;
    }
  }
  for (const std::string& key : required) {
    if (!files.contains(key)) {
      std::cerr << "velmora-pack: no " << key << " among the packed files (build the page first)\n";
      return 1;
    }
  }

  std::vector<std::pair<std::string, Bytes>> inputs;
  std::uint64_t digest = 0xcbf29ce484222325ULL;
  digest = fnv1a(digest, symbol.data(), symbol.size() + 1);
  for (const auto& [key, path] : files) {
    Bytes bytes;
    if (!readFile(path, bytes)) {
      std::cerr << "velmora-pack: cannot read " << path.string() << "\n";
      return 1;
    }
    const std::uint64_t size = bytes.size();
    digest = fnv1a(digest, key.data(), key.size() + 1);
    digest = fnv1a(digest, &size, sizeof size);
    digest = fnv1a(digest, bytes.data(), bytes.size());
    inputs.emplace_back(key, std::move(bytes));
  }
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "// velmora-pack digest %016llx v1",
                static_cast<unsigned long long>(digest));

  {
    std::ifstream existing(output);
    std::string first;
    if (existing && std::getline(existing, first) && first == stamp) return 0;
  }

  std::ostringstream src;
  src << stamp << "\n// Generated from the built page files; do not edit.\n"
      << "#include \"assets.hpp\"\n\nnamespace {\n";
  // Compression dominates; the entries are independent, so a few threads share them.
  std::vector<Bytes> compressedEntries(inputs.size());
  {
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::jthread> pool;
    for (unsigned w = 0; w < workers; ++w) {
      pool.emplace_back([&] {
        for (std::size_t i; (i = next++) < inputs.size();)
          compressedEntries[i] = brotli(inputs[i].second);
      });
    }
  }
  std::ostringstream entries;
  std::size_t index = 0;
  for (const auto& [key, bytes] : inputs) {
    Bytes packed = std::move(compressedEntries[index]);
    const bool compressed = !packed.empty() && packed.size() < bytes.size();
    const Bytes& stored = compressed ? packed : bytes;
    src << "alignas(16) const unsigned char d" << index << "[] = {";
    for (std::size_t i = 0; i < stored.size(); ++i) {
      src << (i % 24 == 0 ? "\n" : "") << static_cast<unsigned>(stored[i]) << ',';
    }
    if (stored.empty()) src << "0";
    src << "\n};\n";
    entries << "    {" << quote(key) << ", {d" << index << ", " << stored.size() << "}, "
            << bytes.size() << ", " << (compressed ? "true" : "false") << "},\n";
    ++index;
  }
  src << "const velmora::Asset entries[] = {\n"
      << entries.str() << "};\n}  // namespace\n\n"
      << "namespace velmora {\nextern const AssetTable " << symbol << ";\n"
      << "const AssetTable " << symbol << "{entries};\n}  // namespace velmora\n";

  const fs::path tmp = output.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << src.str();
    if (!out.flush()) {
      std::cerr << "velmora-pack: cannot write " << tmp.string() << "\n";
      return 1;
    }
  }
  std::error_code ec;
  fs::rename(tmp, output, ec);
  if (ec) {
    std::cerr << "velmora-pack: cannot write " << output.string() << ": " << ec.message() << "\n";
    return 1;
  }
  return 0;
}
