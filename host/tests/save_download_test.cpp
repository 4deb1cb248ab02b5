/*
 * Tests the download-saving code from the pure name rules up to the JSON command. Name helpers
 * (base name, stem and extension, numbering, character cleaning, UTF-8 repair) and the
 * Downloads-folder parsers are checked against tables. The SaveInto fixture then saves into a
 * fresh temporary folder, using child processes where a failure needs lowered rights or limits.
 * The SaveDownloadCommand tests go through saveDownload, which finds its folder from HOME and the
 * user-dirs file, so they rely on kHome having pointed both at a private tree before any test
 * runs, and on each test that moves the setting restoring it.
 */
#include "save_download.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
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
  // Its user-dirs file names "$HOME/Saved files", so the command tests expect their files there.
  fs::path home;
  PrivateHome() {
    char pattern[] = "/tmp/velmora-home-XXXXXX";
    home = ::mkdtemp(pattern);
    fs::create_directories(home / "config");
    std::ofstream(home / "config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Saved files\"\n";
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  }
  // Removed at program exit, after every test has run.
  ~PrivateHome() { fs::remove_all(home); }
};
// A namespace-scope constant, so the environment is set during static initialization, before main
// starts the tests.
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
  // The split is at the last dot, except that a leading dot belongs to the stem: ".profile" has no
  // extension, ".a.b" splits into ".a" and ".b", and "..." into ".." and ".".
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
    // Number 1 gives the base back unchanged; later numbers go between stem and extension.
    EXPECT_EQ(velmora::numberedName(parts, 1), c.base);
    EXPECT_EQ(velmora::numberedName(parts, 2), c.second);
  }
  EXPECT_EQ(velmora::numberedName({"page", ".html"}, 999), "page (999).html");
}

TEST(SaveDownloadNames, UnsafeCharactersBecomeUnderscores) {
  // Each unsafe character becomes one underscore whatever its byte length: the two-byte U+0085 and
  // the three-byte U+202E each give a single "_", and only the \x1b byte of "\x1b[31m" is
  // replaced. Invalid bytes and NUL pass through here; NUL is refused later, when saving.
  const std::pair<std::string, std::string> cases[] = {
      {"line\nbreak.txt", "line_break.txt"},
      {"crlf\r\n.txt", "crlf__.txt"},
      {"tab\there", "tab_here"},
      {"bell\a\x1b[31m.txt", "bell__[31m.txt"},
      {"del\x7f", "del_"},
      {"next\xc2\x85line", "next_line"},  // U+0085
      {"c1\xc2\x80\xc2\x9f", "c1__"},     // U+0080, U+009F
      {"invoice\xe2\x80\xae"
       "fdp.exe",
       "invoice_fdp.exe"},  // U+202E right-to-left override
      {"a\xe2\x80\xaa"
       "b\xe2\x80\xac"
       "c",
       "a_b_c"},                                     // U+202A, U+202C
      {"\xe2\x81\xa6x\xe2\x81\xa9.png", "_x_.png"},  // U+2066, U+2069 isolates
      {"\xe2\x80\x8ertl\xe2\x80\x8f", "_rtl_"},      // U+200E, U+200F marks
      {"alm\xd8\x9c.txt", "alm_.txt"},               // U+061C
      {"ls\xe2\x80\xa8ps\xe2\x80\xa9", "ls_ps_"},    // U+2028, U+2029
      {"dir\n/name.txt", "name.txt"},                // only the last component counts
      {"\n", "_"},
      // Letters, joiners and neighbours of the unsafe ranges stay.
      {"r\xc3\xa9sum\xc3\xa9.pdf", "r\xc3\xa9sum\xc3\xa9.pdf"},
      {"zwj\xe2\x80\x8d\xe2\x80\xaf\xe2\x80\xb0",
       "zwj\xe2\x80\x8d\xe2\x80\xaf\xe2\x80\xb0"},  // U+200D U+202F U+2030
      {"\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b",
       "\xe2\x81\xa5\xe2\x81\xaa\xd8\x9b"},  // U+2065 U+206A U+061B
      {"raw\xff\xc2", "raw\xff\xc2"},
      {std::string("nul\0kept", 9), std::string("nul\0kept", 9)},
  };
  for (const auto& [name, base] : cases) EXPECT_EQ(velmora::downloadBaseName(name), base) << name;
}

