/*
 * Tests the checks the bridge makes between the page and the host. dispatch looks a command up by
 * its exact name and refuses arguments past kMaxArgumentBytes before calling it.
 * downloadFailedScript builds an event script whose detail is JSON written in printable ASCII.
 * messageAllowed requires the app's own origin and an exactly matching token. classifyNavigation
 * sorts a target into allow, open externally or refuse. Each is a pure function of its inputs, so
 * every test is a table of cases.
 */
#include "bridge.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace {

using velmora::Navigation;

TEST(Bridge, DispatchesOnlyRegisteredCommands) {
  // std::less<> lets the map find string_view names without building strings.
  std::map<std::string, velmora::platform::Command, std::less<>> commands;
  commands.emplace("echo", [](std::string_view args) {
    return velmora::Reply{true, std::string(args)};
  });
  const auto ok = velmora::dispatch(commands, "echo", "{\"a\":1}");
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.text, "{\"a\":1}");
  // Near misses by case, trailing space, plural or emptiness all fail, and the reply names the
  // command exactly as it was given.
  for (const char* name : {"save_downloads", "", "Echo", "echo "}) {
    const auto r = velmora::dispatch(commands, name, "{}");
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.text, "unknown command: " + std::string(name));
  }
}

TEST(Bridge, ArgumentsPastTheBoundAreRefusedBeforeTheCommandSeesThem) {
  int calls = 0;
  std::map<std::string, velmora::platform::Command, std::less<>> commands;
  commands.emplace("count", [&calls](std::string_view args) {
    ++calls;
    return velmora::Reply{true, std::to_string(args.size())};
  });
  // The bound is inclusive: exactly kMaxArgumentBytes is passed on, one more is refused, and calls
  // staying at 1 shows the refused call never reached the command.
  const std::string atBound(velmora::kMaxArgumentBytes, ' ');
  const auto taken = velmora::dispatch(commands, "count", atBound);
  EXPECT_TRUE(taken.ok);
  EXPECT_EQ(taken.text, std::to_string(velmora::kMaxArgumentBytes));
  const std::string past(velmora::kMaxArgumentBytes + 1, ' ');
  const auto refused = velmora::dispatch(commands, "count", past);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, velmora::kArgumentsTooLarge);
  EXPECT_EQ(calls, 1);
}

// The page learns of a refused download through a script; the name in it is the page's own text
// or a file system's, so whatever it holds must stay inside the event's detail.
TEST(Bridge, DownloadFailedScriptCarriesAnyNameSafely) {
  // Each name is paired with what the page reads after parsing: the byte 0xFF comes back as U+FFFD
  // (EF BF BD), while U+2028 and the line break survive as text.
  const std::pair<std::string, std::string> cases[] = {
      {"plain.png", "plain.png"},
      {"quote\"); alert(1); (\"", "quote\"); alert(1); (\""},
      {"line\nbreak</script>", "line\nbreak</script>"},
      {"sep\xE2\x80\xA8"
       "arator",
       "sep\xE2\x80\xA8"
       "arator"},
      {"bad\xFF"
       "byte",
       "bad\xEF\xBF\xBD"
       "byte"},
      {"", ""},
  };
  const std::string prefix =
      "window.dispatchEvent(new CustomEvent(\"velmora:downloadFailed\", { detail: ";
  const std::string suffix = " }));";
  for (const auto& [name, seen] : cases) {
    const std::string script = velmora::downloadFailedScript(name, "too many files with that name");
    ASSERT_TRUE(script.starts_with(prefix)) << script;
    ASSERT_TRUE(script.ends_with(suffix)) << script;
    // All bytes in 0x20..0x7E means every control and non-ASCII character is written as an escape,
    // so nothing in the name can end the string or the script line.
    EXPECT_TRUE(
        std::all_of(script.begin(), script.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        << "only printable ASCII: " << script;
    // With exceptions off, bad JSON parses to a discarded value, which fails is_object.
    const auto detail = nlohmann::json::parse(
        script.substr(prefix.size(), script.size() - prefix.size() - suffix.size()), nullptr,
        false);
    ASSERT_TRUE(detail.is_object()) << script;
    EXPECT_EQ(detail.value("name", "?"), seen);
    EXPECT_EQ(detail.value("error", "?"), "too many files with that name");
  }
}

TEST(Bridge, MessagesAreAllowedOnlyFromTheAppWithTheToken) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* uri;
    std::string token;
    bool allowed;
  };
  // The token must match in both length and content, the scheme must be velmora, and the host
  // exactly "app", with no longer name and no user part; a fragment does not matter.
  const Case cases[] = {
      {"velmora://app/index.html", token, true},
      {"velmora://app/", token, true},
      {"velmora://app/#read=x", token, true},
      {"velmora://app/index.html", token.substr(0, 31) + "0", false},
      {"velmora://app/index.html", "", false},
      {"velmora://app/index.html", token + "0", false},
      {"velmora://apps/index.html", token, false},
      {"velmora://app.example.com/", token, false},
      {"velmora://app@evil/", token, false},
      {"https://app/index.html", token, false},
      {"about:blank", token, false},
      {"", token, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmora::messageAllowed(c.uri, c.token, token), c.allowed) << c.uri << " " << c.token;
  }
  // An empty expected token refuses even an empty one, so a host that has no token accepts no
  // message.
  EXPECT_FALSE(velmora::messageAllowed("velmora://app/", "", ""));
}

TEST(Bridge, NavigationStaysInTheApp) {
  struct Case {
    const char* uri;
    bool gesture;
    Navigation expected;
  };
  // App pages, the app's blobs and about:blank are allowed with or without a gesture; http and
  // https open externally only after a gesture and are refused without one; schemes compare
  // case-insensitively.
  const Case cases[] = {
      {"velmora://app/index.html", false, Navigation::Allow},
      {"velmora://app/read?x=1", true, Navigation::Allow},
      {"VELMORA://APP/index.html", false, Navigation::Allow},
      {"blob:velmora://app/5f1c", false, Navigation::Allow},
      {"about:blank", false, Navigation::Allow},
      {"https://example.org/", true, Navigation::OpenExternally},
      {"http://example.org/", true, Navigation::OpenExternally},
      {"HTTPS://example.org/", true, Navigation::OpenExternally},
      {"https://example.org/", false, Navigation::Refuse},
      {"velmora://other/index.html", true, Navigation::Refuse},
      {"blob:https://example.org/5f1c", true, Navigation::Refuse},
      {"file:///etc/passwd", true, Navigation::Refuse},
      {"data:text/html,<p>x", true, Navigation::Refuse},
      {"javascript:alert(1)", true, Navigation::Refuse},
      {"mailto:a@example.org", true, Navigation::Refuse},
      {"", false, Navigation::Refuse},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmora::classifyNavigation(c.uri, c.gesture), c.expected) << c.uri;
  }
}

}  // namespace
