#include "bridge.hpp"

#include <gtest/gtest.h>

namespace {

using velmora::Navigation;

TEST(Bridge, DispatchesOnlyRegisteredCommands) {
  std::map<std::string, velmora::platform::Command, std::less<>> commands;
  commands.emplace("echo", [](std::string_view args) {
    return velmora::Reply{true, std::string(args)};
  });
  const auto ok = velmora::dispatch(commands, "echo", "{\"a\":1}");
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.text, "{\"a\":1}");
  for (const char* name : {"save_downloads", "", "Echo", "echo "}) {
    const auto r = velmora::dispatch(commands, name, "{}");
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.text, "unknown command: " + std::string(name));
  }
}

TEST(Bridge, MessagesAreAllowedOnlyFromTheAppWithTheToken) {
  const std::string token = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* uri;
    std::string token;
    bool allowed;
  };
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
  EXPECT_FALSE(velmora::messageAllowed("velmora://app/", "", ""));
}

TEST(Bridge, NavigationStaysInTheApp) {
  struct Case {
    const char* uri;
    bool gesture;
    Navigation expected;
  };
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
