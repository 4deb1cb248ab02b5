#include "assets.hpp"
#include "config.hpp"

#include <gtest/gtest.h>

#include <brotli/encode.h>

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
extern const AssetTable appAssets;
}

namespace {

using velmora::Asset;
namespace fs = std::filesystem;

const unsigned char kIndex[] = "<!doctype html>";
const unsigned char kRead[] = "read page";
const unsigned char kDocs[] = "docs index";
const unsigned char kScript[] = "script";

// Sorted by key, as the packer writes them.
const Asset kFixture[] = {
    {"assets/app.js", {kScript, 6}, 6, false},
    {"docs/index.html", {kDocs, 10}, 10, false},
    {"index.html", {kIndex, 15}, 15, false},
    {"read.html", {kRead, 9}, 9, false},
};

TEST(AssetLookup, FollowsTheRequestPathRules) {
  struct Case {
    const char* request;
    const char* served;
  };
  const Case cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"index.html", "index.html"},
      {"/assets/app.js", "assets/app.js"},
      {"/read", "read.html"},        // retried with ".html"
      {"/docs", "docs/index.html"},  // retried with "/index.html"
      {"/docs/", "index.html"},      // "docs/" + "/index.html" is not a key
      {"/nothing/here.js", "index.html"},
      {"/Assets/app.js", "index.html"},  // keys are case-sensitive
      {"//index.html", "index.html"},    // only one "/" is dropped: falls back
      {"//assets/app.js", "index.html"},
      {"/assets/app.js/", "index.html"},
  };
  for (const auto& c : cases) {
    const Asset* a = velmora::resolveAsset(kFixture, c.request);
    ASSERT_NE(a, nullptr) << c.request;
    EXPECT_EQ(a->path, c.served) << c.request;
  }
}

TEST(AssetLookup, TableWithoutIndexAnswersNothingForUnknownPaths) {
  const Asset table[] = {{"a.js", {kScript, 6}, 6, false}};
  EXPECT_EQ(velmora::resolveAsset(table, "/b.js"), nullptr);
  EXPECT_NE(velmora::resolveAsset(table, "/a.js"), nullptr);
}

