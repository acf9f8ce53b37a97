#include "stories/sentence.h"

#include <gtest/gtest.h>

#include "story_fixture.h"
#include "test_support.h"

// The case tables below are laid out by hand: a case a row, the draws beside what they stand for.
// clang-format off

namespace {

class SentenceTest : public story_fixture::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // An adjective with a vowel first shows which word an article follows.
    words::LoadWordsFrom(word_fixture::OneOfEachWith({":ADJECTIVE", "old"}), nullptr);
  }
};

TEST_F(SentenceTest, SixShapes) {
  struct Case {
    void (*script)();
    const char* sentence;
  };
  const Case cases[] = {
      // The [A] [A] P [D] V [D].
      {[] { words::ScriptDraws({0, 0, PICK, 0, PICK, PLURAL_ENTRY, 0, ADVERB_FROM_ADJECTIVE, PICK, 0, ADVERB_FROM_ADJECTIVE}); },
       "The old old dogs oldly lick oldly. "},
      {[] { words::ScriptDraws({0, 1, 1, PLURAL_ENTRY, 1, PICK, 1}); }, "The dogs lick. "},
      // Why do [A] [A] P [D] V [D]?
      {[] { words::ScriptDraws({1, 1, 0, PICK, PLURAL_ENTRY, 1, PICK, 0, ADVERB_FROM_ADJECTIVE}); },
       "Why do old dogs lick oldly? "},
      // D-or-T the [A] [A] P [D] V [D]: the opener is capitalised.
      {[] { words::ScriptDraws({2, 0, ADVERB_FROM_ADJECTIVE, 1, 1, PLURAL_ENTRY, 1, PICK, 1}); }, "Oldly the dogs lick. "},
      {[] { words::ScriptDraws({2, 1, PICK, 1, 1, PLURAL_ENTRY, 1, PICK, 1}); }, "Meanwhile the dogs lick. "},
      // Do [A] [A] P [D] V a/an [A] N [D]? The object is made before the verb.
      {[] { words::ScriptDraws({3, 1, 1, PLURAL_ENTRY, 1, PICK, 0, PICK, PICK, 1}); }, "Do dogs lick an old cat? "},
      {[] { words::ScriptDraws({3, 1, 1, PLURAL_ENTRY, 0, ADVERB_FROM_ADJECTIVE, PICK, 1, PICK, 0, ADVERB_FROM_ADJECTIVE}); },
       "Do dogs oldly lick a cat oldly? "},
      // A/An [A] N [D] VS a/an [A] N [D].
      {[] { words::ScriptDraws({4, 0, PICK, PICK, 1, PICK, 1, PICK, 1}); }, "An old cat licks a cat. "},
      {[] { words::ScriptDraws({4, 1, PICK, 0, ADVERB_FROM_ADJECTIVE, PICK, 0, PICK, PICK, 1}); },
       "A cat oldly licks an old cat. "},
      // The [A] [A] N [D] VS [D].
      {[] { words::ScriptDraws({5, 0, PICK, 1, PICK, 0, ADVERB_FROM_ADJECTIVE, PICK, 1}); }, "The old cat oldly licks. "},
  };
  for (const Case& c : cases) {
    c.script();
    EXPECT_EQ(stories::RandomSentence(), c.sentence);
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0) << c.sentence;
  }
}

}  // namespace
// clang-format on
