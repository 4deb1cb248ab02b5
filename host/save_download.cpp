/*
 * Saves a file that the page hands over into the user's Downloads folder. saveDownload parses the
 * JSON arguments with ArgsReader, gets the folder from the platform and passes on to saveInto and
 * saveFileInto. Those reduce the page's name to one base name with unsafe characters replaced,
 * split off its extension and try "name", "name (2)" and so on, each through an atomic create-new,
 * until a name is free. The path returned is made valid UTF-8 text. userDirsDownload and
 * resolveDownloadsFolder work out the folder from the text of a user-dirs file and HOME, using
 * only string and path arithmetic.
 */
#include "save_download.hpp"

#include <cstdint>
#include <system_error>
#include <vector>

namespace velmora {

namespace {

// Used when the name leaves no usable last part, as with "", "/" or "a/..".
constexpr std::string_view kDefaultName = "velmora-export";

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Reads the command's arguments, {"name": string, "data": [0..255, ...]}, straight from the JSON
// text: a file of a few megabytes arrives as tens of megabytes of numbers, so the byte list has a
// tight loop of its own. Other members are checked as JSON and skipped.
class ArgsReader {
 public:
  explicit ArgsReader(std::string_view text) : s_(text) {}

  // Filled by read; after a failure they may hold partial results.
  std::string name;
  std::vector<unsigned char> data;
  // The first failure's message; later calls to fail keep it.
  std::string problem;

  // Members may come in any order, name and data each exactly once, and unknown members are
  // checked and skipped. "{}" parses but then fails as missing name.
  bool read() {
    bool haveName = false, haveData = false;
    skipWs();
    // Empty text is reported as not JSON; any other start, such as "[1]", is reported as the wrong
    // shape.
    if (!eat('{')) return fail(atEnd() ? kNotJson : kBadShape);
    skipWs();
    if (!eat('}')) {
      while (true) {
        skipWs();
        std::string key;
        // string records its own problem, so "{1:2}" fails as not JSON.
        if (!string(key)) return false;
        skipWs();
        if (!eat(':')) return fail(kNotJson);
        skipWs();
        if (key == "name") {
          if (haveName) return fail("repeated argument name");
          haveName = true;
          // Only a JSON string is accepted here: "name": null is a shape error, not skipped.
          if (peek() != '"') return fail(kBadShape);
          if (!string(name)) return false;
        } else if (key == "data") {
          if (haveData) return fail("repeated argument data");
          haveData = true;
          if (peek() != '[') return fail(kBadShape);
          if (!byteList()) return false;
        } else if (!skipValue(1)) {
          return false;
        }
        skipWs();
        if (eat(',')) continue;
        if (eat('}')) break;
        return fail(kNotJson);
      }
    }
    skipWs();
    if (!atEnd()) return fail(kNotJson);
    // Presence is checked only after the whole text parsed, so a syntax error anywhere is reported
    // before a missing member.
    if (!haveName) return fail("name is missing");
    if (!haveData) return fail("data is missing");
    return true;
  }

 private:
  static constexpr const char* kNotJson = "arguments are not JSON";
  static constexpr const char* kBadByte = "data must be a list of integers 0 to 255";
  static constexpr const char* kBadShape = "name must be a string and data a list";
  static constexpr int kMaxDepth = 64;

