#include "save_download.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using velmora::Reply;

namespace {

// The command resolves the Downloads folder from HOME and the XDG user-dirs file; point both at a
// private folder before anything asks GLib for them.
struct PrivateHome {
  fs::path home;
  PrivateHome() {
    char pattern[] = "/tmp/velmora-home-XXXXXX";
    home = ::mkdtemp(pattern);
    fs::create_directories(home / "config");
    std::ofstream(home / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Saved files\"\n";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  }
  ~PrivateHome() { fs::remove_all(home); }
};
const PrivateHome kHome;

std::vector<unsigned char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SaveDownloadNames, BaseNameIsTheLastComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"page.html", "page.html"},
      {"a/b/c.png", "c.png"},
      {"a\\b\\c.png", "c.png"},
      {"../../etc/passwd", "passwd"},
      {"/etc/passwd", "passwd"},
      {"..\\..\\boot.ini", "boot.ini"},
      {"C:\\Windows\\system.dll", "system.dll"},
      {"C:relative.txt", "relative.txt"},
      {"c:", "velmora-export"},
      {"\\\\server\\share\\f.txt", "f.txt"},
      {"\\\\?\\C:\\dir\\f.txt", "f.txt"},
      {"dir/", "dir"},
      {"dir\\\\", "dir"},
      {"./x/.", "x"},
      {"a/..", "velmora-export"},
      {"../", "velmora-export"},
      {"..", "velmora-export"},
      {".", "velmora-export"},
      {"", "velmora-export"},
      {"///", "velmora-export"},
      {"\\/\\/", "velmora-export"},
      {"....", "...."},
      {".profile", ".profile"},
      {"name:with:colons.txt", "name:with:colons.txt"},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(velmora::downloadBaseName(name), base) << name;
}

TEST(SaveDownloadNames, StemExtensionAndNumbering) {
  struct Case {
    const char* base;
    const char* stem;
    const char* extension;
    const char* second;
  };
  const Case cases[] = {
      {"page.html", "page", ".html", "page (2).html"},
      {"a.b.png", "a.b", ".png", "a.b (2).png"},
      {".profile", ".profile", "", ".profile (2)"},
      {"noext", "noext", "", "noext (2)"},
      {"name.", "name", ".", "name (2)."},
      {"...", "..", ".", ".. (2)."},
      {".a.b", ".a", ".b", ".a (2).b"},
  };
  for (const auto& c : cases) {
    const auto parts = velmora::splitExtension(c.base);
    EXPECT_EQ(parts.stem, c.stem) << c.base;
    EXPECT_EQ(parts.extension, c.extension) << c.base;
    EXPECT_EQ(velmora::numberedName(parts, 1), c.base);
    EXPECT_EQ(velmora::numberedName(parts, 2), c.second);
  }
  EXPECT_EQ(velmora::numberedName({"page", ".html"}, 999), "page (999).html");
}

TEST(SaveDownloadNames, DownloadsFolderResolution) {
  using O = std::optional<std::string>;
  struct Case {
    O xdg;
    O home;
    std::optional<fs::path> folder;
  };
  const Case cases[] = {
      {"/home/u/Downloads", "/home/u", fs::path("/home/u/Downloads")},
      {"/data/incoming", "/home/u", fs::path("/data/incoming")},
      {std::nullopt, "/home/u", fs::path("/home/u/Downloads")},
      {"", "/home/u", fs::path("/home/u/Downloads")},
      {"/home/u", "/home/u", fs::path("/home/u/Downloads")},
      {"/home/u/", "/home/u", fs::path("/home/u/Downloads")},
      {"/home/./u", "/home/u/", fs::path("/home/u/Downloads")},
      {"relative/dir", "/home/u", fs::path("/home/u/Downloads")},
      {"/data/incoming", std::nullopt, fs::path("/data/incoming")},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, "", std::nullopt},
      {"", "relative", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmora::resolveDownloadsFolder(c.xdg, c.home), c.folder)
        << c.xdg.value_or("(unset)") << " / " << c.home.value_or("(unset)");
  }
}

