#include "bridge.hpp"

#include <algorithm>
#include <cctype>

#include "config.hpp"

namespace velmora {

namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// A JavaScript string literal for text made of printable ASCII.
std::string js_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string bridge_script(std::string_view token) {
  std::string script = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers[CHANNEL];
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const token = TOKEN;
  const reason = (e) => (e instanceof Error ? e.message : String(e));
  function invoke(command, args) {
    return new Promise((resolve, reject) => {
      let text;
      try {
        text = JSON.stringify(args === undefined ? {} : args);
      } catch (e) {
        reject(reason(e));
        return;
      }
      if (typeof command !== 'string' || typeof text !== 'string') {
        reject('invalid arguments');
        return;
      }
      post([token, command, text]).then(resolve, (e) => reject(reason(e)));
    });
  }
  Object.defineProperty(window, GLOBAL, {
    value: Object.freeze({ invoke }),
    enumerable: false,
    configurable: false,
    writable: false,
  });
})();
)JS";
  auto replace = [&script](std::string_view what, const std::string& with) {
    const auto at = script.find(what);
    script.replace(at, what.size(), with);
  };
  replace("CHANNEL", js_string(kMessageChannel));
  replace("TOKEN", js_string(token));
  replace("GLOBAL", js_string(kBridgeGlobal));
  return script;
}

bool is_app_uri(std::string_view uri) {
  if (!starts_with_nocase(uri, kOrigin)) return false;
  const std::string_view rest = uri.substr(kOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool message_allowed(std::string_view view_uri, std::string_view token, std::string_view expected) {
  if (!is_app_uri(view_uri) || token.size() != expected.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(token[i] ^ expected[i]);
  return diff == 0;
}

Reply dispatch(const std::map<std::string, platform::Command, std::less<>>& commands,
               std::string_view command, std::string_view args_json) {
  const auto it = commands.find(command);
  if (it == commands.end()) return {false, "unknown command: " + std::string(command)};
  return it->second(args_json);
}

Navigation classify_navigation(std::string_view uri, bool user_gesture) {
  if (is_app_uri(uri)) return Navigation::allow;
  if (uri == "about:blank" || uri == "about:srcdoc") return Navigation::allow;
  if (starts_with_nocase(uri, "blob:") && is_app_uri(uri.substr(5))) return Navigation::allow;
  if (starts_with_nocase(uri, "https://") || starts_with_nocase(uri, "http://")) {
    return user_gesture ? Navigation::open_externally : Navigation::refuse;
  }
  return Navigation::refuse;
}

}  // namespace velmora