  bool atEnd() const { return i_ >= s_.size(); }
  char peek() const { return atEnd() ? '\0' : s_[i_]; }
  bool eat(char c) {
    // peek also returns NUL at the end, so the atEnd test keeps eat('\0') from matching past the
    // text.
    if (peek() != c || atEnd()) return false;
    ++i_;
    return true;
  }
  void skipWs() {
    while (!atEnd() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
  }
  bool fail(const char* why) {
    if (problem.empty()) problem = why;
    return false;
  }
  static bool digit(char c) { return c >= '0' && c <= '9'; }

  bool byteList() {
    ++i_;  // '['
    skipWs();
    if (eat(']')) return true;
    // A quarter of the text holds a list of three-digit bytes such as "255," exactly, four
    // characters each, so it is filled without reallocating.
    data.reserve(s_.size() / 4);
    while (true) {
      skipWs();
      const char c = peek();
      // A sign, string, list, object or literal where a byte should be is a bad byte; anything
      // else breaks the JSON, so "[1,]" fails as not JSON.
      if (!digit(c))
        return fail(c == '-' || c == '"' || c == '[' || c == '{' || c == 'n' || c == 't' || c == 'f'
                        ? kBadByte
                        : kNotJson);
      unsigned value = 0;
      // A leading zero is a whole number by itself; "07" then fails at the digit check below.
      if (c == '0') {
        ++i_;
      } else {
        while (!atEnd() && digit(s_[i_])) {
          value = value * 10 + static_cast<unsigned>(s_[i_] - '0');
          // Checked after each digit, so "2560" stops at 256 and a long run of digits can never
          // overflow.
          if (value > 255) return fail(kBadByte);
          ++i_;
        }
      }
      // Fractions and exponents fail even when their value is whole, as in "1.0" or "1e2".
      if (peek() == '.' || peek() == 'e' || peek() == 'E' || digit(peek())) return fail(kBadByte);
      data.push_back(static_cast<unsigned char>(value));
      skipWs();
      if (eat(',')) continue;
      if (eat(']')) return true;
      return fail(kNotJson);
    }
  }

  // Callers pass at most U+10FFFF and no lone surrogate. For example, U+00E9 gives 0xC0|3 = 0xC3,
  // then 0x80|0x29 = 0xA9.
  static void putUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // The four hex digits at `at`, without moving on.
  bool hex4At(std::size_t at, std::uint32_t& out) const {
    // Fails when fewer than four characters remain from at.
    if (at > s_.size() || s_.size() - at < 4) return false;
    out = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      const char c = s_[k];
      out <<= 4;
      if (c >= '0' && c <= '9')
        out |= static_cast<std::uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        out |= static_cast<std::uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        out |= static_cast<std::uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  bool hex4(std::uint32_t& out) {
    if (!hex4At(i_, out)) return false;
    i_ += 4;
    return true;
  }

  // Raw characters below 0x20 fail because they must be escaped. Bytes of 0x80 and above are
  // copied as they are, without a UTF-8 check.
  bool string(std::string& out) {
    if (!eat('"')) return fail(kNotJson);
    out.clear();
    while (true) {
      if (atEnd()) return fail(kNotJson);
      const char c = s_[i_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return fail(kNotJson);
      if (c != '\\') {
        out += c;
        continue;
      }
      if (atEnd()) return fail(kNotJson);
      switch (s_[i_++]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!hex4(cp)) return fail(kNotJson);
          // A high surrogate pairs with an escaped low one right after it. JavaScript strings
          // may hold either alone (JSON.stringify escapes them); alone, each stands for U+FFFD.
          std::uint32_t low = 0;
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.substr(i_, 2) == "\\u" && hex4At(i_ + 2, low) &&
              low >= 0xDC00 && low <= 0xDFFF) {
            i_ += 6;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
          }
          putUtf8(out, cp);
          break;
        }
        default: return fail(kNotJson);
      }
    }
  }

  bool literal(std::string_view word) {
    // Only the word itself is matched, so "nulls" passes here and then fails at the separator
    // check after it.
    if (s_.substr(i_, word.size()) != word) return fail(kNotJson);
    i_ += word.size();
    return true;
  }

  // Follows the JSON number grammar and only skips the text without converting it. A lone "-"
  // fails because neither a zero nor a digit follows.
  bool number() {
    eat('-');
    if (eat('0')) {
    } else if (digit(peek())) {
      while (digit(peek())) ++i_;
    } else {
      return fail(kNotJson);
    }
    if (eat('.')) {
      if (!digit(peek())) return fail(kNotJson);
      while (digit(peek())) ++i_;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (!digit(peek())) return fail(kNotJson);
      while (digit(peek())) ++i_;
    }
    return true;
  }

  bool skipValue(int depth) {
    if (depth > kMaxDepth) return fail("arguments are nested too deeply");
    std::string ignored;
    switch (peek()) {
      case '"': return string(ignored);
      case 't': return literal("true");
      case 'f': return literal("false");
      case 'n': return literal("null");
      case '[':
        ++i_;
        skipWs();
        if (eat(']')) return true;
        while (true) {
          skipWs();
          if (!skipValue(depth + 1)) return false;
          skipWs();
          if (eat(',')) continue;
          if (eat(']')) return true;
          return fail(kNotJson);
        }
      case '{':
        ++i_;
        skipWs();
        if (eat('}')) return true;
        while (true) {
          skipWs();
          if (!string(ignored)) return false;
          skipWs();
          if (!eat(':')) return fail(kNotJson);
          skipWs();
          if (!skipValue(depth + 1)) return false;
          skipWs();
          if (eat(',')) continue;
          if (eat('}')) return true;
          return fail(kNotJson);
        }
      // Anything that starts no other value lands here and is rejected, such as "}" right after a
      // colon.
      default: return number();
    }
  }