TEST(SaveDownloadNames, InvalidUtf8BecomesReplacementCharacters) {
  EXPECT_EQ(velmora::toValidUtf8("plain é €"), "plain é €");
  EXPECT_EQ(velmora::toValidUtf8("a\xff"
                                 "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(velmora::toValidUtf8("\xc3"), "\xEF\xBF\xBD");                  // cut short
  EXPECT_EQ(velmora::toValidUtf8("\xc0\xaf"), "\xEF\xBF\xBD\xEF\xBF\xBD");  // overlong
  EXPECT_EQ(velmora::toValidUtf8("\xed\xa0\x80"),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(velmora::toValidUtf8("\xf0\x9f\x98\x80"), "\xf0\x9f\x98\x80");
}

class SaveInto : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-save-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    folder = root / "Downloads";
  }
  void TearDown() override {
    std::error_code ec;
    for (const auto& p : fs::recursive_directory_iterator(root, ec)) {
      fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
  }
  Reply save(const std::string& name, const std::string& data) {
    const auto b = bytes(data);
    return velmora::saveInto(folder, name, b);
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& p : fs::directory_iterator(folder)) names.insert(p.path().filename().string());
    return names;
  }
  fs::path root, folder;
};

TEST_F(SaveInto, NumbersClashesAndTakesTheLowestFreeName) {
  Reply first = save("page.html", "one");
  ASSERT_TRUE(first.ok) << first.text;
  EXPECT_EQ(first.text, (folder / "page.html").string());  // the folder is created on the way
  Reply second = save("page.html", "two");
  ASSERT_TRUE(second.ok) << second.text;
  EXPECT_EQ(second.text, (folder / "page (2).html").string());
  EXPECT_EQ(save("page.html", "three").text, (folder / "page (3).html").string());
  EXPECT_EQ(readText(folder / "page.html"), "one");
  EXPECT_EQ(readText(folder / "page (2).html"), "two");

  fs::remove(folder / "page.html");
  EXPECT_EQ(save("page.html", "again").text, (folder / "page.html").string());
  EXPECT_EQ(readText(folder / "page.html"), "again");
  fs::remove(folder / "page (2).html");
  EXPECT_EQ(save("page.html", "gap").text, (folder / "page (2).html").string());
}

TEST_F(SaveInto, HostileNamesStayInTheFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"../../escape.txt", "escape.txt"}, {"/etc/cron.d/job", "job"},
      {"..\\..\\win.ini", "win.ini"},     {"C:\\Users\\x\\drive.txt", "drive.txt"},
      {"..", "velmora-export"},           {"///", "velmora-export (2)"},
      {"", "velmora-export (3)"},
  };
  for (const auto& [name, file] : cases) {
    const Reply r = save(name, "x");
    ASSERT_TRUE(r.ok) << name << ": " << r.text;
    EXPECT_EQ(fs::path(r.text).parent_path(), folder) << name;
    EXPECT_EQ(fs::path(r.text).filename(), file) << name;
  }
  EXPECT_FALSE(fs::exists(root / "escape.txt"));
  EXPECT_EQ(files().size(), 7u);
}

TEST_F(SaveInto, DotNamesKeepTheirShape) {
  EXPECT_EQ(fs::path(save(".profile", "a").text).filename(), ".profile");
  EXPECT_EQ(fs::path(save(".profile", "b").text).filename(), ".profile (2)");
  EXPECT_EQ(fs::path(save("name.", "a").text).filename(), "name.");
  EXPECT_EQ(fs::path(save("name.", "b").text).filename(), "name (2).");
  EXPECT_EQ(fs::path(save("....", "a").text).filename(), "....");
  EXPECT_EQ(fs::path(save("....", "b").text).filename(), "... (2).");
}

