#include "save_download.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <system_error>
#include <vector>

namespace velmora {

namespace {

constexpr std::string_view kDefaultName = "velmora-export";

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Reads {"name": string, "data": [0..255, ...]} without building a document tree, so a list of
// millions of numbers costs one byte each.
class SaveArgsReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string name;
  std::vector<unsigned char> data;
  bool have_name = false;
  bool have_data = false;
  std::string problem;

  bool null() override { return in_data() ? fail(kBadByte) : scalar(); }
  bool boolean(bool) override { return in_data() ? fail(kBadByte) : scalar(); }
  bool number_integer(number_integer_t v) override {
    if (in_data()) return v >= 0 && v <= 255 ? push(static_cast<unsigned char>(v)) : fail(kBadByte);
    return scalar();
  }
  bool number_unsigned(number_unsigned_t v) override {
    if (in_data()) return v <= 255 ? push(static_cast<unsigned char>(v)) : fail(kBadByte);
    return scalar();
  }
  bool number_float(number_float_t, const string_t&) override {
    return in_data() ? fail(kBadByte) : scalar();
  }
  bool string(string_t& s) override {
    if (in_data()) return fail(kBadByte);
    if (depth_ == 1 && key_ == Key::name) {
      name = std::move(s);
      have_name = true;
      return true;
    }
    return scalar();
  }
  bool binary(binary_t&) override { return fail(kBadShape); }
  bool start_object(std::size_t) override {
    if (in_data()) return fail(kBadByte);
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    if (depth_ == 1 && key_ != Key::other) return fail(kBadShape);
    ++depth_;
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ != 1) return true;
    if (k == "name") {
      if (seen_name_) return fail("repeated argument name");
      seen_name_ = true;
      key_ = Key::name;
    } else if (k == "data") {
      if (seen_data_) return fail("repeated argument data");
      seen_data_ = true;
      key_ = Key::data;
    } else {
      key_ = Key::other;
    }
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) return fail(kBadShape);
    if (in_data()) return fail(kBadByte);
    if (depth_ == 1 && key_ == Key::data) {
      have_data = true;
      data_open_ = true;
      ++depth_;
      return true;
    }
    if (depth_ == 1 && key_ == Key::name) return fail(kBadShape);
    ++depth_;
    return true;
  }
  bool end_array() override {
    data_open_ = false;
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    if (problem.empty()) problem = "arguments are not JSON";
    return false;
  }

 private:
  enum class Key { other, name, data };
  static constexpr const char* kBadByte = "data must be a list of integers 0 to 255";
  static constexpr const char* kBadShape = "name must be a string and data a list";

  bool in_data() const { return data_open_ && depth_ == 2; }
  bool push(unsigned char b) {
    data.push_back(b);
    return true;
  }
  bool scalar() {
    if (depth_ == 0) return fail(kBadShape);
    if (depth_ == 1 && key_ != Key::other) return fail(kBadShape);
    return true;
  }
  bool fail(const char* why) {
    if (problem.empty()) problem = why;
    return false;
  }

  int depth_ = 0;
  Key key_ = Key::other;
  bool data_open_ = false;
  bool seen_name_ = false;
  bool seen_data_ = false;
};

}  // namespace

std::string download_base_name(std::string_view name) {
  // A drive prefix such as "C:" names no folder of ours.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  std::string_view last;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !is_separator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") last = part;
    start = end + 1;
  }
  if (last.empty() || last == "..") return std::string(kDefaultName);
  return std::string(last);
}

StemExtension split_extension(std::string_view base) {
  const auto dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(base), {}};
  return {std::string(base.substr(0, dot)), std::string(base.substr(dot))};
}

std::string numbered_name(const StemExtension& parts, int n) {
  if (n <= 1) return parts.stem + parts.extension;
  return parts.stem + " (" + std::to_string(n) + ")" + parts.extension;
}

std::optional<std::filesystem::path> resolve_downloads_folder(
    const std::optional<std::string>& xdg_download, const std::optional<std::string>& home) {
  // "/home/u/" and "/home/u" are the same folder.
  auto normal = [](const std::filesystem::path& p) {
    std::filesystem::path n = p.lexically_normal();
    return !n.has_filename() && n != n.root_path() ? n.parent_path() : n;
  };
  const bool have_home = home && !home->empty() && std::filesystem::path(*home).is_absolute();
  if (xdg_download && !xdg_download->empty()) {
    const std::filesystem::path dir(*xdg_download);
    if (dir.is_absolute() && !(have_home && normal(dir) == normal(*home))) return dir;
  }
  if (have_home) return std::filesystem::path(*home) / "Downloads";
  return std::nullopt;
}

Reply save_into(const std::filesystem::path& folder, std::string_view name,
                std::span<const unsigned char> data) {
  const StemExtension parts = split_extension(download_base_name(name));
  // No file name can hold a NUL; passing one on would silently cut the name short.
  if (parts.stem.find('\0') != std::string::npos || parts.extension.find('\0') != std::string::npos) {
    return {false, std::generic_category().message(EINVAL)};
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return {false, ec.message()};
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    const std::filesystem::path candidate = folder / numbered_name(parts, n);
    const platform::CreateResult result = platform::create_new_file(candidate, data);
    switch (result.status) {
      case platform::CreateStatus::created:
        return {true, to_valid_utf8(candidate.string())};
      case platform::CreateStatus::exists:
        continue;
      case platform::CreateStatus::failed:
        return {false, result.error};
    }
  }
  return {false, "too many files with that name"};
}

Reply save_download(std::string_view args_json) {
  SaveArgsReader reader;
  const bool parsed = nlohmann::json::sax_parse(args_json.begin(), args_json.end(), &reader,
                                                nlohmann::json::input_format_t::json, true);
  if (!parsed || !reader.have_name || !reader.have_data) {
    const std::string why = !reader.problem.empty() ? reader.problem
                            : !reader.have_name     ? "name is missing"
                                                    : "data is missing";
    return {false, "invalid arguments: " + why};
  }
  const auto folder = platform::downloads_folder();
  if (!folder) return {false, "unknown path"};
  return save_into(*folder, reader.name, reader.data);
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    bool valid = len > 0 && i + len <= n;
    for (std::size_t k = 1; valid && k < len; ++k) {
      const unsigned char b = s[i + k];
      valid = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    }
    if (valid) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

}  // namespace velmora
