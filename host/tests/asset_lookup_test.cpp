// The asset table's lookup rules, content types, request-path decoding and entry decoding, on small
// tables of their own.
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets.hpp"

namespace {

using velmora::Asset;

// Each array is sized with its trailing NUL, so the table's lengths count only the text:
// "<!doctype html>" is 15 characters, "read page" 9, "docs index" 10 and "script" 6.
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

// Each case pairs a request with the key that should answer it; because the fixture holds
// index.html, any path that finds nothing falls back to it.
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
    // ASSERT inside the loop stops at the first null, so the dereference on the next line never
    // runs on a null.
    const Asset* a = velmora::resolveAsset(kFixture, c.request);
    ASSERT_NE(a, nullptr) << c.request;
    EXPECT_EQ(a->path, c.served) << c.request;
  }
}

// With no index.html in the table there is nothing to fall back to, so an unknown path answers
// nullptr rather than some other entry.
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
  // extra repeats "index.html", so 4 + 3 entries lose one duplicate and leave 6; "__test" sorts
  // first because '_' (0x5F) comes before 'a' (0x61).
  const auto merged = velmora::mergeTables({kFixture, extra});
  ASSERT_EQ(merged.size(), 6u);
  EXPECT_TRUE(std::is_sorted(merged.begin(), merged.end(),
                             [](const Asset& a, const Asset& b) { return a.path < b.path; }));
  const Asset* index = velmora::findAsset(merged, "index.html");
  ASSERT_NE(index, nullptr);
  // Comparing data pointers shows the kept index.html is kFixture's kIndex and not extra's kDocs,
  // so the earlier table wins a shared key.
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
  // Case is ignored (ICON.PNG is image/png); only the last path component counts (dir.js/file); an
  // unknown or absent extension gets application/octet-stream.
  for (const auto& [key, type] : cases) EXPECT_EQ(velmora::contentType(key), type) << key;
}

TEST(AssetLookup, PercentDecoding) {
  // A "%" needs two hex digits in either case; a short or non-hex escape makes the whole result
  // nullopt, and decoded bytes such as e2 82 ac are returned raw.
  EXPECT_EQ(velmora::percentDecode("/a%20b.html"), "/a b.html");
  EXPECT_EQ(velmora::percentDecode("/%e2%82%ac"), "/\xe2\x82\xac");
  EXPECT_EQ(velmora::percentDecode("/plain"), "/plain");
  EXPECT_EQ(velmora::percentDecode("/bad%2"), std::nullopt);
  EXPECT_EQ(velmora::percentDecode("/bad%zz"), std::nullopt);
  EXPECT_EQ(velmora::percentDecode("%"), std::nullopt);
}

std::vector<unsigned char> compress(const std::string& text) {
  // The buffer has the encoder's worst-case size plus a margin; size goes in as the capacity and
  // comes back as the written length, which resize then keeps.
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  // Quality 11 and a window of 22 bits, the encoder's settings for best compression.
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
  // A brotli entry decodes only when the decompressed length equals its declared size exactly, so
  // one byte more or one less is refused.
  const auto bytes = velmora::decodeAsset(good);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), text);

  const Asset tooBig{"a.txt", packed, text.size() + 1, true};
  EXPECT_FALSE(velmora::decodeAsset(tooBig).has_value());
  const Asset tooSmall{"a.txt", packed, text.size() - 1, true};
  EXPECT_FALSE(velmora::decodeAsset(tooSmall).has_value());
  // Half of the compressed stream cannot finish decoding, even though the declared size is right.
  const Asset truncated{"a.txt", std::span(packed).first(packed.size() / 2), text.size(), true};
  EXPECT_FALSE(velmora::decodeAsset(truncated).has_value());
  // A raw entry is checked the same way: 15 stored bytes against a declared 14 fails.
  const Asset rawMismatch{"a.txt", {kIndex, 15}, 14, false};
  EXPECT_FALSE(velmora::decodeAsset(rawMismatch).has_value());
}

}  // namespace