std::string repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

TEST(SaveDownloadNames, NumberedNamesFitTheLengthLimitTheFirstNameMet) {
  const std::string e = "\xc3\xa9";  // two bytes
  struct Case {
    const char* what;
    velmora::StemExtension parts;
    int n;
    std::string expected;
  };
  // Cuts come off the stem's end so the numbered name is at most 255 bytes: 251 + 4 leaves 247
  // stem bytes for " (2)" plus ".txt", and " (999)" is two bytes longer, leaving 245. With é
  // taking two bytes, 255 - 8 = 247 would end inside one, so the stem backs off to 246 bytes, "xy"
  // plus 122 é. A long extension does not cut the stem to nothing, and number 1 is never cut.
  const Case cases[] = {
      {"fits as it is", {"page", ".html"}, 2, "page (2).html"},
      {"at the limit", {std::string(251, 'a'), ".txt"}, 2, std::string(247, 'a') + " (2).txt"},
      {"three digits", {std::string(251, 'a'), ".txt"}, 999, std::string(245, 'a') + " (999).txt"},
      {"no extension", {std::string(255, 'b'), ""}, 12, std::string(250, 'b') + " (12)"},
      {"never inside a character",
       {"xy" + repeat(e, 125), ".txt"},
       2,
       "xy" + repeat(e, 122) + " (2).txt"},
      {"extension leaves no room",
       {"s", "." + std::string(251, 'e')},
       2,
       "s (2)." + std::string(251, 'e')},
      {"the plain name is never cut",
       {std::string(300, 'c'), ".txt"},
       1,
       std::string(300, 'c') + ".txt"},
  };
  for (const auto& c : cases) {
    const std::string name = velmora::numberedName(c.parts, c.n);
    EXPECT_EQ(name, c.expected) << c.what;
    // Repairing the result must change nothing, so no cut left a partial character.
    EXPECT_EQ(velmora::toValidUtf8(name), name) << c.what;
  }
}

TEST(SaveDownloadNames, DownloadFolderFromTheUserDirsFile) {
  using O = std::optional<std::string>;
  struct Case {
    std::string text;
    O folder;
  };
  // The last well-formed XDG_DOWNLOAD_DIR line wins, and a later relative one is ignored ("/good"
  // survives "relative"). $HOME expands only when followed by "/" or the end, a trailing slash is
  // dropped, a backslash escapes a quote or backslash, a missing closing quote runs to the line's
  // end, and a line without "=" or quotes counts for nothing.
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/u/Downloads"},
      {"XDG_DOWNLOAD_DIR=\"/data/in\"", "/data/in"},
      {"# written by xdg-user-dirs-update\n  \tXDG_DOWNLOAD_DIR = \"$HOME/Saved files\"\n",
       "/home/u/Saved files"},
      {"XDG_DOWNLOAD_DIR=\"/first\"\nXDG_DOWNLOAD_DIR=\"/second\"\n", "/second"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"", "/home/u"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", "/home/u"},
      {"XDG_DOWNLOAD_DIR=\"/data/in/\"", "/data/in"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\" \\\\c\"", "/home/u/a \"b\" \\c"},
      {"XDG_DOWNLOAD_DIR=\"/unterminated", "/unterminated"},
      {"XDG_DOWNLOAD_DIR=\"/data/\xff\xfe\"", "/data/\xff\xfe"},
      {"XDG_DOWNLOAD_DIR=\"/kept\"\r\n", "/kept"},
      {"XDG_DOWNLOAD_DIR=\"/good\"\nXDG_DOWNLOAD_DIR=\"relative\"\n", "/good"},
      {"", std::nullopt},
      {"# XDG_DOWNLOAD_DIR=\"/commented\"", std::nullopt},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"", std::nullopt},
      {"XDG_DOWNLOAD_DIRS=\"/other\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEWORK\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"Downloads\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=/unquoted", std::nullopt},
      {"XDG_DOWNLOAD_DIR \"/no-equals\"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmora::userDirsDownload(c.text, "/home/u"), c.folder) << c.text;
  }
  // With no home to expand $HOME into, the line gives no folder.
  EXPECT_EQ(velmora::userDirsDownload("XDG_DOWNLOAD_DIR=\"$HOME/x\"", ""), std::nullopt);
}

TEST(SaveDownloadNames, DownloadsFolderResolution) {
  using O = std::optional<std::string>;
  struct Case {
    O xdg;
    O home;
    std::optional<fs::path> folder;
  };
  // The user-dirs path wins only when it is absolute and not the home folder itself, compared
  // after normalizing ("/home/./u" against "/home/u/"); otherwise the answer is HOME/Downloads,
  // and with neither a usable path nor an absolute home there is none.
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
  // Each byte that cannot start or continue a valid sequence becomes its own U+FFFD: the overlong
  // pair gives two, the encoded surrogate three, the lone lead byte one.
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

// Each test gets its own root under /tmp with mode 755, so read-only tests can tighten the folder
// below it; folder starts out missing and saveInto creates it.
class SaveInto : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-save-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    folder = root / "Downloads";
  }
  // Owner rights are added back throughout before removal, since a read-only folder's entries
  // cannot be deleted; error codes keep teardown from throwing on whatever a test left behind.
  void TearDown() override {
    std::error_code ec;
    for (const auto& p : fs::recursive_directory_iterator(root, ec)) {
      fs::permissions(p.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root, ec);
  }
  // On success the reply text is the saved path, otherwise the error message.
  Reply save(const std::string& name, const std::string& data) {
    const auto b = bytes(data);
    return velmora::saveInto(folder, name, b);
  }
  // Throws if the folder does not exist yet, so tests create it or save first.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& p : fs::directory_iterator(folder)) names.insert(p.path().filename().string());
    return names;
  }
  fs::path root, folder;
};

