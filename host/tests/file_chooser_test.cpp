/*
 * Tests how an HTML accept attribute becomes a file chooser filter. Extensions turn into shell
 * patterns matching every letter case, MIME types are lower-cased and kept once, and the name
 * lists the kept entries joined by ", ". Malformed entries and entries holding pattern characters
 * or separators are dropped. The generated pattern is checked with fnmatch, the matching a chooser
 * applies.
 */
#include "file_chooser.hpp"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

using velmora::chooserFilter;

namespace {

using Strings = std::vector<std::string>;

// what names the case and becomes the test's name; name is the expected label of the filter.
struct AcceptCase {
  const char* what;
  const char* accept;
  Strings patterns;
  Strings mimeTypes;
  std::string name;
};

// ".note" written in all sixteen letter cases, as the Boox screen's input lists it.
std::string everyCaseOfNote() {
  std::string out;
  // Each of the four low bits upper-cases one letter after the dot: mask 5 (bits 0 and 2) gives
  // ".NoTe".
  for (int mask = 0; mask < 16; ++mask) {
    std::string ext = ".note";
    for (int i = 0; i < 4; ++i)
      if (mask & (1 << i)) ext[i + 1] = static_cast<char>(ext[i + 1] - 'a' + 'A');
    out += (out.empty() ? "" : ",") + ext;
  }
  return out;
}

// A namespace-scope string, so the pointer from c_str() held by the test parameters stays valid
// for the whole run.
const std::string kNoteEveryCase = everyCaseOfNote();

class AcceptAttribute : public testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptAttribute, BecomesTheFilter) {
  const AcceptCase& c = GetParam();
  const auto filter = chooserFilter(c.accept);
  EXPECT_EQ(filter.patterns, c.patterns);
  EXPECT_EQ(filter.mimeTypes, c.mimeTypes);
  EXPECT_EQ(filter.name, c.name);
  // empty() holds exactly when the filter has neither a pattern nor a type.
  EXPECT_EQ(filter.empty(), c.patterns.empty() && c.mimeTypes.empty());
}

// Each ASCII letter becomes a bracket of its lower and upper case; the dot stays literal.
const char* const kNote = "*.[nN][oO][tT][eE]";

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptAttribute,
    testing::Values(
        AcceptCase{"one extension", ".note", {kNote}, {}, ".note"},
        AcceptCase{"upper case", ".NOTE", {kNote}, {}, ".note"},
        AcceptCase{"every letter case counts once", kNoteEveryCase.c_str(), {kNote}, {}, ".note"},
        AcceptCase{"spaces around entries",
                   "  .note ,\t.txt ",
                   {kNote, "*.[tT][xX][tT]"},
                   {},
                   ".note, .txt"},
        AcceptCase{"two dots and digits",
                   ".tar.gz,.7z",
                   {"*.[tT][aA][rR].[gG][zZ]", "*.7[zZ]"},
                   {},
                   ".tar.gz, .7z"},
        AcceptCase{"MIME types in lower case, once",
                   "image/png,image/JPEG,image/png",
                   {},
                   {"image/png", "image/jpeg"},
                   "image/png, image/jpeg"},
        AcceptCase{"wildcard subtype", "image/*", {}, {"image/*"}, "image/*"},
        AcceptCase{"extensions and types together",
                   "image/png,.note",
                   {kNote},
                   {"image/png"},
                   "image/png, .note"},
        AcceptCase{"empty", "", {}, {}, ""},
        AcceptCase{"only commas and spaces", " , ,", {}, {}, ""},
        AcceptCase{"a dot alone, a bare word, a half type", ".,note,image/,/png", {}, {}, ""},
        AcceptCase{"pattern characters and separators are not extensions",
                   ".n*te,.n?te,.[ab],.a/b,.a\\b",
                   {},
                   {},
                   ""},
        AcceptCase{"letters outside ASCII stand for themselves",
                   ".n\xc3\xb6te",
                   {"*.[nN]\xc3\xb6[tT][eE]"},
                   {},
                   ".n\xc3\xb6te"}),
    [](const testing::TestParamInfo<AcceptCase>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so every other character becomes
      // "_".
      for (const char* p = info.param.what; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

// The pattern does what a chooser does with it: file names match by the shell pattern rules.
TEST(AnyCasePattern, MatchesTheExtensionInEveryLetterCaseAndNothingElse) {
  const std::string pattern = velmora::anyCasePattern(".note");
  EXPECT_EQ(pattern, kNote);
  struct {
    const char* file;
    bool matches;
  } const cases[] = {
      {"page.note", true},   {"Page.NOTE", true},      {"x.NoTe", true},    {".note", true},
      {"a.b.nOtE", true},    {"page.note.txt", false}, {"pagenote", false}, {"page.not", false},
      {"page.notes", false}, {"page.nöte", false},
  };
  for (const auto& c : cases) {
    // With no flags fnmatch lets "*" match a leading dot, so ".note" matches; "ö" is matched only
    // by itself, so "page.nöte" fails.
    EXPECT_EQ(fnmatch(pattern.c_str(), c.file, 0) == 0, c.matches) << c.file;
  }
}

}  // namespace
