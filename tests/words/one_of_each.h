// The word file of the tests: exactly one entry in every category, so that every pick is known
// whatever its slot draw, and the variants built from it. Plain strings only, so the tests of
// the real binary use it as the unit tests do.
#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace word_fixture {

// The lines joined with CR LF, as both data files hold them.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& line : lines) s += line + "\r\n";
  return s;
}

// Tag and entry, one pair for each category in file order.
inline const std::vector<std::string> kOneOfEachLines = {
    ":PREP",      "under",   ":PLACE",  "zoo",   ":NOUN",   "cat",   ":PLURAL", "dogs",
    ":ADJECTIVE", "big",     ":ADVERB", "oddly", ":NAME",   "nurse", ":VERB",   "lick",
    ":PVERB",     "singing", ":SNOUN",  "jam",   ":EXCLAM", "Wow",   ":TRANS",  "meanwhile"};

// The one-of-each file, then the extra lines (a tag among them continues its category), then
// :END unless end is false.
inline std::string OneOfEachThen(const std::vector<std::string>& extra, bool end = true) {
  return CrLfLines(kOneOfEachLines) + CrLfLines(extra) + (end ? ":END\r\n" : "");
}

inline std::string OneOfEach() { return OneOfEachThen({}); }

// The one-of-each file without the sections of the tags, the extra lines after what is left,
// then :END.
inline std::string OneOfEachWithout(const std::vector<std::string>& tags, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < kOneOfEachLines.size(); i += 2) {
    if (std::find(tags.begin(), tags.end(), kOneOfEachLines[i]) == tags.end())
      kept.insert(kept.end(), {kOneOfEachLines[i], kOneOfEachLines[i + 1]});
  }
  return CrLfLines(kept) + CrLfLines(extra) + ":END\r\n";
}

// The one-of-each file with the sections named in the replacement put in its place: a tag
// and its new entries, {":NOUN", "%"} for a file whose only noun is "%"; a tag with no
// entries after it leaves its category empty.
inline std::string OneOfEachWith(const std::vector<std::string>& replacement) {
  std::vector<std::string> tags;
  for (const std::string& line : replacement)
    if (line[0] == ':') tags.push_back(line);
  return OneOfEachWithout(tags, replacement);
}

// Where things stand in the files above, so that no test counts lines: the line of the first
// replacement line of OneOfEachWith (or the first extra line of OneOfEachWithout) when it
// takes the given number of sections out, and the line of a tag's entry in the one-of-each
// file.
inline int ReplacementLine(int sectionsTakenOut) {
  return static_cast<int>(kOneOfEachLines.size()) - 2 * sectionsTakenOut + 1;
}
inline int EntryLine(const std::string& tag) {
  const auto at = std::find(kOneOfEachLines.begin(), kOneOfEachLines.end(), tag);
  return static_cast<int>(at - kOneOfEachLines.begin()) + 2;
}
inline int OneOfEachLineCount() { return static_cast<int>(kOneOfEachLines.size()); }

// The checker's counts of the one-of-each file, ":PREP 1, :PLACE 1, ...", with the given
// categories' counts changed: {{":NAME", 5}}.
inline std::string OneOfEachCounts(const std::vector<std::pair<std::string, int>>& changed = {}) {
  std::string counts;
  for (size_t i = 0; i < kOneOfEachLines.size(); i += 2) {
    int n = 1;
    for (const auto& [tag, count] : changed)
      if (tag == kOneOfEachLines[i]) n = count;
    counts += (i == 0 ? "" : ", ") + kOneOfEachLines[i] + " " + std::to_string(n);
  }
  return counts;
}

}  // namespace word_fixture