// Each save looks for the lowest free number from the start: freeing page.html makes it the next
// name, and freeing "(2)" while "(3)" exists makes "(2)" next.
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
  // The names "..", "///" and "" all reduce to velmora-export, so they take numbers 1, 2 and 3 in
  // order; eight saves leave eight files, none above the folder.
  const std::pair<const char*, const char*> cases[] = {
      {"../../escape.txt", "escape.txt"}, {"/etc/cron.d/job", "job"},
      {"..\\..\\win.ini", "win.ini"},     {"C:\\Users\\x\\drive.txt", "drive.txt"},
      {"..", "velmora-export"},           {"///", "velmora-export (2)"},
      {"", "velmora-export (3)"},         {"evil\xe2\x80\xaetxt.exe", "evil_txt.exe"},
  };
  for (const auto& [name, file] : cases) {
    const Reply r = save(name, "x");
    ASSERT_TRUE(r.ok) << name << ": " << r.text;
    EXPECT_EQ(fs::path(r.text).parent_path(), folder) << name;
    EXPECT_EQ(fs::path(r.text).filename(), file) << name;
  }
  EXPECT_FALSE(fs::exists(root / "escape.txt"));
  EXPECT_EQ(files().size(), 8u);
}

TEST_F(SaveInto, DotNamesKeepTheirShape) {
  // "...." splits into stem "..." and extension ".", so its second copy is "... (2).".
  EXPECT_EQ(fs::path(save(".profile", "a").text).filename(), ".profile");
  EXPECT_EQ(fs::path(save(".profile", "b").text).filename(), ".profile (2)");
  EXPECT_EQ(fs::path(save("name.", "a").text).filename(), "name.");
  EXPECT_EQ(fs::path(save("name.", "b").text).filename(), "name (2).");
  EXPECT_EQ(fs::path(save("....", "a").text).filename(), "....");
  EXPECT_EQ(fs::path(save("....", "b").text).filename(), "... (2).");
}

