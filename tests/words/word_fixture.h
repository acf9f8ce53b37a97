// Shared pieces for the word database tests: word files built from lines, a fixture with
// exactly one entry in every category, and the draw sequences the generators make on it.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "test_support.h"
#include "words/generators.h"
#include "words/word_file.h"

namespace word_fixture {

// The lines joined with CR LF, as a word file holds them.
inline std::string WordFileText(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* line : lines) s += std::string(line) + "\r\n";
  return s;
}

// One entry per category, so every pick is known whatever its slot draw.
inline const std::initializer_list<const char*> kOneOfEachLines = {
    ":PREP",      "under",   ":PLACE",  "zoo",   ":NOUN",   "cat",   ":PLURAL", "dogs",
    ":ADJECTIVE", "big",     ":ADVERB", "oddly", ":NAME",   "nurse", ":VERB",   "lick",
    ":PVERB",     "singing", ":SNOUN",  "jam",   ":EXCLAM", "Wow",   ":TRANS",  "meanwhile"};

inline std::string OneOfEach() { return WordFileText(kOneOfEachLines) + ":END\r\n"; }

// The one-of-each file with the sections named in the replacement put in its place: a tag
// and its new entries, {":NOUN", "%"} for a file whose only noun is "%"; a tag with no
// entries after it leaves its category empty.
inline std::string OneOfEachWith(std::initializer_list<const char*> replacement) {
  std::vector<std::string> replaced;
  for (const char* line : replacement)
    if (line[0] == ':') replaced.push_back(line);
  std::string s;
  bool skipping = false;
  for (const char* line : kOneOfEachLines) {
    if (line[0] == ':') skipping = std::find(replaced.begin(), replaced.end(), line) != replaced.end();
    if (!skipping) s += std::string(line) + "\r\n";
  }
  return s + WordFileText(replacement) + ":END\r\n";
}

// A fresh word unit (topic memory off, seed mixing from 0) on a fresh fake platform.
class WordsTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    words::InitWordUnit();
    words::LoadWordsFrom(OneOfEach(), nullptr);
  }
  void Load(std::initializer_list<const char*> lines) { words::LoadWordsFrom(WordFileText(lines), nullptr); }
};

}  // namespace word_fixture

// Draw sequences on the one-of-each tables with the topic memory off. They are macros so that
// a test can splice them into the list it gives words::ScriptDraws, and read like the draws.
//
// One StirRandomSeed: R1 to R4, then a step-5 draw that adds nothing.
#define STIR 0, 0, 0, 0, 1
// A pick of a one-entry category and its stir: PickPrep, PickPlace, PickAdjective, PickName,
// PickVerb, PickTrans, ..., and PickNoun while the topic memory is off.
#define PICK 0, STIR
// PickPlural taking a PLURAL entry.
#define PLURAL_ENTRY 1, PICK
// PickAdverbPhrase making an adverb of the adjective ("bigly").
#define ADVERB_FROM_ADJECTIVE 0, PICK, STIR
// PickPastVerb: the verb, the stir after the final-E strip, its own stir.
#define PAST_VERB PICK, STIR, STIR
// PickIngVerb taking a PVERB entry.
#define PVERB_ENTRY 1, PICK
// PersonName: first name, surname.
#define PERSON(first, last) first, last
