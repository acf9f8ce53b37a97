/*
 * Scripts the random draws behind AskTopicQuestion and checks where each piece of text ends up.
 * The answer waiting in ReplyLine is written out first, followed by a story if one is drawn. The
 * new question then takes its place in ReplyLine, unwritten, while QuestionText and
 * PendingQuestion record what the next line has to answer.
 */
#include "driver/topic.h"

#include <gtest/gtest.h>

#include <string>

#include "driver/state.h"
#include "stories/story_fixture.h"
#include "test_support.h"

// The case tables below are laid out by hand: a case a row, the draws beside what they stand for.
// clang-format off

namespace {

class TopicQuestionTest : public story_fixture::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // "odd" starts with a vowel, so the article must follow the word after it: "an odd cat", but
    // "a cat" without the adjective.
    words::LoadWordsFrom(word_fixture::OneOfEachWith({":ADJECTIVE", "odd"}), nullptr);
    driver::ReplyLine = "How interesting! ";
  }
};

TEST_F(TopicQuestionTest, NineQuestions) {
  struct Case {
    void (*script)();  // after the story draw (1: no story)
    const char* question;
    uint8_t pending;
  };
  // The second draw, 0 to 8, chooses the question and the rest fill in its words. In {1, 4, PICK,
  // PICK}, 1 declines the story, 4 chooses "Are you an ...?" and the two picks supply "odd" and
  // "cat".
  const Case cases[] = {
      {[] { words::ScriptDraws({1, 0}); }, "What are you afraid of? ", driver::OpenQuestion},
      {[] { words::ScriptDraws({1, 1, PICK, PLURAL_ENTRY}); }, "Do you like odd dogs? ", driver::YesNoQuestion},
      {[] { words::ScriptDraws({1, 2, PICK}); }, "Have you ever seen a cat? ", driver::YesNoQuestion},
      {[] { words::ScriptDraws({1, 3, PERSON(0, 1)}); }, "Have you ever met George Smith? ", driver::YesNoQuestion},
      {[] { words::ScriptDraws({1, 4, PICK, PICK}); }, "Are you an odd cat? ", driver::YesNoQuestion},
      {[] { words::ScriptDraws({1, 5, PAST_VERB, PICK, PLURAL_ENTRY}); }, "Are you licked by odd dogs? ",
       driver::YesNoQuestion},
      {[] { words::ScriptDraws({1, 6, PLURAL_ENTRY}); }, "Are you afraid of dogs? ", driver::YesNoQuestion},
      {[] { words::ScriptDraws({1, 7, PICK, PLURAL_ENTRY, PICK}); }, "I hate it when odd dogs lick me. Don't you? ",
       driver::YesNoQuestion},
      {[] { words::ScriptDraws({1, 8, PERSON(0, 1)}); }, "Do you like George Smith? ", driver::YesNoQuestion},
  };
  for (const Case& c : cases) {
    fake::ClearOutput();
    // The previous case left its question here, and it would be written out as the answer.
    driver::ReplyLine = "How interesting! ";
    c.script();
    driver::AskTopicQuestion();
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0) << c.question;
    EXPECT_EQ(fake::Output(), "How interesting! ");  // the answer so far, the question not yet
    EXPECT_EQ(driver::ReplyLine, c.question);
    const std::string q = c.question;
    // QuestionText drops the trailing space that ReplyLine keeps.
    EXPECT_EQ(driver::QuestionText, q.substr(0, q.size() - 1));
    EXPECT_EQ(driver::PendingQuestion, c.pending) << c.question;
  }
}

TEST_F(TopicQuestionTest, StoryFirstThenItsClosingThenTheQuestion) {
  // The leading 0 tells the story; the final 6 and PLURAL_ENTRY choose the dogs question, as in
  // the table above.
  words::ScriptDraws({0, 0, 1, 0, PICK, 1, PERSON(0, 1), 1, PVERB_ENTRY, 1, 0, DEED, MIDDLE_NOTHING, 3, 6, PLURAL_ENTRY});
  driver::AskTopicQuestion();
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
  EXPECT_EQ(fake::Output(), "How interesting! There was a nurse. The nurse licked.  What do you think? ");
  EXPECT_EQ(driver::ReplyLine, "Are you afraid of dogs? ");
  EXPECT_EQ(driver::QuestionText, "Are you afraid of dogs?");
}

}  // namespace
// clang-format on