TEST_F(SaveInto, NeverTouchesWhatIsAlreadyThere) {
  // A regular file, a dangling symlink and a directory each hold their name: the save moves to
  // number 2, the link is not followed (its target never appears), and the existing file keeps its
  // bytes.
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

TEST_F(SaveInto, ANumberedCopyOfTheLongestNameStillSaves) {
  // Its numbered copy must be cut to 247 stem bytes to fit, and still be written.
  const std::string name = std::string(251, 'l') + ".bin";  // 255 bytes, as long as names go
  ASSERT_TRUE(save(name, "one").ok);
  const Reply second = save(name, "two");
  ASSERT_TRUE(second.ok) << second.text;
  EXPECT_EQ(fs::path(second.text).filename(), std::string(247, 'l') + " (2).bin");
  EXPECT_EQ(readText(second.text), "two");
  EXPECT_EQ(readText(folder / name), "one");
}

// The page sees the path as valid UTF-8; the file system keeps the bytes it has. Whoever writes
// to the file must use the real path (page-started downloads do).
TEST_F(SaveInto, AFolderNameThatIsNotUtf8KeepsItsRealPath) {
  // The \xff byte makes the folder name invalid UTF-8; saveFileInto reports the real path, while
  // saveInto's reply text shows the folder with U+FFFD.
  folder = root / "Downl\xffoads";
  const velmora::SaveResult saved = velmora::saveFileInto(folder, "page.html", bytes("x"));
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(saved.path, folder / "page.html");
  EXPECT_EQ(readText(saved.path), "x");
  // page.html already exists from the save above, so this save is numbered 2.
  const Reply shown = save("page.html", "y");
  ASSERT_TRUE(shown.ok) << shown.text;
  EXPECT_EQ(shown.text, (root / "Downl\xEF\xBF\xBDoads" / "page (2).html").string());
  EXPECT_EQ(readText(folder / "page (2).html"), "y");
  // Nothing was created under the repaired spelling.
  EXPECT_FALSE(fs::exists(root / "Downl\xEF\xBF\xBDoads"));
}

// Page-started downloads into a folder whose name is not valid UTF-8 are written to a staging file
// and moved onto the reserved one at the end: from the same file system, and from another one
// (/dev/shm is memory), where the bytes are copied instead.
TEST_F(SaveInto, AStagedFileMovesOntoItsReservedPlace) {
  // Reserves page.html with an empty file, the place the staged bytes later move onto.
  const velmora::SaveResult reserved =
      velmora::saveFileInto(root / "Downl\xffoads", "page.html", {});
  ASSERT_TRUE(reserved.ok) << reserved.error;
  // Staging files live under HOME's .cache, the private home here, with valid UTF-8 paths, and
  // each call gives a new one.
  const auto staged = velmora::platform::createStagingFile();
  ASSERT_TRUE(staged.has_value());
  EXPECT_EQ(velmora::toValidUtf8(staged->string()), staged->string());
  EXPECT_EQ(staged->parent_path(), kHome.home / ".cache" / "velmora" / "downloads");
  EXPECT_NE(velmora::platform::createStagingFile(), staged);
  std::ofstream(*staged) << "from the same file system";
  // moveOnto answers "" on success and removes the source.
  EXPECT_EQ(velmora::platform::moveOnto(*staged, reserved.path), "");
  EXPECT_EQ(readText(reserved.path), "from the same file system");
  EXPECT_FALSE(fs::exists(*staged));

  // A temporary file in /dev/shm forces the move across file systems; all 200000 bytes must arrive
  // and the source must still disappear.
  char pattern[] = "/dev/shm/velmora-staged-XXXXXX";
  const int fd = ::mkstemp(pattern);
  ASSERT_GE(fd, 0);
  ::close(fd);
  std::ofstream(pattern) << std::string(200000, 'z');
  EXPECT_EQ(velmora::platform::moveOnto(pattern, reserved.path), "");
  EXPECT_EQ(readText(reserved.path), std::string(200000, 'z'));
  EXPECT_FALSE(fs::exists(pattern));

  std::ofstream(*staged) << "kept";
  // A missing target folder makes the move fail with the system's text, and the staged file is
  // left in place.
  EXPECT_EQ(velmora::platform::moveOnto(*staged, root / "gone" / "page.html"),
            "No such file or directory");
  EXPECT_EQ(readText(*staged), "kept");
  fs::remove(*staged);
}

TEST_F(SaveInto, BadNamesFailWithAMessageThatSaysWhy) {
  // A NUL anywhere is refused with the fixed message, whether in the last component alone
  // ("dir/\0") or inside the extension.
  for (const std::string& name :
       {std::string("a\0b.txt", 7), std::string("dir/\0", 5), std::string("a.t\0xt", 6)}) {
    const Reply nul = save(name, "x");
    EXPECT_FALSE(nul.ok);
    EXPECT_EQ(nul.text, "the name contains a NUL character, which no file name can hold");
  }
  // A name longer than a file name can be is the system's to refuse.
  const Reply longName = save(std::string(300, 'n') + ".txt", "x");
  EXPECT_FALSE(longName.ok);
  EXPECT_EQ(longName.text, "File name too long");
  fs::create_directories(folder);
  // The folder is created only so files() can list it: neither refused save left a file.
  EXPECT_TRUE(files().empty());
}

TEST_F(SaveInto, StopsAfter999Names) {
  fs::create_directories(folder);
  const velmora::StemExtension parts{"full", ".png"};
  // Fills every name from full.png through full (999).png, each holding its number.
  for (int n = 1; n <= velmora::kMaxNumberedNames; ++n) {
    std::ofstream(folder / velmora::numberedName(parts, n)) << n;
  }
  // With all 999 taken the save fails without writing and the last file keeps its content; freeing
  // 998 then makes it the name chosen.
  const Reply r = save("full.png", "x");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "too many files with that name");
  EXPECT_EQ(files().size(), 999u);
  EXPECT_EQ(readText(folder / "full (999).png"), "999");

  fs::remove(folder / "full (998).png");
  EXPECT_EQ(fs::path(save("full.png", "x").text).filename(), "full (998).png");
}

