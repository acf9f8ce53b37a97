/*
 * Checks the storyteller by scripting each random draw and comparing the exact text. A story is
 * drawn in a fixed order: whether to tell it, lead-in, hero, person, opening with its activity,
 * second sentence, up to three middle sentences, closing. All but the closing is printed, while
 * the closing replaces the caller's line. Draws are made even for parts that the chosen sentence
 * doesn't use, so a script has to supply them too, and the count of draws left over shows whether
 * script and code still agree.
 */
#include "stories/story.h"

#include <gtest/gtest.h>

#include <string>

#include "story_fixture.h"
#include "test_support.h"

// The case tables below are laid out by hand: a case a row, the draws beside what they stand for.
// clang-format off

namespace {

using testing_support::Visible;
using text::Text255;

class TellStoryTest : public story_fixture::StoryTest {
 protected:
  // Tells a story with odds 0 on a line holding the start; gives what was printed.
  std::string Tell(Text255& line) {
    fake::ClearOutput();
    console::OutColumn = 1;
    // Odds of 0 take no draw for the decision to tell, so the scripts used with this helper begin
    // with the lead-in's number.
    stories::TellStory(line, 0);
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
    return fake::Output();
  }
};

TEST_F(TellStoryTest, NotToldLeavesTheLineAndDrawsOnce) {
  Text255 line = "How interesting! ";
  // With odds 2 a first draw of 1 means no story. The two spare zeros prove that nothing further
  // was drawn, since both must still be there.
  words::ScriptDraws({1, 0, 0});
  stories::TellStory(line, 2);
  EXPECT_EQ(line, "How interesting! ");
  EXPECT_EQ(fake::Output(), "");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 2);
}

TEST_F(TellStoryTest, TwoPrintedPiecesAndTheClosingLeftInTheLine) {
  Text255 line = "How interesting! ";
  // The 1 that leads the first middle sentence doesn't stop it; from the second sentence on, a 1
  // in that place ends the middle. The empty second sentence adds no space here, unlike a middle
  // that is empty throughout.
  words::ScriptDraws({0,                                 // tell
                      2, 0,                              // lead-in 2
                      0, PICK, 0, PICK, 1,               // hero: a NAME entry, one adjective
                      PERSON(2, 4),                      // Albert Doe
                      3, PVERB_ENTRY, 0, ADVERB_FROM_ADJECTIVE,  // opening 3, "bigly singing"
                      2, DEED, 1, 0, 1, PICK, STIR,      // second sentence 2, "throughout the zoo"
                      1, 9, DEED, PICK,                  // first middle sentence: "It was big."
                      0, 10, PAST_VERB, 0, ADVERB_FROM_ADJECTIVE, 1,  // second: nothing; stop
                      2, PICK});                         // closing 2
  stories::TellStory(line, 2);
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
  EXPECT_EQ(fake::Output(),
            "How interesting! Have you heard about this? One day a big nurse was bigly singing. "
            "Albert Doe licked the big nurse throughout the zoo. "
            "It was big. ");
  EXPECT_EQ(line, "Big, ain't it? ");
}

TEST_F(TellStoryTest, EmptyMiddleIsPrintedAsASingleSpace) {
  Text255 line;
  // Three rows of 10 together print one space, not three, and after the third the next draw is
  // already the closing, 5.
  words::ScriptDraws({STORY_START(1), 0, DEED, 0, 10, DEED, 0, 10, DEED, 0, 10, DEED, 5});
  EXPECT_EQ(Visible(Tell(line)), "There was a nurse. The nurse licked.  ");
  EXPECT_EQ(line, "What a day. ");
}

TEST_F(TellStoryTest, LeadIns) {
  const char* const lead_ins[5] = {"Let me tell you a story to explain. ", "Let me explain: ",
                                   "Have you heard about this? ", "Have you heard this one: ",
                                   "Here is an interesting explanation. "};
  for (uint32_t i = 0; i < 5; ++i) {
    Text255 line = "Sure. ";
    // The first draw numbers the lead-in and the second, 0, lets it be used; STORY_START has a 1
    // there to leave it out.
    words::ScriptDraws({i, 0, 0, PICK, 1, PERSON(0, 1), 1, PVERB_ENTRY, 1, 0, DEED, MIDDLE_NOTHING, 0});
    EXPECT_EQ(Tell(line), "Sure. " + std::string(lead_ins[i]) + "There was a nurse. The nurse licked.  ");
  }
}

TEST_F(TellStoryTest, HeroIsANounWithAtMostTwoAdjectives) {
  Text255 line;
  // After 0, 1 for no lead-in, a 1 makes the hero a noun, the cat. Each 0 then adds an adjective;
  // after two of them the person follows at once, with no draw asking for a third.
  words::ScriptDraws({0, 1, 1, PICK, 0, PICK, 0, PICK, PERSON(0, 1), 0, PVERB_ENTRY, 1, 0, DEED, MIDDLE_NOTHING, 0});
  EXPECT_EQ(Tell(line), "Once upon a time there was a big big cat. The big big cat licked.  ");
}

TEST_F(TellStoryTest, Openings) {
  const char* const openings[7] = {
      "Once upon a time there was a nurse. ",
      "There was a nurse. ",
      "I'll start by talking about the nurse. ",
      "One day a nurse was singing. ",
      "Let's start with the nurse. ",
      "The other day I was talking to George Smith. ",
      "Something interesting happened when I was talking to George Smith. ",
  };
  for (uint32_t o = 0; o < 7; ++o) {
    Text255 line;
    // Openings 0, 1, 2 and 4 show neither the person nor the activity, yet both are drawn each
    // time; only 3 uses the activity, and only 5 and 6 the person.
    words::ScriptDraws({STORY_START(o), 0, DEED, MIDDLE_NOTHING, 0});
    EXPECT_EQ(Tell(line), std::string(openings[o]) + "The nurse licked.  ") << o;
  }
}