TEST_F(SaveInto, NeverTouchesWhatIsAlreadyThere) {
  fs::create_directories(folder);
  std::ofstream(folder / "keep.txt") << "precious";
  fs::create_symlink(root / "target.txt", folder / "link.txt");  // dangling
  fs::create_directory(folder / "dir.txt");

  EXPECT_EQ(fs::path(save("keep.txt", "new").text).filename(), "keep (2).txt");
  EXPECT_EQ(readText(folder / "keep.txt"), "precious");
  EXPECT_EQ(fs::path(save("link.txt", "new").text).filename(), "link (2).txt");
  EXPECT_FALSE(fs::exists(root / "target.txt"));
  EXPECT_EQ(fs::path(save("dir.txt", "new").text).filename(), "dir (2).txt");
}

TEST_F(SaveInto, BadNamesFailWithTheSystemsText) {
  const Reply nul = save(std::string("a\0b.txt", 7), "x");
  EXPECT_FALSE(nul.ok);
  EXPECT_EQ(nul.text, "Invalid argument");
  const Reply longName = save(std::string(300, 'n') + ".txt", "x");
  EXPECT_FALSE(longName.ok);
  EXPECT_EQ(longName.text, "File name too long");
  fs::create_directories(folder);
  EXPECT_TRUE(files().empty());
}

TEST_F(SaveInto, StopsAfter999Names) {
  fs::create_directories(folder);
  const velmora::StemExtension parts{"full", ".png"};
  for (int n = 1; n <= velmora::kMaxNumberedNames; ++n) {
    std::ofstream(folder / velmora::numberedName(parts, n)) << n;
  }
  const Reply r = save("full.png", "x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "too many files with that name");
  EXPECT_EQ(files().size(), 999u);
  EXPECT_EQ(readText(folder / "full (999).png"), "999");

  fs::remove(folder / "full (998).png");
  EXPECT_EQ(fs::path(save("full.png", "x").text).filename(), "full (998).png");
}

TEST_F(SaveInto, ConcurrentSavesOfOneNameLeaveDistinctFiles) {
  constexpr int kThreads = 64;
  std::vector<Reply> replies(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back(
          [this, i, &replies] { replies[i] = save("same.bin", "payload " + std::to_string(i)); });
    }
  }
  std::set<std::string> paths;
  for (int i = 0; i < kThreads; ++i) {
    ASSERT_TRUE(replies[i].ok) << replies[i].text;
    paths.insert(replies[i].text);
    EXPECT_EQ(readText(replies[i].text), "payload " + std::to_string(i));
  }
  EXPECT_EQ(paths.size(), static_cast<std::size_t>(kThreads));
  EXPECT_EQ(files().size(), static_cast<std::size_t>(kThreads));
}