TEST_F(SaveInto, ConcurrentSavesOfOneNameLeaveDistinctFiles) {
  // 64 threads race on one name; each must get its own file holding its own payload, so no name is
  // handed out twice.
  constexpr int kThreads = 64;
  std::vector<Reply> replies(kThreads);
  {
    // jthreads join when this block ends, so all replies are filled in before they are read.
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
  // The child writes "1" or "0" for ok, then the text; a child that dies, exits nonzero (3 when it
  // cannot drop root to the fixed id 65534) or writes nothing gives "child failed".
  int pipefd[2];
  if (::pipe(pipefd) != 0) return {false, "pipe failed"};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipefd[0]);
    // The group goes first, since after dropping the user id the group can no longer be changed.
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
  // Reads until the child's exit closes the pipe; the parent closed its own write end above, or
  // end of file would never come.
  for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  ::close(pipefd[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || out.empty()) return {false, "child failed"};
  return {out[0] == '1', out.substr(1)};
}

TEST_F(SaveInto, ReadOnlyFoldersGiveTheSystemsText) {
  fs::create_directories(folder);
  // r-x for everyone: the folder can be listed, but no file can be created in it.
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
  // Writable for everyone, so a child running with dropped rights can still create the file.
  fs::permissions(folder, fs::perms::all);
  const Reply r = inChild([this] {
    // Ignoring SIGXFSZ turns the size limit into a failing write instead of a killed child.
    std::signal(SIGXFSZ, SIG_IGN);
    // A 4-byte file size limit: the first four payload bytes are written, then the write fails
    // with the system's text.
    const rlimit limit{4, 4};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return save("big.bin", "more than four bytes");
  });
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.text, "File too large");
  // The partly written file stays, holding the bytes that fit.
  EXPECT_EQ(readText(folder / "big.bin"), "more");
}

TEST(SaveDownloadCommand, RejectsMalformedArguments) {
  // Parsing is strict: trailing text, trailing commas, raw newlines in strings and broken escapes
  // are not JSON; a repeated key gets its own message, a leading zero or an exponent counts as a
  // non-integer, and 100 levels of nesting are refused.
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
      {"{\"name\":\"\\ud800\\u00\",\"data\":[]}", "invalid arguments: arguments are not JSON"},
      {"{\"name\":\"\\ud800\\x\",\"data\":[]}", "invalid arguments: arguments are not JSON"},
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
  // No rejected call created the Downloads folder.
  EXPECT_FALSE(fs::exists(kHome.home / "Saved files"));
}