TEST(AssetLookup, MergedTablesStaySortedAndKeepTheFirstOfAKey) {
  const Asset extra[] = {
      {"__test/page.html", {kRead, 9}, 9, false},
      {"index.html", {kDocs, 10}, 10, false},
      {"zz.js", {kScript, 6}, 6, false},
  };
  const auto merged = velmora::mergeTables({kFixture, extra});
  ASSERT_EQ(merged.size(), 6u);
  EXPECT_TRUE(std::is_sorted(merged.begin(), merged.end(),
                             [](const Asset& a, const Asset& b) { return a.path < b.path; }));
  const Asset* index = velmora::findAsset(merged, "index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->stored.data(), kIndex);
  EXPECT_EQ(velmora::resolveAsset(merged, "/__test/page")->path, "__test/page.html");
}

TEST(AssetLookup, ContentTypesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html; charset=utf-8"},
      {"assets/index-DeBbzulk.js", "text/javascript; charset=utf-8"},
      {"assets/index-7jYpGFG3.css", "text/css; charset=utf-8"},
      {"fonts/MandombeSingle.ttf", "font/ttf"},
      {"icon-192.png", "image/png"},
      {"ICON.PNG", "image/png"},
      {"manifest.webmanifest", "application/manifest+json; charset=utf-8"},
      {"sw.js", "text/javascript; charset=utf-8"},
      {"files/a.woff2", "font/woff2"},
      {"favicon.svg", "image/svg+xml; charset=utf-8"},
      {"data.bin", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {".htaccess", "application/octet-stream"},
      {"dir.js/file", "application/octet-stream"},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(velmora::contentType(key), type) << key;
}

TEST(AssetLookup, PercentDecoding) {
  EXPECT_EQ(velmora::percentDecode("/a%20b.html"), "/a b.html");
  EXPECT_EQ(velmora::percentDecode("/%e2%82%ac"), "/\xe2\x82\xac");
  EXPECT_EQ(velmora::percentDecode("/plain"), "/plain");
  EXPECT_EQ(velmora::percentDecode("/bad%2"), std::nullopt);
  EXPECT_EQ(velmora::percentDecode("/bad%zz"), std::nullopt);
  EXPECT_EQ(velmora::percentDecode("%"), std::nullopt);
}

std::vector<unsigned char> compress(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const unsigned char*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

TEST(AssetDecoding, RejectsEntriesThatDoNotMatchTheirSize) {
  const std::string text(5000, 'x');
  const auto packed = compress(text);
  const Asset good{"a.txt", packed, text.size(), true};
  const auto bytes = velmora::decodeAsset(good);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);

  const Asset tooBig{"a.txt", packed, text.size() + 1, true};
  EXPECT_FALSE(velmora::decodeAsset(tooBig).has_value());
  const Asset tooSmall{"a.txt", packed, text.size() - 1, true};
  EXPECT_FALSE(velmora::decodeAsset(tooSmall).has_value());
  const Asset truncated{"a.txt", std::span(packed).first(packed.size() / 2), text.size(), true};
  EXPECT_FALSE(velmora::decodeAsset(truncated).has_value());
  const Asset rawMismatch{"a.txt", {kIndex, 15}, 14, false};
  EXPECT_FALSE(velmora::decodeAsset(rawMismatch).has_value());
}

std::vector<unsigned char> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The table compiled into the program holds exactly the built page's files, byte for byte.
TEST(AppAssets, EveryEntryDecodesToTheBuiltFile) {
  const fs::path web = VELMORA_WEB_DIR;
  std::set<std::string> onDisk;
  for (const auto& entry : fs::recursive_directory_iterator(web)) {
    if (entry.is_regular_file()) onDisk.insert(fs::relative(entry.path(), web).generic_string());
  }
  std::set<std::string> packed;
  std::string previous;
  for (const Asset& asset : velmora::appAssets) {
    const std::string key(asset.path);
    EXPECT_LT(previous, key) << "keys must be sorted and unique";
    previous = key;
    packed.insert(key);
    const auto bytes = velmora::decodeAsset(asset);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(*bytes, readFile(web / key)) << key;
    if (asset.brotli) EXPECT_LT(asset.stored.size(), asset.size) << key;
  }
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
  const std::regex meta(R"re(http-equiv="Content-Security-Policy"\s+content="([^"]*)")re",
                        std::regex::icase);
  std::smatch found;
  ASSERT_TRUE(std::regex_search(page, found, meta)) << "the start page declares no policy";
  EXPECT_EQ(found[1].str(), velmora::kContentSecurityPolicy);
  const std::string rest = found.suffix();
  EXPECT_FALSE(std::regex_search(rest, meta)) << "the start page declares a second policy";
  EXPECT_NE(velmora::kContentSecurityPolicy.find("default-src 'self'"), std::string_view::npos);
}

class Packer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir =
        fs::temp_directory_path() /
        ("velmora-pack-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::remove_all(dir);
    fs::create_directories(dir / "web/assets");
    write(dir / "web/index.html", std::string(3000, 'h'));
    write(dir / "web/assets/b.js", "console.log(1)");
    write(dir / "web/assets/a.png", "\x89PNG");
  }
  void TearDown() override { fs::remove_all(dir); }
  static void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
  }
  int pack(const fs::path& out) {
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
  EXPECT_LT(text.find("\"copy/index.html\""), text.find("{\"index.html\""));

  const auto stamp = fs::last_write_time(dir / "one.cpp");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(pack(dir / "one.cpp"), 0);
  EXPECT_EQ(fs::last_write_time(dir / "one.cpp"), stamp);

  write(dir / "web/assets/b.js", "console.log(2)");
  ASSERT_EQ(pack(dir / "one.cpp"), 0);
  EXPECT_NE(readFile(dir / "one.cpp"), readFile(dir / "two.cpp"));
}

TEST_F(Packer, RefusesAFolderWithoutTheStartPage) {
  fs::remove(dir / "web/index.html");
  const std::string cmd = std::string(VELMORA_PACK) + " '" + (dir / "x.cpp").string() +
                          "' t --require index.html '" + (dir / "web").string() + "' 2>/dev/null";
  EXPECT_NE(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(fs::exists(dir / "x.cpp"));
}

}  // namespace
