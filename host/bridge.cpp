/*
 * Builds the script that gives the page its bridge object, decides which messages and navigations
 * the host accepts, and runs commands by name. The script is a template whose placeholders are
 * filled from the configuration constants and this run's token. The page's calls come back as
 * token, command and arguments, and must pass messageAllowed before dispatch runs them. isAppUri
 * underlies both the message check and classifyNavigation.
 */
#include "bridge.hpp"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "config.hpp"

namespace velmora {

namespace {

bool startsWithNocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// A JavaScript string literal for text made of printable ASCII.
std::string jsString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // Only quotes and backslashes are escaped, which is enough for the printable ASCII this is
    // given.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string bridgeScript(std::string_view token) {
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
      if (text.length > LIMIT) {
        reject(TOO_LARGE);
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
  // Each placeholder appears once in the template, and only its first occurrence is replaced.
  auto replace = [&script](std::string_view what, const std::string& with) {
    const auto at = script.find(what);
    script.replace(at, what.size(), with);
  };
  replace("CHANNEL", jsString(kMessageChannel));
  replace("TOKEN", jsString(token));
  replace("GLOBAL", jsString(kBridgeGlobal));
  replace("LIMIT", std::to_string(kMaxArgumentBytes));
  replace("TOO_LARGE", jsString(kArgumentsTooLarge));
  return script;
}

bool isAppUri(std::string_view uri) {
  if (!startsWithNocase(uri, kOrigin)) return false;
  const std::string_view rest = uri.substr(kOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

bool messageAllowed(std::string_view viewUri, std::string_view token, std::string_view expected) {
  // An empty expected token would let an empty token through, so it refuses every message.
  if (!isAppUri(viewUri) || token.size() != expected.size() || expected.empty()) return false;
  // Every byte is compared before the answer, so the time taken does not depend on where the
  // tokens first differ.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < token.size(); ++i)
    diff |= static_cast<unsigned char>(token[i] ^ expected[i]);
  return diff == 0;
}

Reply dispatch(const std::map<std::string, platform::Command, std::less<>>& commands,
               std::string_view command, std::string_view argsJson) {
  const auto it = commands.find(command);
  if (it == commands.end()) return {false, "unknown command: " + std::string(command)};
  // The size is checked after the name lookup, so an unknown name is reported as such even with
  // oversized arguments.
  if (argsJson.size() > kMaxArgumentBytes) return {false, std::string(kArgumentsTooLarge)};
  return it->second(argsJson);
}

std::string downloadFailedScript(std::string_view name, std::string_view error) {
  const nlohmann::json detail = {{"name", name}, {"error", error}};
  // ASCII only, with invalid UTF-8 replaced: the text is safe inside a script whatever the name.
  const std::string literal = detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
  return "window.dispatchEvent(new CustomEvent(" + jsString(kDownloadFailedEvent) +
         ", { detail: " + literal + " }));";
}

Navigation classifyNavigation(std::string_view uri, bool userGesture) {
  if (isAppUri(uri)) return Navigation::Allow;
  if (uri == "about:blank" || uri == "about:srcdoc") return Navigation::Allow;
  if (startsWithNocase(uri, "blob:") && isAppUri(uri.substr(5))) return Navigation::Allow;
  if (startsWithNocase(uri, "https://") || startsWithNocase(uri, "http://")) {
    // Web links open in the system browser only when the user followed them; a navigation to the
    // web without a gesture is refused.
    return userGesture ? Navigation::OpenExternally : Navigation::Refuse;
  }
  return Navigation::Refuse;
}

}  // namespace velmora