TEST(SaveDownloadCommand, SavesIntoTheUsersDownloadsFolder) {
  // Whitespace, key order and unknown keys with any content are accepted; the name loses its "../"
  // and its tab becomes "_", while the quotes and non-ASCII letters stay.
  const Reply r = velmora::saveDownload(
      " { \"data\" : [ 0 , 1,255,10 ] , \"other\":{\"data\":[999.5e-3,true,null],\"name\":7},"
      "\"name\":\"../r\\u00e9sum\\u00e9 \\ud83d\\ude00\\t\\\"q\\\".bin\"}\n");
  ASSERT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, (kHome.home / "Saved files" / "résumé 😀_\"q\".bin").string());
  EXPECT_EQ(readText(r.text), std::string("\x00\x01\xff\x0a", 4));
  // An empty data list still saves, as an empty file.
  const Reply empty = velmora::saveDownload("{\"name\":\"empty.bin\",\"data\":[]}");
  ASSERT_TRUE(empty.ok) << empty.text;
  EXPECT_EQ(readText(empty.text), "");
}

// JavaScript strings may hold lone surrogates, and JSON.stringify writes them as escapes: such a
// name saves with U+FFFD in their place.
TEST(SaveDownloadCommand, LoneSurrogatesReadAsReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Each unpaired surrogate becomes one U+FFFD, a proper pair after a lone high one still decodes,
  // and an escaped newline is then replaced as unsafe.
  const std::pair<std::string, std::string> cases[] = {
      {"\\ud800", fffd},
      {"\\udc00.txt", fffd + ".txt"},
      {"a\\udbffb", "a" + fffd + "b"},
      {"\\ud800\\u0041", fffd + "A"},
      {"\\ud800\\ud800\\udc00", fffd + "\xF0\x90\x80\x80"},
      {"\\udc00\\ud800", fffd + fffd},
      {"\\ud83d\\ude00 pair", "\xF0\x9F\x98\x80 pair"},
      {"\\ud800\\n", fffd + "_"},
  };
  for (const auto& [escaped, file] : cases) {
    const Reply r = velmora::saveDownload("{\"name\":\"" + escaped + "\",\"data\":[7]}");
    ASSERT_TRUE(r.ok) << escaped << ": " << r.text;
    EXPECT_EQ(fs::path(r.text).filename().string(), file) << escaped;
    EXPECT_EQ(readText(r.text), "\x07") << escaped;
  }
}

// The Downloads setting lives in the user-dirs file. Points it at `value` the way
// xdg-user-dirs-update does (a new file moved over the old); the default comes back at scope end.
void setDownloadsSetting(const std::string& value) {
  const fs::path dir = kHome.home / "config";
  std::ofstream(dir / "user-dirs.dirs.new") << "XDG_DOWNLOAD_DIR=\"" << value << "\"\n";
  // The rename replaces the file in one step, so a concurrent reader sees the old setting or the
  // new one, never a half-written file.
  fs::rename(dir / "user-dirs.dirs.new", dir / "user-dirs.dirs");
}
struct DefaultDownloadsSettingAtEnd {
  // Restores the value kHome wrote, so later tests save into Saved files again.
  ~DefaultDownloadsSettingAtEnd() { setDownloadsSetting("$HOME/Saved files"); }
};

// The name is inserted without escaping, so only names with no quotes or backslashes give valid
// arguments.
std::string saveArgs(const std::string& name, const std::vector<int>& data) {
  std::string list;
  for (int b : data) list += (list.empty() ? "" : ",") + std::to_string(b);
  return "{\"name\":\"" + name + "\",\"data\":[" + list + "]}";
}

