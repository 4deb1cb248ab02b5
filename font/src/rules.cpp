/*
 * Turns the shared rule JSON into Rules. Vowel letters, consonant spellings, the mark and
 * punctuation code points, and the consonant groups of five tempos are read directly. Group
 * consonant spellings, canonicalised through the prefix aliases and extended by nasal-prefixed
 * forms, become an onset lookup table. The listed vowels, bare consonants and onset rows then
 * produce (onset, vowel part) pairs. These are sorted, numbered into consecutive code points from
 * firstSyllable, given coda code points when two letters or longer, and classified by how their
 * onset is drawn. A missing key or wrong JSON type surfaces as an Error through the caught json
 * exception.
 */
#include "rules.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace velmora::font {
namespace {

using nlohmann::json;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Parses hexadecimal digits with no prefix, e.g. "1A" gives 26.
unsigned hexCp(const std::string& s) { return static_cast<unsigned>(std::stoul(s, nullptr, 16)); }

// The consonant a spelling names: its group index, its tempo 0..4, and whether it was reached
// through a nasal prefix.
struct OnsetInfo {
  int group;
  int tempo;
  bool nasal;
};

}  // namespace

// A letter missing from the table falls back to its lower case, e.g. "K" gives "k".
std::string Rules::spellingOf(const std::string& letter) const {
  auto it = letterSpellings.find(letter);
  return it != letterSpellings.end() ? it->second : lower(letter);
}

