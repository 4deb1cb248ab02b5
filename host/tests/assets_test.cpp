// The table compiled into the program holds the built page, and the packer that writes it.
#include "assets.hpp"
#include "config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
// The table the packer generates and the program links in.
extern const AssetTable appAssets;
}

namespace {

using velmora::Asset;
namespace fs = std::filesystem;

std::vector<unsigned char> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table compiled into the program holds exactly the built page's files, byte for byte.
TEST(AppAssets, EveryEntryDecodesToTheBuiltFile) {
  // Keys are paths relative to the built page folder, in generic form, so they use "/" on every
  // platform.
  const fs::path web = VELMORA_WEB_DIR;
  std::set<std::string> onDisk;
  for (const auto& entry : fs::recursive_directory_iterator(web)) {
    if (entry.is_regular_file()) onDisk.insert(fs::relative(entry.path(), web).generic_string());
  }
  std::set<std::string> packed;
  std::string previous;
  for (const Asset& asset : velmora::appAssets) {
    const std::string key(asset.path);
    // Strictly less than the previous key, starting from the empty string, checks sorting and
    // uniqueness together.
    EXPECT_LT(previous, key) << "keys must be sorted and unique";
    previous = key;
    packed.insert(key);
    const auto bytes = velmora::decodeAsset(asset);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(*bytes, readFile(web / key)) << key;
    // A brotli entry must be smaller than the file it stands for.
    if (asset.brotli) EXPECT_LT(asset.stored.size(), asset.size) << key;
  }
  // Set equality catches both files left out of the table and keys with no file.
  EXPECT_EQ(packed, onDisk);
  ASSERT_NE(velmora::findAsset(velmora::appAssets, "index.html"), nullptr);
}

// The policy the host sends with every page is the one the embedded start page declares: the
// page's meta element and the header must never disagree (a browser enforces both).
TEST(AppAssets, StartPagePolicyIsTheHeaderTheHostSends) {
  const Asset* index = velmora::findAsset(velmora::appAssets, "index.html");
  ASSERT_NE(index, nullptr);
  const auto bytes = velmora::decodeAsset(*index);
  ASSERT_TRUE(bytes.has_value());
  const std::string page(bytes->begin(), bytes->end());
  // The capture is the content value; http-equiv must come directly before content, separated only
  // by whitespace, and attribute case is ignored.
  const std::regex meta(R"re(http-equiv="Content-Security-Policy"\s+content="([^"]*)")re",
                        std::regex::icase);
  std::smatch found;
  ASSERT_TRUE(std::regex_search(page, found, meta)) << "the start page declares no policy";
  EXPECT_EQ(found[1].str(), velmora::kContentSecurityPolicy);
  // Searching only the text after the first match finds a second declaration without counting the
  // first one again.
  const std::string rest = found.suffix();
  EXPECT_FALSE(std::regex_search(rest, meta)) << "the start page declares a second policy";
  EXPECT_NE(velmora::kContentSecurityPolicy.find("default-src 'self'"), std::string_view::npos);
}

class Packer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and this object's address keep folders of concurrent runs apart; remove_all
    // clears anything left from an earlier run.
    dir =
        fs::temp_directory_path() /
        ("velmora-pack-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::remove_all(dir);
    fs::create_directories(dir / "web/assets");
    // The 3000 repeated characters compress well, while the two small scripts give sorting
    // something to check.
    write(dir / "web/index.html", std::string(3000, 'h'));
    write(dir / "web/assets/b.js", "console.log(1)");
    write(dir / "web/assets/a.png", "\x89PNG");
  }
  void TearDown() override { fs::remove_all(dir); }
  static void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  int pack(const fs::path& out) {
    // Arguments are the output file, the table name, the web folder, and the same folder again
    // with "=copy", whose keys come out under "copy/"; each path is single-quoted for the shell.
    const std::string cmd = std::string(VELMORA_PACK) + " '" + out.string() + "' table '" +
                            (dir / "web").string() + "' '" + (dir / "web").string() + "=copy'";
    return std::system(cmd.c_str());
  }
  fs::path dir;
};

TEST_F(Packer, OutputIsDeterministicAndLeftAloneWhenNothingChanged) {
  ASSERT_EQ(pack(dir / "one.cpp"), 0);
  ASSERT_EQ(pack(dir / "two.cpp"), 0);
  const auto one = readFile(dir / "one.cpp");
  EXPECT_EQ(one, readFile(dir / "two.cpp"));
  const std::string text(one.begin(), one.end());
  EXPECT_NE(text.find("\"copy/assets/a.png\""), std::string::npos);
  // Sorted keys: assets/a.png before assets/b.js before copy/... before index.html.
  EXPECT_LT(text.find("\"assets/a.png\""), text.find("\"assets/b.js\""));
  EXPECT_LT(text.find("\"assets/b.js\""), text.find("\"copy/index.html\""));
  // The leading brace tells the bare "index.html" key apart from "copy/index.html".
  EXPECT_LT(text.find("\"copy/index.html\""), text.find("{\"index.html\""));

  // Packing unchanged input leaves the file alone, so its write time stays the same; the 20 ms
  // sleep makes a rewrite show up as a new time.
  const auto stamp = fs::last_write_time(dir / "one.cpp");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(pack(dir / "one.cpp"), 0);
  EXPECT_EQ(fs::last_write_time(dir / "one.cpp"), stamp);

  // A one-character change in an input must reach the output.
  write(dir / "web/assets/b.js", "console.log(2)");
  ASSERT_EQ(pack(dir / "one.cpp"), 0);
  EXPECT_NE(readFile(dir / "one.cpp"), readFile(dir / "two.cpp"));
}

TEST_F(Packer, RefusesAFolderWithoutTheStartPage) {
  fs::remove(dir / "web/index.html");
  // With --require index.html and the page removed, the packer must exit nonzero and write no
  // file; its stderr is discarded.
  const std::string cmd = std::string(VELMORA_PACK) + " '" + (dir / "x.cpp").string() +
                          "' t --require index.html '" + (dir / "web").string() + "' 2>/dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(fs::exists(dir / "x.cpp"));
}

}  // namespace