// One scripted story. The script is a function, so its draws are set only when the row's turn
// comes. What text means depends on the test: the second sentence, the middle part, or the closing
// left in the line.
struct Row {
  void (*script)();
  const char* text;
};

TEST_F(TellStoryTest, SecondSentences) {
  // Rows 4 and 5 draw another verb after DEED, row 4 before the second person and row 5 after it,
  // so the order of draws in their scripts matters.
  const Row rows[] = {
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 0}); }, "The nurse licked. "},
      {[] { words::ScriptDraws({STORY_START(1), 1, DEED, PICK, MIDDLE_NOTHING, 0}); }, "A nurse licked the nurse. "},
      {[] { words::ScriptDraws({STORY_START(1), 2, DEED, ADVERB_FROM_ADJECTIVE, MIDDLE_NOTHING, 0}); },
       "George Smith licked the nurse bigly. "},
      {[] { words::ScriptDraws({STORY_START(1), 3, DEED, PICK, MIDDLE_NOTHING, 0}); },
       "The nurse named George Smith licked the nurse. "},
      {[] { words::ScriptDraws({STORY_START(1), 4, DEED, PAST_VERB, PERSON(2, 3), MIDDLE_NOTHING, 0}); },
       "George Smith licked Albert Johnson."},
      {[] { words::ScriptDraws({STORY_START(1), 5, DEED, PERSON(2, 3), PAST_VERB, MIDDLE_NOTHING, 0}); },
       "Albert Johnson licked George Smith."},
  };
  for (const Row& r : rows) {
    Text255 line;
    r.script();
    // The piece's closing space, then the single space of the empty middle.
    std::string text = r.text;
    if (text.back() == ' ') text.pop_back();
    EXPECT_EQ(Tell(line), "There was a nurse. " + text + "  ") << r.text;
  }
}

TEST_F(TellStoryTest, DeedMayCarryAnAdverbialPhrase) {
  Text255 line;
  words::ScriptDraws({STORY_START(1), 0, PAST_VERB, 0, ADVERB_FROM_ADJECTIVE, MIDDLE_NOTHING, 0});
  EXPECT_EQ(Tell(line), "There was a nurse. The nurse bigly licked.  ");
}

TEST_F(TellStoryTest, MiddleSentences) {
  // Row 0 hands over to the random sentence generator: the draws from 0, 1, 1 up to the
  // next-to-last pair are its own. The last two numbers of that row are the 1 that stops the
  // middle and closing 0.
  const Row rows[] = {
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 0, DEED, 0, 1, 1, PLURAL_ENTRY, 1, PICK, 1, 1, 0}); },
       "The dogs lick. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 1, DEED, PICK, PLURAL_ENTRY, 1, 0}); },
       "Then George Smith licked the big dogs. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 2, DEED, ADVERB_FROM_ADJECTIVE, 1, 0}); },
       "Suddenly the nurse licked George Smith bigly. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 3, DEED, ADVERB_FROM_ADJECTIVE, 1, 0}); },
       "I don't think George Smith licked bigly. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 4, DEED, PICK, ADVERB_FROM_ADJECTIVE, 1, 0}); },
       "But then the nurse licked bigly. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 5, DEED, PICK, PLURAL_ENTRY, 1, 0}); },
       "Therefore big dogs are licked by George Smith. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 6, DEED, PERSON(2, 3), PVERB_ENTRY, PICK, PLURAL_ENTRY, 1, 0}); },
       "Albert Johnson started singing big dogs! "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 7, DEED, PERSON(2, 3), PICK, PICK, PLURAL_ENTRY, 1, 0}); },
       "Albert Johnson started to lick big dogs at George Smith! "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 8, DEED, PICK, PICK, PLURAL_ENTRY, PERSON(2, 3), 1, 0}); },
       "George Smith started to lick big dogs at Albert Johnson! "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, 0, 9, DEED, PICK, 1, 0}); }, "It was big. "},
  };
  for (const Row& r : rows) {
    Text255 line;
    r.script();
    EXPECT_EQ(Tell(line), "There was a nurse. The nurse licked. " + std::string(r.text)) << r.text;
  }
  // Three sentences at the most: the fourth is never asked for.
  Text255 line;
  words::ScriptDraws({STORY_START(1), 0, DEED, 0, 9, DEED, PICK, 0, 9, DEED, PICK, 0, 9, DEED, PICK, 0});
  EXPECT_EQ(Tell(line), "There was a nurse. The nurse licked. It was big. It was big. It was big. ");
}

TEST_F(TellStoryTest, Closings) {
  // Draw 7 gives the same closing as 0, and closings 2 and 6 take one more draw for the adjective.
  const Row rows[] = {
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 0}); }, "Let me tell you! "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 1}); }, "Can you believe it? "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 2, PICK}); }, "Big, ain't it? "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 3}); }, "What do you think? "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 4}); }, "It was a disaster. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 5}); }, "What a day. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 6, PICK}); }, "It was so big. "},
      {[] { words::ScriptDraws({STORY_START(1), 0, DEED, MIDDLE_NOTHING, 7}); }, "Let me tell you! "},
  };
  for (const Row& r : rows) {
    Text255 line = "Hm. ";
    r.script();
    EXPECT_EQ(Tell(line), "Hm. There was a nurse. The nurse licked.  ");
    // The line's own text was printed ahead of the story, so only the closing may remain.
    EXPECT_EQ(line, r.text);
  }
}

}  // namespace
// clang-format on
