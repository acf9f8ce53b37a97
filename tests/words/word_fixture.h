// Shared pieces for the word database tests: a fixture with the one-of-each word file loaded
// (words/one_of_each.h), and the draw sequences the generators make on it.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"
#include "words/one_of_each.h"
#include "words/generators.h"
#include "words/word_file.h"

namespace word_fixture {

// A fresh word unit (topic memory off, seed mixing from 0) on a fresh fake platform.
class WordsTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    words::InitWordUnit();
    words::LoadWordsFrom(OneOfEach(), nullptr);
  }
  void Load(const std::vector<std::string>& lines) { words::LoadWordsFrom(CrLfLines(lines), nullptr); }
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
