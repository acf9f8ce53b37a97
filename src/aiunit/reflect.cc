#include "aiunit/reflect.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "aiunit/frame.h"
#include "words/random.h"

namespace aiunit {

namespace {

using text::Text255;

bool ExclaimFlag = false;   // the line ended in "!"
bool QuestionFlag = false;  // the line ended in "?"

// Every pattern ends in one blank; a match replaces the pattern but that blank, which stays.
// The texts are arrays of characters rather than pointers, which the dynamic loader would
// relocate at every start.
struct ReflectionPair {
  char pattern[10];
  char replacement[9];  // empty: "I" or "ME" with even odds
  bool only_in_questions;
};

constexpr ReflectionPair ReflectionPairs[] = {
    {"YOU ARE ", "I AM", false},    {"I AM ", "YOU ARE", false},    {"YOU ", "", false},
    {"I ", "YOU", false},           {"ME ", "YOU", false},          {"MINE ", "YOURS", false},
    {"YOUR ", "MY", false},         {"YOURS ", "MINE", false},      {"MY ", "YOUR", false},
    {"YOURSELF ", "MYSELF", false}, {"MYSELF ", "YOURSELF", false}, {"ARE YOU ", "AM I", true},
    {"AM I ", "ARE YOU", true},
};

// The bytes some pattern begins with: at any other position no pattern can match.
constexpr std::array<bool, 256> kPatternStarts = [] {
  std::array<bool, 256> starts{};
  for (const ReflectionPair& p : ReflectionPairs) starts[static_cast<uint8_t>(p.pattern[0])] = true;
  return starts;
}();

// True when the whole of pattern stands in s from 1-based position i on.
bool StandsAt(const Text255& s, int i, std::string_view pattern) {
  return i >= 1 && i - 1 + static_cast<int>(pattern.size()) <= s.Length() && s.At(i) == pattern.front() &&
         s.View().substr(static_cast<size_t>(i - 1), pattern.size()) == pattern;
}

// Replaces the first pattern that matches at position i and returns its length, or 0.
int ReflectAt(Text255& s, int i) {
  if (!kPatternStarts[static_cast<uint8_t>(s.At(i))]) return 0;
  for (const ReflectionPair& p : ReflectionPairs) {
    if (p.only_in_questions && !QuestionFlag) continue;
    if (p.pattern[0] != s.At(i)) continue;  // most fail here, before the pattern is measured
    const std::string_view pattern = p.pattern;
    const int m = static_cast<int>(pattern.size());
    if (!StandsAt(s, i, pattern)) continue;
    const char* replacement = p.replacement;
    if (replacement[0] == '\0') replacement = words::Random(2) == 0 ? "I" : "ME";
    s = s.Copy(1, i - 1) + replacement + s.From(i + m - 1);
    return m;
  }
  return 0;
}

}  // namespace

void EngineReflect() {
  Text255& s = EngineReflected;
  ExclaimFlag = false;
  QuestionFlag = false;
  if (s.Last() == '!') {
    s.Set(s.Length(), ' ');
    ExclaimFlag = true;
  }
  if (s.Last() == '?') {
    s.Set(s.Length(), ' ');
    QuestionFlag = true;
  }
  // A blank after the last word lets it match a pattern (a full text has no room for one).
  if (s.Last() != ' ') s += ' ';
  const int L = s.Length();
  if (L >= 2) {
    // Position 1 is never examined. The stop at the first length L is kept although the text
    // may have grown meanwhile: the words past it then stay as typed.
    int i = 2;
    while (true) {
      int m = ReflectAt(s, i);
      if (m > 0) i += m - 1;
      if (i >= s.Length() || i == L) break;
      ++i;
    }
  }
  if (ExclaimFlag) s.Set(s.Length(), '!');
  if (QuestionFlag) s.Set(s.Length(), '?');
  if (!ExclaimFlag && !QuestionFlag && s.Last() == ' ') s.Truncate(s.Length() - 1);
}

}  // namespace aiunit