  // The text is only viewed, so it must outlive the reader; i_ is the read position in it.
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

namespace {

// Characters a file name must not show as they are: C0 and C1 controls other than NUL, DEL, the
// line and paragraph separators, and the bidirectional marks, embeddings, overrides and isolates.
// The length in bytes of such a character at the start of `s`, or 0.
std::size_t unsafeCharAt(std::string_view s) {
  // Bytes past the end read as 0, so a truncated sequence such as a final lone 0xE2 matches
  // nothing.
  const auto b = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0; };
  const unsigned c = b(0);
  // NUL is left alone here; saveFileInto rejects such a name outright instead of replacing the
  // character.
  if ((c >= 0x01 && c < 0x20) || c == 0x7F) return 1;
  if (c == 0xC2 && b(1) >= 0x80 && b(1) <= 0x9F) return 2;  // U+0080..U+009F
  if (c == 0xD8 && b(1) == 0x9C) return 2;                  // U+061C arabic letter mark
  if (c == 0xE2 && b(1) == 0x80 &&
      ((b(2) >= 0x8E && b(2) <= 0x8F) || (b(2) >= 0xA8 && b(2) <= 0xAE)))
    return 3;  // U+200E, U+200F, U+2028..U+202E
  if (c == 0xE2 && b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9) return 3;  // U+2066..U+2069
  return 0;
}

// Each unsafe character, whatever its byte length, becomes a single "_". For example, "a", U+202E,
// "b" (five bytes) becomes "a_b". All other bytes, including invalid UTF-8, are copied unchanged.
std::string withoutUnsafeChars(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (const std::size_t n = unsafeCharAt(s.substr(i))) {
      out += '_';
      i += n;
    } else {
      out += s[i++];
    }
  }
  return out;
}

}  // namespace

// Keeps only the last part between slashes or backslashes that is neither empty nor ".". For
// example, "C:\docs\.\report.pdf" gives "report.pdf", while "a/../" ends on ".." and gives the
// default name.
std::string downloadBaseName(std::string_view name) {
  // A drive prefix such as "C:" names no folder of ours.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  std::string_view last;
  std::size_t start = 0;
  // Runs while start is at most the size, so a name ending in a separator still visits its empty
  // last part; start = end + 1 then passes the size and stops the loop.
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    if (!part.empty() && part != ".") last = part;
    start = end + 1;
  }
  if (last.empty() || last == "..") return std::string(kDefaultName);
  return withoutUnsafeChars(last);
}

// The extension keeps its dot and starts at the last one, so "archive.tar.gz" gives "archive.tar"
// and ".gz", and ".bashrc" stays whole as the stem.
StemExtension splitExtension(std::string_view base) {
  const auto dot = base.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {std::string(base), {}};
  return {std::string(base.substr(0, dot)), std::string(base.substr(dot))};
}

// Gives the plain name for n up to 1, otherwise "report (3).pdf". The stem is shortened so the
// result fits in kMaxNameBytes, unless the number and extension alone already reach that limit.
std::string numberedName(const StemExtension& parts, int n) {
  if (n <= 1) return parts.stem + parts.extension;
  const std::string number = " (" + std::to_string(n) + ")";
  std::string_view stem = parts.stem;
  const std::size_t fixed = number.size() + parts.extension.size();
  if (stem.size() + fixed > kMaxNameBytes && fixed < kMaxNameBytes) {
    std::size_t keep = kMaxNameBytes - fixed;
    // Never cut inside a character: back up while the first byte dropped continues one.
    while (keep > 0 && (static_cast<unsigned char>(stem[keep]) & 0xC0) == 0x80) --keep;
    // When backing up reaches the start, the stem is kept whole rather than emptied.
    if (keep > 0) stem = stem.substr(0, keep);
  }
  return std::string(stem) + number + parts.extension;
}