// Runs `body` in a child process (as an unprivileged user when the tests run as root, since root
// ignores folder permissions) and returns the reply it wrote back.
Reply inChild(const std::function<Reply()>& body) {
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {false, "pipe failed"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const Reply r = body();
    const std::string out = (r.ok ? "1" : "0") + r.text;
    ssize_t ignored = ::write(pipefd[1], out.data(), out.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(pipefd[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return {false, "child failed"};
  return {out[0] == '1', out.substr(1)};
}

TEST_F(SaveInto, ReadOnlyFoldersGiveTheSystemsText) {
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  const Reply create = inChild([this] { return save("page.html", "x"); });
  EXPECT_FALSE(create.ok);
  EXPECT_EQ(create.text, "Permission denied");

  // The Downloads folder is missing and cannot be made.
  folder = folder / "inner" / "Downloads";
  const Reply make = inChild([this] { return save("page.html", "x"); });
  EXPECT_FALSE(make.ok);
  EXPECT_EQ(make.text, "Permission denied");
  EXPECT_FALSE(fs::exists(folder.parent_path()));
}

TEST_F(SaveInto, AFailedWriteReportsAndKeepsTheFile) {
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::all);
  const Reply r = inChild([this] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return save("big.bin", "more than four bytes");
  });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "File too large");
  EXPECT_EQ(readText(folder / "big.bin"), "more");
}

TEST(SaveDownloadCommand, RejectsMalformedArguments) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"a\",\"data\":[1]} x", "invalid arguments: arguments are not JSON"},
      {"[]", "invalid arguments: name must be a string and data a list"},
      {"5", "invalid arguments: name must be a string and data a list"},
      {"{\"name\":\"a\"}", "invalid arguments: data is missing"},
      {"{\"data\":[1]}", "invalid arguments: name is missing"},
      {"{\"name\":1,\"data\":[1]}", "invalid arguments: name must be a string and data a list"},
      {"{\"name\":[\"a\"],\"data\":[1]}",
       "invalid arguments: name must be a string and data a list"},
      {"{\"name\":\"a\",\"data\":\"AQI=\"}",
       "invalid arguments: name must be a string and data a list"},
      {"{\"name\":\"a\",\"data\":{\"0\":1}}",
       "invalid arguments: name must be a string and data a list"},
      {"{\"name\":\"a\",\"data\":[256]}",
       "invalid arguments: data must be a list of integers 0 to 255"},
      {"{\"name\":\"a\",\"data\":[-1]}",
       "invalid arguments: data must be a list of integers 0 to 255"},
      {"{\"name\":\"a\",\"data\":[1.5]}",
       "invalid arguments: data must be a list of integers 0 to 255"},
      {"{\"name\":\"a\",\"data\":[\"1\"]}",
       "invalid arguments: data must be a list of integers 0 to 255"},
      {"{\"name\":\"a\",\"data\":[[1]]}",
       "invalid arguments: data must be a list of integers 0 to 255"},
      {"{\"name\":\"a\",\"data\":[null]}",
       "invalid arguments: data must be a list of integers 0 to 255"},
      {"{\"name\":\"a\",\"name\":\"b\",\"data\":[]}", "invalid arguments: repeated argument name"},
      {"{\"name\":\"\\ud800\",\"data\":[]}", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"\\udc00\",\"data\":[]}", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"a\",\"data\":[01]}",
       "invalid arguments: data must be a list of integers 0 to 255"},
      {"{\"name\":\"a\",\"data\":[1e2]}",
       "invalid arguments: data must be a list of integers 0 to 255"},
      {"{\"name\":\"a\",\"data\":[1,]}", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"a\",\"data\":[1 2]}", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"a\",\"data\":[1]", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"a\nb\",\"data\":[1]}", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"a\",\"data\":[1],\"x\":tru}", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"a\",\"data\":[1],\"x\":-}", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"a\",\"data\":[1],\"x\":" + std::string(100, '[') + std::string(100, ']') + "}",
       "invalid arguments: arguments are nested too deeply"},
  };
  for (const auto& [args, error] : cases) {
    const Reply r = velmora::saveDownload(args);
    EXPECT_FALSE(r.ok) << args;
    EXPECT_EQ(r.text, error) << args;
  }
  EXPECT_FALSE(fs::exists(kHome.home / "Saved files"));
}

TEST(SaveDownloadCommand, SavesIntoTheUsersDownloadsFolder) {
  const Reply r = velmora::saveDownload(
      " { \"data\" : [ 0 , 1,255,10 ] , \"other\":{\"data\":[999.5e-3,true,null],\"name\":7},"
      "\"name\":\"../r\\u00e9sum\\u00e9 \\ud83d\\ude00\\t\\\"q\\\".bin\"}\n");
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, (kHome.home / "Saved files" / "résumé 😀\t\"q\".bin").string());
  EXPECT_EQ(readText(r.text), std::string("\x00\x01\xff\x0a", 4));
  const Reply empty = velmora::saveDownload("{\"name\":\"empty.bin\",\"data\":[]}");
  ASSERT_TRUE(empty.ok) << empty.text;
  EXPECT_EQ(readText(empty.text), "");
}

}  // namespace