TEST(SaveDownloadCommand, AChangedDownloadsSettingCountsFromTheNextSave) {
  // Declared first, so the setting is restored even when an assertion returns early.
  DefaultDownloadsSettingAtEnd restore;
  setDownloadsSetting("$HOME/Folder A");
  const Reply a = velmora::saveDownload(saveArgs("one.bin", {1}));
  ASSERT_TRUE(a.ok) << a.text;
  EXPECT_EQ(fs::path(a.text).parent_path(), kHome.home / "Folder A");
  setDownloadsSetting((kHome.home / "Folder B").string());
  const Reply b = velmora::saveDownload(saveArgs("one.bin", {2}));
  ASSERT_TRUE(b.ok) << b.text;
  // Folder B is new, so the same name saves unnumbered there: the setting is read again at each
  // save.
  EXPECT_EQ(b.text, (kHome.home / "Folder B" / "one.bin").string());
  EXPECT_EQ(readText(b.text), "\x02");
}

// Saves run on worker threads; the setting may change under them at any moment. Here one thread
// changes it before each of its saves while the others save. Run under AddressSanitizer (make test
// does), this also proves that no thread reads a folder name another has freed.
TEST(SaveDownloadCommand, SavesFromManyThreadsWhileTheDownloadsSettingChanges) {
  DefaultDownloadsSettingAtEnd restore;
  // 8 threads of 40 saves each; every name is distinct, so no save is numbered and all 320 files
  // must exist.
  constexpr int kThreads = 8, kSavesEach = 40;
  const fs::path folders[] = {kHome.home / "Flip A", kHome.home / "Flip B"};
  setDownloadsSetting(folders[0].string());
  std::vector<std::vector<Reply>> replies(kThreads);
  {
    std::vector<std::jthread> savers;
    for (int t = 0; t < kThreads; ++t) {
      savers.emplace_back([t, &replies, &folders] {
        for (int k = 0; k < kSavesEach; ++k) {
          // Only thread 0 flips the setting, each time right before its own save, so its save k
          // must land in folder k % 2.
          if (t == 0) setDownloadsSetting(folders[k % 2].string());
          replies[t].push_back(velmora::saveDownload(
              saveArgs("t" + std::to_string(t) + "-" + std::to_string(k) + ".bin", {t, k})));
        }
      });
    }
  }
  std::size_t saved = 0;
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kSavesEach; ++k) {
      const Reply& r = replies[t][k];
      ASSERT_TRUE(r.ok) << r.text;
      const fs::path parent = fs::path(r.text).parent_path();
      EXPECT_TRUE(parent == folders[0] || parent == folders[1]) << r.text;
      if (t == 0) EXPECT_EQ(parent, folders[k % 2]) << "the changing thread saves where it pointed";
      // The payload bytes are t and k, both below 256, so each file shows which save wrote it.
      const std::string expected{static_cast<char>(t), static_cast<char>(k)};
      EXPECT_EQ(readText(r.text), expected);
    }
  }
  // Regular files are counted over both folders, since other threads' saves may land in either.
  for (const auto& f : folders) {
    for (const auto& entry : fs::directory_iterator(f)) saved += entry.is_regular_file();
  }
  EXPECT_EQ(saved, static_cast<std::size_t>(kThreads * kSavesEach));
}

// Every save asks for the Downloads folder first; asking alone, far more often than saves can, is
// where a folder name freed under a reader shows (AddressSanitizer reports it at once).
TEST(SaveDownloadCommand, TheDownloadsFolderIsReadSafelyFromManyThreadsWhileItChanges) {
  DefaultDownloadsSettingAtEnd restore;
  // 12000 lookups with no save work between them, while thread 0 flips the setting before each of
  // its own.
  constexpr int kThreads = 8, kReadsEach = 1500;
  const fs::path folders[] = {kHome.home / "Flip A", kHome.home / "Flip B"};
  setDownloadsSetting(folders[0].string());
  std::atomic<int> wrong{0};
  {
    std::vector<std::jthread> readers;
    for (int t = 0; t < kThreads; ++t) {
      readers.emplace_back([t, &wrong, &folders] {
        for (int k = 0; k < kReadsEach; ++k) {
          if (t == 0) setDownloadsSetting(folders[k % 2].string());
          const auto folder = velmora::platform::downloadsFolder();
          // Any answer but the two folders, including no folder, counts as wrong; the atomic
          // counter is shared by all readers.
          if (!folder || (*folder != folders[0] && *folder != folders[1])) ++wrong;
        }
      });
    }
  }
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
