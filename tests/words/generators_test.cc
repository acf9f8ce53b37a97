#include "words/generators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "word_fixture.h"
#include "words/inflect.h"
#include "words/random.h"

// The case tables below are laid out by hand: a case a row, the draws beside what they stand for.
// clang-format off

namespace {

using text::Text255;
using word_fixture::WordsTest;
using words::WordCategory;

class PickWordTest : public WordsTest {};

TEST_F(PickWordTest, EntryMadeOfAPlaceholderGivesAnotherPhrase) {
  Load({":NOUN", "%", "cat", ":ADJECTIVE", "[^", "odd"});
  words::ScriptDraws({0, 1, STIR});  // "%", then the noun "cat" and PickNoun's stir
  EXPECT_EQ(words::PickWord(WordCategory::Noun), "cat");
  words::ScriptDraws({0, 1, STIR});  // "[^", then "odd" with its article
  EXPECT_EQ(words::PickWord(WordCategory::Adjective), "an odd");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

TEST_F(PickWordTest, PlaceholdersAndMarksInsideEntries) {
  struct Case {
    const char* entry;
    void (*script)();  // the entry's slot draw, then the draws of its expansions
    const char* result;
  };
  const Case cases[] = {
      {"[cat]", [] { words::ScriptDraws({0}); }, "[cat]"},  // "[" before no placeholder stays
      {"why?", [] { words::ScriptDraws({0, PICK}); }, "whymeanwhile"},  // "?" is always a TRANS entry
      {"Tom & Jerry", [] { words::ScriptDraws({0, PICK}); }, "Tom nurse Jerry"},
      {"[%-[%", [] { words::ScriptDraws({0, PICK, PICK}); }, "a cat-a cat"},
      {"[[^", [] { words::ScriptDraws({0, PICK}); }, "[a big"},
      {"^[", [] { words::ScriptDraws({0, PICK}); }, "big["},
      {"% of ~ | (", [] { words::ScriptDraws({0, PICK, PICK, PICK, PICK}); }, "cat of under zoo licks"},
      {"{ and @", [] { words::ScriptDraws({0, PICK, PLURAL_ENTRY}); }, "bigness and dogs"},
      {"* for <", [] { words::ScriptDraws({0, PVERB_ENTRY, 0, PICK}); }, "singing for zoo"},
      {"! or !", [] { words::ScriptDraws({0, PICK, PICK}); }, "Wow or Wow"},
      {"# $ /", [] { words::ScriptDraws({0, PICK, ADVERB_FROM_ADJECTIVE, 0, PICK, PICK}); }, "lick bigly under a cat"},
  };
  for (const Case& c : cases) {
    // The entry is the only SNOUN entry; no placeholder above leads to SNOUN.
    words::LoadWordsFrom(word_fixture::OneOfEachWith({":SNOUN", c.entry}), nullptr);
    c.script();
    EXPECT_EQ(words::PickWord(WordCategory::SNoun), c.result) << c.entry;
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0) << c.entry;
  }
}

TEST_F(PickWordTest, GrowthPastThePassLengthIsReachedByLaterPasses) {
  Load({":NAME", "~ ~ ~", ":PREP", "under"});
  words::ScriptDraws({0, PICK, PICK, PICK});
  EXPECT_EQ(words::PickWord(WordCategory::Name), "under under under");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
  // Twenty-one placeholders that each grow to 21 characters: the text is cut at 255 and the
  // placeholders cut off with it are simply gone.
  Load({":NAME", "~~~~~~~~~~~~~~~~~~~~~", ":PREP", "abcdefghijklmnopqrstu"});
  std::string expected;
  for (int i = 0; i < 12; ++i) expected += "abcdefghijklmnopqrstu";
  expected += "abc";
  EXPECT_EQ(words::PickWord(WordCategory::Name), expected);
}

TEST_F(PickWordTest, BlankResultsAreDrawnAgain) {
  Load({":NOUN", "~", "cat"});  // no PREP entries: "~" comes out empty
  words::ScriptDraws({0, STIR, 1});
  EXPECT_EQ(words::PickWord(WordCategory::Noun), "cat");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

TEST_F(PickWordTest, EmptyCategoryGivesTheEmptyTextAtOnce) {
  Load({":NOUN", "cat"});
  words::ScriptDraws({4});
  EXPECT_EQ(words::PickWord(WordCategory::Place), "");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 1);  // no draw made
}

// Every pick of these files comes back (the test ends) with every placeholder expanded or
// dropped. The loops among them end because the nesting bounds cut them short; the others
// end without, or, growing three nouns for one, by the luck of the draws or by the bounds.
TEST_F(PickWordTest, NoWordFileCanMakeAPickRunForever) {
  enum Cut { kCut, kNotCut, kEither };
  const struct {
    const char* what;
    std::vector<std::string> lines;
    Cut cut;  // whether the nesting bounds end some of its picks
  } files[] = {
      {"nouns that only make more nouns",  {":NOUN", "%%%%%%%%%%%%%%%%%%%%%"},                            kCut},
      {"a noun that makes three for one",  {":NOUN", "% % %", "cat", ":ADJECTIVE", "big"},                kEither},
      {"adjectives and nouns in a circle", {":NOUN", "^", ":ADJECTIVE", "{", "[%"},                       kCut},
      {"every adjective in -ed",           {":ADJECTIVE", "bored", "tired", ":PREP", "in", ":NOUN", "x"}, kNotCut},
      {"nothing at all",                   {},                                                             kNotCut},
  };
  for (const auto& f : files) {
    Load(f.lines);
    words::TopicEnabled = true;
    const int cutBefore = words::CutShortPicks();
    for (int i = 0; i < 40; ++i) {
      for (const Text255& w : {words::PickNoun(), words::PickAdverbPhrase(), words::PickPlural()}) {
        for (char c : w.View()) EXPECT_EQ(words::PlaceholderMeaning(c), nullptr) << f.what << ": " << w.View();
      }
    }
    if (f.cut != kEither) {
      EXPECT_EQ(words::CutShortPicks() > cutBefore, f.cut == kCut) << f.what;
    }
  }
}

class TopicTest : public WordsTest {
 protected:
  void SetUp() override {
    WordsTest::SetUp();
    Load({":NOUN", "cat", "dog", ":ADJECTIVE", "big", ":PLURAL", "mice"});
    words::TopicEnabled = true;
  }
};

TEST_F(TopicTest, FirstNounSetsTheTopicAndGivesAFreshNoun) {
  // Reuse draw (no topic yet), the noun, change draw (any: the topic is empty), the new topic,
  // no adjective, the stir.
  words::ScriptDraws({0, 0, 5, 1, 0, STIR});
  EXPECT_EQ(words::PickNoun(), "cat");
  EXPECT_EQ(words::TopicNoun, "dog");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

TEST_F(TopicTest, TopicIsReusedKeptAndChanged) {
  words::TopicNoun = "dog";
  words::ScriptDraws({0, 7, STIR});  // reuse, no change
  EXPECT_EQ(words::PickNoun(), "dog");
  EXPECT_EQ(words::TopicNoun, "dog");
  // A fresh noun, then the change (draw 1) to a noun with an adjective: the call still gives
  // the fresh noun.
  words::ScriptDraws({1, 0, 1, 0, 1, PICK, STIR});
  EXPECT_EQ(words::PickNoun(), "cat");
  EXPECT_EQ(words::TopicNoun, "big cat");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

TEST_F(TopicTest, TopicMemoryOffMakesNoTopicDraws) {
  words::TopicEnabled = false;
  words::TopicNoun = "dog";
  words::ScriptDraws({0, STIR});
  EXPECT_EQ(words::PickNoun(), "cat");
  EXPECT_EQ(words::TopicNoun, "dog");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

TEST_F(TopicTest, PluralsFromEntriesTheTopicOrANoun) {
  words::TopicNoun = "big dog";
  struct Case {
    void (*script)();
    const char* result;
  };
  const Case cases[] = {
      {[] { words::ScriptDraws({1, 0, STIR}); }, "mice"},             // k = 1: an entry
      {[] { words::ScriptDraws({0, 2, 0, STIR}); }, "mice"},          // k = 0, second draw not 0
      {[] { words::ScriptDraws({0, 0, 0, STIR}); }, "big dogs"},      // k = 0 then 0: k = 2, the topic
      {[] { words::ScriptDraws({2, 0, STIR}); }, "big dogs"},         // k = 2, the topic
      {[] { words::ScriptDraws({2, 1, 1, 0, 7, STIR, STIR}); }, "cats"},  // k = 2, a fresh noun
  };
  for (const Case& c : cases) {
    c.script();
    EXPECT_EQ(words::PickPlural(), c.result);
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0) << c.result;
  }
}

TEST_F(TopicTest, ReuseAboutOneInTwoChangeAboutOneInTwenty) {
  std::string contents = word_fixture::CrLfLines({":ADJECTIVE", "big", "small", "odd", ":NOUN"});
  for (int i = 0; i < 60; ++i) contents += "noun" + std::to_string(i) + "\r\n";
  words::LoadWordsFrom(contents, nullptr);
  words::SetRandomSeed(20261222);
  words::TopicNoun = words::PickNoun();
  const int calls = 20000;
  int reused = 0, changed = 0, plural_of_topic = 0;
  for (int i = 0; i < calls; ++i) {
    // Time passes between calls as it does in a conversation.
    fake::SetClock({2026, 12, 22, 12 + i / 6000, (i / 100) % 60, i % 60, (i * 37) % 100});
    fake::SetVolatileByte(static_cast<uint8_t>(i * 151));
    const Text255 topic = words::TopicNoun;
    if (words::PickNoun() == topic) ++reused;
    if (!(words::TopicNoun == topic)) ++changed;
    const Text255 topic_plural = words::MakePlural(words::TopicNoun);
    const Text255 before = words::TopicNoun;
    if (words::PickPlural() == topic_plural && words::TopicNoun == before) ++plural_of_topic;
  }
  EXPECT_NEAR(reused / double(calls), 0.5, 0.08);
  EXPECT_NEAR(changed / double(calls), 0.05, 0.025);
  EXPECT_NEAR(plural_of_topic / double(calls), 1.0 / 3, 0.08);
}

class GeneratorTest : public WordsTest {};

TEST_F(GeneratorTest, AdverbPhraseBranches) {
  struct Case {
    const char* what;
    void (*script)();
    const char* result;
  };
  const Case cases[] = {
      {"k = 1 with one ADVERB entry: inside", [] { words::ScriptDraws({1, 0, 0, PICK, PICK, STIR}); }, "inside a big cat"},
      {"k = 1 with one ADVERB entry: throughout", [] { words::ScriptDraws({1, 0, 1, PICK, STIR}); }, "throughout the zoo"},
      {"k = 0: an adverb of the adjective", [] { words::ScriptDraws({ADVERB_FROM_ADJECTIVE}); }, "bigly"},
      {"k = 2: a prepositional phrase", [] { words::ScriptDraws({2, 4, PICK, PLURAL_ENTRY, STIR}); }, "under the dogs"},
  };
  for (const Case& c : cases) {
    c.script();
    EXPECT_EQ(words::PickAdverbPhrase(), c.result) << c.what;
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0) << c.what;
  }
  // With three entries the k = 1 branch takes one when Random(3) + 3 is 3.
  Load({":ADVERB", "oddly", "madly", "wildly"});
  words::ScriptDraws({1, 0, 2, STIR});
  EXPECT_EQ(words::PickAdverbPhrase(), "wildly");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

TEST_F(GeneratorTest, AdjectivesInEdAreMostlyDrawnAgain) {
  Load({":ADJECTIVE", "BORED", "big"});
  words::ScriptDraws({0, 0, STIR, 1, 1, STIR, STIR});  // "BORED", draw again, "big"
  EXPECT_EQ(words::PickAdverbPhrase(), "bigly");
  words::ScriptDraws({0, 0, STIR, 0, STIR});  // "BORED" kept on a draw of 0
  EXPECT_EQ(words::PickAdverbPhrase(), "BOREDly");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

TEST_F(GeneratorTest, PrepositionalPhraseRows) {
  struct Case {
    void (*script)();
    const char* result;
  };
  const Case cases[] = {
      {[] { words::ScriptDraws({0, PICK, PICK}); }, "under a cat"},
      {[] { words::ScriptDraws({1, PICK, PICK, PICK}); }, "under a big cat"},
      {[] { words::ScriptDraws({2, PICK, 0, PICK}); }, "under a zoo"},
      {[] { words::ScriptDraws({3, PICK, PICK, 1, PICK}); }, "under a big cat"},
      {[] { words::ScriptDraws({4, PICK, PLURAL_ENTRY}); }, "under the dogs"},
      {[] { words::ScriptDraws({5, PICK, PICK, PLURAL_ENTRY}); }, "under the big dogs"},
      {[] { words::ScriptDraws({6, PICK, 0, PICK}); }, "under the zoo"},
      {[] { words::ScriptDraws({7, PICK, PICK, 0, PICK}); }, "under the big zoo"},
  };
  for (const Case& c : cases) {
    c.script();
    EXPECT_EQ(words::PickPrepPhrase(), c.result);
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0) << c.result;
  }
}

TEST_F(GeneratorTest, VerbFormsAndTheirStirs) {
  words::ScriptDraws({PAST_VERB});
  EXPECT_EQ(words::PickPastVerb(), "licked");
  words::ScriptDraws({0, PICK, STIR, STIR});  // made from a verb: the strip's stir and its own
  EXPECT_EQ(words::PickIngVerb(), "licking");
  words::ScriptDraws({PVERB_ENTRY});
  EXPECT_EQ(words::PickIngVerb(), "singing");
  words::ScriptDraws({PICK});
  EXPECT_EQ(words::PickVerbS(), "licks");
  words::ScriptDraws({PICK});
  EXPECT_EQ(words::PickNessNoun(), "bigness");
  words::ScriptDraws({1, PICK});
  EXPECT_EQ(words::PickPlaceOrNoun(), "cat");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

class StirTest : public WordsTest {
 protected:
  void SetUp() override {
    WordsTest::SetUp();
    fake::SetClock({2026, 12, 22, 12, 0, 0, 2});  // 60162 centiseconds (mod 65536), timer 786521
    fake::SetVolatileByte(7);
  }
};

TEST_F(StirTest, ClockAndTimer) {
  EXPECT_EQ(words::ClockCentiseconds(), 60162);
  EXPECT_EQ(words::TimerTicks(), 786521u);
  fake::SetClock({2026, 12, 22, 23, 59, 59, 99});
  EXPECT_EQ(words::ClockCentiseconds(), 8639999 % 65536);
  EXPECT_EQ(words::TimerTicks(), 1573041u);  // 18.2065 ticks a second for a whole day
  fake::SetClock({2026, 12, 22, 0, 0, 0, 0});
  EXPECT_EQ(words::TimerTicks(), 0u);
}

TEST_F(StirTest, StepByStepForEveryCounterValue) {
  // Seed 3, saved value 5, T = 60162, M = 7; the timer's low byte 89 rotates by 6. The step-5
  // draw is 1, so nothing is added.
  const uint32_t after[8] = {3079, 3079, 40043, 56427, 20403, 15284, 65307, 3079};
  for (uint16_t c = 0; c < 8; ++c) {
    words::SetRandomSeed(3);
    words::StirSaved = 5;
    words::StirCounter = static_cast<uint16_t>(c + 8);  // only the counter mod 8 counts
    words::ScriptDraws({0x12, 0x34, 9, 9, 1});
    words::StirRandomSeed();
    EXPECT_EQ(words::RandomSeed(), after[c]) << "counter mod 8 = " << c;
    EXPECT_EQ(words::StirSaved, 0x3412u);
    EXPECT_EQ(words::StirCounter, c + 9);
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
  }
}

TEST_F(StirTest, ArithmeticWrapsAndTheCounterWraps) {
  words::SetRandomSeed(0xFFFFFFFFu);
  words::StirSaved = 5;
  words::StirCounter = 4;
  words::ScriptDraws({0xFFFF, 0xFFFF, 0, 0, 1});  // draws of 65535 reduce to 0
  words::StirRandomSeed();
  EXPECT_EQ(words::RandomSeed(), 8115u);
  EXPECT_EQ(words::StirSaved, 0u);
  words::StirCounter = 65535;
  words::StirRandomSeed();
  EXPECT_EQ(words::StirCounter, 0);
}

TEST_F(StirTest, TimerDecidesTheRotationAndStepFiveAddsTheTimer) {
  const struct {
    platform::ClockReading clock;
    uint32_t step5_draw;
    uint32_t seed;
  } cases[] = {
      {{2026, 12, 22, 0, 0, 0, 0}, 1, 32776},   // timer 0: rotate by 1
      {{2026, 12, 22, 0, 0, 13, 74}, 1, 10},    // timer 250: rotate by 16, the bits stay
      {{2026, 12, 22, 12, 0, 0, 2}, 0, 3168},   // 60162 is a multiple of 3: the timer's 89 is added
      {{2026, 12, 22, 12, 0, 0, 1}, 0, 3079},   // 60161 is not
  };
  for (const auto& c : cases) {
    fake::SetClock(c.clock);
    words::SetRandomSeed(3);
    words::StirCounter = 0;
    words::ScriptDraws({0, 0, 0, 0, c.step5_draw});
    words::StirRandomSeed();
    EXPECT_EQ(words::RandomSeed(), c.seed) << c.clock.second << "." << c.clock.hundredths;
  }
}

TEST_F(StirTest, SeedStaysBelowTwice65536) {
  words::SetRandomSeed(0xDEADBEEF);
  for (int i = 0; i < 5000; ++i) {
    fake::SetClock({2026, 12, 22, i % 24, i % 60, (i * 7) % 60, (i * 13) % 100});
    fake::SetVolatileByte(static_cast<uint8_t>(i * 31));
    words::StirRandomSeed();
    ASSERT_LT(words::RandomSeed(), 2u * 65536u) << i;
  }
}

}  // namespace
// clang-format on
