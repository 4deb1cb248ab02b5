// The script tables the font covers, derived from the shared rule data (script/rules.json), the
// same data the page's script model reads. Nothing here is typed twice: spellings, code points,
// groups and prefixes all come from the JSON.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "result.hpp"

namespace velmora::font {

enum class Family {
  Five,
  Two
};  // the squared "5" (Pakundungu) and its mirror image, the "2" (Pelekete)

struct Group {
  std::string name;
  Family family = Family::Five;
  bool vowelRight = true;         // order "CV": the vowel stands right of the consonant
  std::vector<std::string> cons;  // consonant letters by tempo 0..4
  std::vector<std::string> vk;    // legacy vowel keys in vowel order (I U E O A)
  std::string nv;                 // legacy no-vowel key
};

// How a primary spelling is built.
struct Parts {
  enum class Kind { VowelAlone, Consonant, Cluster, H } kind = Kind::Consonant;
  int group = -1;      // index into Rules::groups (Consonant and Cluster)
  int tempo = -1;      // 0..4
  bool nasal = false;  // prenasalised onset
  char liquid = 0;     // 'l' or 'r' for a cluster
  std::string vowels;  // "" (no vowel), one vowel or two
};

struct Syllable {
  std::string spelling;          // primary spelling, lower case
  unsigned cp = 0;               // plain code point
  std::optional<unsigned> coda;  // coda code point (spellings of two letters or more)
  Parts parts;
};

struct Punct {
  std::string ch;  // the character it stands for
  unsigned cp = 0;
};

struct Rules {
  std::vector<Syllable> syllables;  // in code point order
  std::vector<Group> groups;
  std::vector<std::string> vowelLetters;               // "I" "U" "E" "O" "A"
  std::vector<Punct> punctuation;                      // digits and punctuation, table order
  std::map<std::string, std::string> letterSpellings;  // consonant letter -> spelling ("C" -> "dj")
  unsigned mark = 0;
  // Spelling of a consonant letter (the table entry, or its lower case).
  std::string spellingOf(const std::string& letter) const;
};

Result<Rules> loadRules(const std::string& jsonText);
Result<Rules> loadRulesFile(const std::string& path);

}  // namespace velmora::font