Result<Rules> loadRules(const std::string& jsonText) {
  // Parsing with exceptions off makes malformed text a discarded value, which the check below
  // reports, instead of a throw.
  json j = json::parse(jsonText, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Error{"rules: not a JSON object"};
  Rules r;
  try {
    for (auto& v : j.at("vowels")) r.vowelLetters.push_back(v.get<std::string>());
    for (auto& [k, v] : j.at("letterSpellings").items())
      r.letterSpellings[k] = v.get<std::string>();
    r.mark = hexCp(j.at("mark").get<std::string>());
    const unsigned firstSyl = hexCp(j.at("firstSyllable").get<std::string>());
    const unsigned firstCoda = hexCp(j.at("firstCoda").get<std::string>());
    for (auto& g : j.at("groups")) {
      Group gr;
      gr.name = g.at("n").get<std::string>();
      // Any family name other than "Pakundungu" becomes Family::Two, and any order other than "CV"
      // puts the vowel on the left.
      gr.family = g.at("fam").get<std::string>() == "Pakundungu" ? Family::Five : Family::Two;
      gr.vowelRight = g.at("order").get<std::string>() == "CV";
      for (auto& c : g.at("cons")) gr.cons.push_back(c.get<std::string>());
      for (auto& c : g.at("vk")) gr.vk.push_back(c.get<std::string>());
      gr.nv = g.at("nv").get<std::string>();
      // Each group needs exactly one consonant per tempo 0..4 and one vowel key per vowel letter,
      // or loading stops here.
      if (gr.cons.size() != 5 || gr.vk.size() != r.vowelLetters.size())
        return Error{"rules: group " + gr.name + " needs five consonants and a key per vowel"};
      r.groups.push_back(std::move(gr));
    }
    for (auto& p : j.at("punctuation"))
      r.punctuation.push_back({p.at(0).get<std::string>(), hexCp(p.at(1).get<std::string>())});

    // Alias forms of a prefix ("ch" for "sh") name the same onset as the prefix.
    std::vector<std::pair<std::string, std::string>> aliasToPrefix;
    for (auto& a : j.at("prefixAliases"))
      for (auto& f : a.at("forms"))
        aliasToPrefix.emplace_back(f.get<std::string>(), a.at("prefix").get<std::string>());
    // Only the first alias form that starts s is rewritten, and the rest of s is kept; a string
    // matching no form is returned unchanged.
    auto canonical = [&](const std::string& s) {
      for (auto& [form, prefix] : aliasToPrefix)
        if (s.rfind(form, 0) == 0) return prefix + s.substr(form.size());
      return s;
    };
    std::map<std::string, std::string> nasalPrefixes;
    for (auto& p : j.at("nasalPrefixes"))
      nasalPrefixes[p.at(0).get<std::string>()] = p.at(1).get<std::string>();

    // Onset spelling -> consonant (group, tempo, nasal).
    std::map<std::string, OnsetInfo> onsets;
    // emplace keeps the first entry per spelling, so when two consonants share a spelling, the
    // earlier group and tempo win; nasalPrefixes is looked up by the raw spelling s, but the
    // stored keys are canonicalised.
    for (int g = 0; g < static_cast<int>(r.groups.size()); ++g)
      for (int t = 0; t < 5; ++t) {
        const std::string s = r.spellingOf(r.groups[g].cons[t]);
        onsets.emplace(canonical(s), OnsetInfo{g, t, false});
        auto np = nasalPrefixes.find(s);
        if (np != nasalPrefixes.end()) onsets.emplace(canonical(np->second), OnsetInfo{g, t, true});
      }

    // Primary spellings with their parts.
    std::vector<std::pair<std::string, std::string>> primaries;  // onset, vowel part
    std::vector<std::string> allParts;
    for (auto& v : j.at("vowelParts")) allParts.push_back(v.get<std::string>());
    // Vowel-only spellings have an empty onset; bare consonants have an empty vowel part.
    for (auto& v : r.vowelLetters) primaries.emplace_back("", lower(v));
    for (auto& c : j.at("bareConsonants")) primaries.emplace_back(c.get<std::string>(), "");
    for (auto& row : j.at("onsets")) {
      std::vector<std::string> parts;
      // When "parts" is any string rather than a list, the row takes every listed vowel part;
      // either way, parts named in "except" are skipped.
      if (row.at("parts").is_string())
        parts = allParts;
      else
        for (auto& p : row.at("parts")) parts.push_back(p.get<std::string>());
      std::set<std::string> except;
      if (row.contains("except"))
        for (auto& e : row.at("except")) except.insert(e.get<std::string>());
      for (auto& o : row.at("onsets"))
        for (auto& p : parts)
          if (!except.count(p)) primaries.emplace_back(o.get<std::string>(), p);
    }
    auto spellingOfPair = [](const std::pair<std::string, std::string>& p) {
      return p.first + p.second;
    };
    // One-letter spellings sort first, the rest lexically; code points follow this order, so the
    // fifth pair gets firstSyllable + 4.
    std::stable_sort(primaries.begin(), primaries.end(), [&](const auto& a, const auto& b) {
      const std::string sa = spellingOfPair(a), sb = spellingOfPair(b);
      if ((sa.size() == 1) != (sb.size() == 1)) return sa.size() == 1;
      return sa < sb;
    });
    std::set<std::string> seen;
    unsigned codaIndex = 0;
    for (std::size_t n = 0; n < primaries.size(); ++n) {
      const auto& [onset, part] = primaries[n];
      Syllable s;
      s.spelling = onset + part;
      if (!seen.insert(s.spelling).second)
        return Error{"rules: spelling listed twice: " + s.spelling};
      s.cp = firstSyl + static_cast<unsigned>(n);
      // codaIndex advances only for spellings of two or more letters, and these all sort after the
      // single letters; with five one-letter spellings, the sixth spelling gets firstCoda itself.
      if (s.spelling.size() >= 2) s.coda = firstCoda + codaIndex++;
      s.parts.vowels = part;
      if (onset.empty()) {
        s.parts.kind = Parts::Kind::VowelAlone;
      } else if (auto it = onsets.find(onset); it != onsets.end()) {
        s.parts.kind = Parts::Kind::Consonant;
        s.parts.group = it->second.group;
        s.parts.tempo = it->second.tempo;
        s.parts.nasal = it->second.nasal;
      } else if (auto base = onsets.find(onset.substr(0, onset.size() - 1));
                 onset.size() >= 2 && (onset.back() == 'l' || onset.back() == 'r') &&
                 base != onsets.end() && !base->second.nasal) {
        s.parts.kind = Parts::Kind::Cluster;
        s.parts.group = base->second.group;
        s.parts.tempo = base->second.tempo;
        s.parts.liquid = onset.back();
      } else if (onset == "h") {
        s.parts.kind = Parts::Kind::H;
      } else {
        return Error{"rules: no consonant shape for onset " + onset};
      }
      r.syllables.push_back(std::move(s));
    }
  } catch (const json::exception& e) {
    return Error{std::string("rules: ") + e.what()};
  }
  return r;
}

// Reads the whole file as bytes and hands the text to loadRules.
Result<Rules> loadRulesFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path};
  std::ostringstream ss;
  ss << in.rdbuf();
  return loadRules(ss.str());
}

}  // namespace velmora::font
