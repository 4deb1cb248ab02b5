#include "file_chooser.hpp"

#include <algorithm>

namespace velmora {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string lowerCase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}

std::string_view trim(std::string_view text) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A MIME type token as the attribute allows it: type "/" subtype, subtype possibly "*". An entry
// that starts with a dot is an extension or nothing.
bool isMimeType(std::string_view entry) {
  if (entry.empty() || entry.front() == '.') return false;
  const auto slash = entry.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == entry.size()) return false;
  return std::all_of(entry.begin(), entry.end(), [](char c) {
    return isAsciiLetter(c) || (c >= '0' && c <= '9') ||
           std::string_view("/!#$&^_.+-*").find(c) != std::string_view::npos;
  });
}

// An extension as a file name ends: a dot and at least one character, none of them a separator,
// a control character or a character that patterns treat specially.
bool isExtension(std::string_view entry) {
  if (entry.size() < 2 || entry.front() != '.') return false;
  return std::none_of(entry.begin(), entry.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 ||
           std::string_view("/\\*?[]").find(c) != std::string_view::npos;
  });
}

void addOnce(std::vector<std::string>& list, std::string item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(std::move(item));
}

}  // namespace

std::string anyCasePattern(std::string_view extension) {
  std::string out = "*";
  for (char c : extension) {
    if (isAsciiLetter(c)) {
      out += '[';
      out += lower(c);
      out += upper(c);
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

ChooserFilter chooserFilter(std::string_view accept) {
  ChooserFilter filter;
  std::vector<std::string> shown;
  while (true) {
    const auto comma = accept.find(',');
    const std::string entry = lowerCase(trim(accept.substr(0, comma)));
    if (isExtension(entry)) {
      const auto before = filter.patterns.size();
      addOnce(filter.patterns, anyCasePattern(entry));
      if (filter.patterns.size() != before) shown.push_back(entry);
    } else if (isMimeType(entry)) {
      const auto before = filter.mimeTypes.size();
      addOnce(filter.mimeTypes, entry);
      if (filter.mimeTypes.size() != before) shown.push_back(entry);
    }
    if (comma == std::string_view::npos) break;
    accept.remove_prefix(comma + 1);
  }
  for (const std::string& s : shown) filter.name += (filter.name.empty() ? "" : ", ") + s;
  return filter;
}

std::string_view chooserWatchScript() {
  // Clicks reach the window first in the capture phase, whether the user clicked the input, a label
  // for it, or the page called the input's click(). Runs in its own script world: the page cannot
  // see or change what it remembers.
  return R"JS((() => {
  'use strict';
  let accept = '';
  window.addEventListener(
    'click',
    (e) => {
      const t = e.target;
      if (t instanceof HTMLInputElement && t.type === 'file') accept = t.accept;
    },
    true,
  );
  globalThis.chooserAccept = () => accept;
})();
)JS";
}

}  // namespace velmora