// Reads the text line by line, and the last usable XDG_DOWNLOAD_DIR line wins. The value must be
// quoted and either absolute or begin with $HOME, and a backslash takes the next character
// literally. For example, "$HOME/Downloads" with home "/home/u" gives "/home/u/Downloads".
std::optional<std::string> userDirsDownload(std::string_view fileText, std::string_view home) {
  constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR";
  std::optional<std::string> found;
  std::size_t start = 0;
  while (start < fileText.size()) {
    std::size_t end = fileText.find('\n', start);
    if (end == std::string_view::npos) end = fileText.size();
    std::string_view line = fileText.substr(start, end - start);
    start = end + 1;
    const auto skipBlanks = [&line] {
      while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    skipBlanks();
    // Lines starting with "#" fail here; a key such as XDG_DOWNLOAD_DIRX passes this test but then
    // fails the "=" check.
    if (!line.starts_with(kKey)) continue;
    line.remove_prefix(kKey.size());
    skipBlanks();
    if (!line.starts_with('=')) continue;
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with('"')) continue;
    line.remove_prefix(1);
    bool inHome = false;
    if (line.starts_with("$HOME")) {
      line.remove_prefix(5);
      if (line.starts_with('/'))
        line.remove_prefix(1);
      else if (!line.empty() && line.front() != '"')
        continue;  // $HOMEWORK is no folder of this file's
      inHome = true;
    } else if (!line.starts_with('/')) {
      continue;  // only absolute folders and folders in the home folder count
    }
    std::string value;
    // The value ends at the first unescaped quote, or at the end of the line when the closing
    // quote is missing.
    for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) ++i;
      value += line[i];
    }
    // Drops one trailing slash, but "/" alone stays.
    if (value.size() > 1 && value.back() == '/') value.pop_back();
    if (!inHome) {
      found = value;
    } else if (!home.empty()) {
      // "$HOME" and "$HOME/" give home itself. With home empty, the line is ignored and any
      // earlier result stays.
      found = value.empty() ? std::string(home) : std::string(home) + "/" + value;
    }
  }
  return found;
}

// Takes the XDG folder when it is absolute and not home itself, otherwise home/Downloads when home
// is absolute, otherwise none. For example, XDG "/home/u/" with home "/home/u" gives
// "/home/u/Downloads".
std::optional<std::filesystem::path> resolveDownloadsFolder(
    const std::optional<std::string>& xdgDownload, const std::optional<std::string>& home) {
  // "/home/u/" and "/home/u" are the same folder.
  auto normal = [](const std::filesystem::path& p) {
    std::filesystem::path n = p.lexically_normal();
    // "/home/u/" normalises to an empty file name, so its parent "/home/u" is taken; the root "/"
    // stays as it is.
    return !n.has_filename() && n != n.root_path() ? n.parent_path() : n;
  };
  const bool haveHome = home && !home->empty() && std::filesystem::path(*home).is_absolute();
  if (xdgDownload && !xdgDownload->empty()) {
    const std::filesystem::path dir(*xdgDownload);
    if (dir.is_absolute() && !(haveHome && normal(dir) == normal(*home))) return dir;
  }
  if (haveHome) return std::filesystem::path(*home) / "Downloads";
  return std::nullopt;
}

// Creates the folder when needed, then tries numbered names 1 through kMaxNumberedNames, moving on
// only when a name already exists. Any other failure ends the attempt, and an existing file is
// never overwritten because each try only creates a new file.
SaveResult saveFileInto(const std::filesystem::path& folder, std::string_view name,
                        std::span<const unsigned char> data) {
  const std::string base = downloadBaseName(name);
  // No file name can hold a NUL; passing one on would silently cut the name short.
  if (base.find('\0') != std::string::npos) {
    return {false, {}, "the name contains a NUL character, which no file name can hold"};
  }
  const StemExtension parts = splitExtension(base);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return {false, {}, ec.message()};
  for (int n = 1; n <= kMaxNumberedNames; ++n) {
    std::filesystem::path candidate = folder / numberedName(parts, n);
    const platform::CreateResult result = platform::createNewFile(candidate, data);
    switch (result.status) {
      case platform::CreateStatus::Created: return {true, std::move(candidate), {}};
      case platform::CreateStatus::Exists: continue;
      case platform::CreateStatus::Failed: return {false, {}, result.error};
    }
  }
  return {false, {}, "too many files with that name"};
}

Reply saveInto(const std::filesystem::path& folder, std::string_view name,
               std::span<const unsigned char> data) {
  const SaveResult saved = saveFileInto(folder, name, data);
  if (!saved.ok) return {false, saved.error};
  // Invalid bytes in the path become U+FFFD so that the reply is valid UTF-8 text.
  return {true, toValidUtf8(saved.path.string())};
}

Reply saveDownload(std::string_view argsJson) {
  ArgsReader reader(argsJson);
  // Parse errors come back as, for example, "invalid arguments: name is missing".
  if (!reader.read()) return {false, "invalid arguments: " + reader.problem};
  const auto folder = platform::downloadsFolder();
  if (!folder) return {false, "unknown path"};
  return saveInto(*folder, reader.name, reader.data);
}

// Copies each well-formed UTF-8 sequence and replaces each byte that starts none with U+FFFD, then
// moves on by one byte. The narrowed second-byte ranges reject overlong forms (0xE0, 0xF0),
// surrogates (0xED) and values above U+10FFFF (0xF4). 0xC0, 0xC1 and 0xF5 to 0xFF never start a
// sequence.
std::string toValidUtf8(std::string_view bytes) {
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
    // A sequence cut off by the end is invalid, so a final 0xE2 0x82 gives two U+FFFD.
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
