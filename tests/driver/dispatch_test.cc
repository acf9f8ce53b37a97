#include "driver/dispatch.h"

#include <string>

#include "aiunit/engine.h"
#include "crisis_screen.h"
#include "console/wrap.h"
#include "driver/state.h"
#include "driver/topic.h"
#include "responder/crisis.h"
#include "responder/keyword.h"
#include "responder/knowledge.h"
#include "stories/story.h"
#include "test_support.h"
#include "words/generators.h"

namespace {

using driver::NoQuestion;
using driver::OpenQuestion;
using driver::YesNoQuestion;
using testing_support::Visible;
using text::Text255;

constexpr const char* kQuestion = "Do you like red dogs?";

// Draws of an ordinary keyword turn: d (no story), e (keyword route), the reply, c (no topic
// question) and the story chance declined.
constexpr uint32_t kNotStory = 1, kKeywordRoute = 0, kEngineRoute = 1, kNoTopic = 1, kNoStory = 1;

class DispatchTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    responder::LoadKnowledgeFrom("HELLO\r\n!\r\nKEYWORD ROUTE*\r\n.\r\nGENERAL\r\n!\r\nGeneral route\r\n.\r\n",
                                 nullptr);
    driver::QuestionText = kQuestion;
  }

  // One whole turn as the main loop runs it; returns what it wrote.
  std::string Turn(const char* line, std::initializer_list<uint32_t> draws) {
    driver::InputLine = line;
    driver::InputSpeaksOfCrisis = responder::SpeaksOfCrisis(driver::InputLine);
    words::ScriptDraws(draws);
    fake::ClearOutput();
    driver::TakeTurn();
    return fake::Output();
  }
};

TEST_F(DispatchTest, FinalMarksDecideTheKindWithAYesNoQuestionPending) {
  struct Case {
    const char* line;
    const char* reply;
    uint8_t pendingAfter;
  };
  const char* asked = "I asked you a question. Please answer it.";
  const std::string nagged = std::string("I asked you \"") + kQuestion + "\"";
  const Case cases[] = {
      {"?", "Speak up.", YesNoQuestion},
      {"!", "Speak up.", YesNoQuestion},
      {"?.", "Speak up.", YesNoQuestion},  // "." then "?" come off
      {".?", asked, YesNoQuestion},        // only "?" comes off: "." is left, a question
      {"yes?", asked, YesNoQuestion},
      {"REALLY?.", asked, YesNoQuestion},
      {"WHY?!", nagged.c_str(), YesNoQuestion},  // an exclamation: its "?" stays
      {"OK!!", nagged.c_str(), YesNoQuestion},
      {"I KNOW", nagged.c_str(), YesNoQuestion},  // NO is not a whole word there
      {"...", nagged.c_str(), YesNoQuestion},     // only one "." comes off: "..", a statement
      {"NO!", "Very interesting. ", NoQuestion},
      {"no,", "Very interesting. ", NoQuestion},
      {"YES AND NO", "I agree. ", NoQuestion},  // both count as YES
      {"oh yes.", "I agree. ", NoQuestion},
  };
  for (const Case& c : cases) {
    driver::PendingQuestion = YesNoQuestion;
    driver::InputLine = c.line;
    words::ScriptDraws({kNotStory, 3, kNoStory});
    driver::DispatchTurn();
    EXPECT_EQ(driver::ReplyLine, c.reply) << "line: " << c.line;
    EXPECT_EQ(driver::PendingQuestion, c.pendingAfter) << "line: " << c.line;
    EXPECT_EQ(driver::QuestionText, kQuestion);
  }
}

TEST_F(DispatchTest, EmptyLineAndQuestionsTakeNoDrawAndKeepTheQuestion) {
  struct Case {
    uint8_t pending;
    const char* line;
    const char* reply;
  };
  const Case cases[] = {
      {NoQuestion, "?", "Speak up."},
      {OpenQuestion, ",", "Speak up."},
      {YesNoQuestion, ".", "Speak up."},
      {OpenQuestion, "why?", "I asked you a question. Please answer it."},
      {YesNoQuestion, "yes?", "I asked you a question. Please answer it."},
  };
  for (const Case& c : cases) {
    driver::PendingQuestion = c.pending;
    driver::InputLine = c.line;
    words::ScriptDraws({kNotStory, 3, kNoStory});
    driver::DispatchTurn();
    EXPECT_EQ(driver::ReplyLine, c.reply) << c.line;
    EXPECT_EQ(driver::PendingQuestion, c.pending) << c.line;
    EXPECT_EQ(words::ScriptedDrawsLeft(), 3) << c.line;
  }
}

TEST_F(DispatchTest, SettlingAnswersByTheDraw) {
  const char* open[] = {"Really? Is that so. ", "How interesting! ", "I thought so. ", "Very interesting. ",
                        "That's nice. "};
  const char* yes[] = {"Me too. ", "You too eh? ", "I thought so. ", "I agree. ", "Interesting. "};
  const char* no[] = {"Me neither. ", "I didn't think so. ", "I agree. ", "Very interesting. ",
                      "I knew you'd say that. "};
  const char* nag[] = {"You didn't answer my question. ", "Can you answer my question please? ",
                       "Please answer my question. ", "Answer the question. ",
                       "My question was simple, please answer. "};
  for (uint32_t r = 0; r < 5; ++r) {
    struct Case {
      uint8_t pending;
      const char* line;
      const char* reply;
    };
    const Case cases[] = {
        {OpenQuestion, "NOTHING.", open[r]},
        {YesNoQuestion, "yes I do", yes[r]},
        {YesNoQuestion, "no way", no[r]},
    };
    for (const Case& c : cases) {
      driver::PendingQuestion = c.pending;
      driver::InputLine = c.line;
      words::ScriptDraws({kNotStory, r, kNoStory});
      driver::DispatchTurn();
      EXPECT_EQ(driver::ReplyLine, c.reply) << c.line << " r=" << r;
      EXPECT_EQ(driver::PendingQuestion, NoQuestion);
    }
    driver::PendingQuestion = YesNoQuestion;
    driver::QuestionText = "Well?";
    EXPECT_EQ(Turn("maybe", {kNotStory, r}), std::string("- ") + nag[r] + "I asked you \"Well?\" \r\n");
    EXPECT_EQ(driver::PendingQuestion, YesNoQuestion);
  }
}

TEST_F(DispatchTest, NagTurnFlowsAsOneParagraph) {
  driver::PendingQuestion = YesNoQuestion;
  console::OutColumn = 50;  // left over from an earlier line: the turn starts counting afresh
  EXPECT_EQ(Visible(Turn("I know", {kNotStory, 3})),
            Visible("- Answer the question. I asked you \"Do you like red dogs?\" \r\n"));
}

TEST_F(DispatchTest, SettledOpenQuestionLeavesTheNextLineUnpending) {
  driver::PendingQuestion = OpenQuestion;
  EXPECT_EQ(Turn("NOTHING.", {kNotStory, 4, kNoStory}), "- That's nice. \r\n");
  EXPECT_EQ(driver::PendingQuestion, NoQuestion);
  EXPECT_EQ(Turn("hello there", {kNotStory, kKeywordRoute, 0, kNoTopic, kNoStory}), "- Keyword route there. \r\n");
}

TEST_F(DispatchTest, KeywordRouteIsPunctuated) {
  struct Case {
    const char* line;
    uint32_t d;
    const char* reply;
  };
  const Case cases[] = {
      {"hello there", kNotStory, "Keyword route there. "},
      {"hello there", 0, "Keyword route there. "},  // d = 0 tells a story only for a question
      {"hello there?", kNotStory, "Keyword route there. "},
      {"hello!", kNotStory, "Keyword route . "},  // the keyword ends the line: empty tail
      {"whatever", kNotStory, "General route. "},
  };
  for (const Case& c : cases) {
    driver::InputLine = c.line;
    words::ScriptDraws({c.d, kKeywordRoute, 0, kNoTopic, kNoStory});
    driver::DispatchTurn();
    EXPECT_EQ(driver::ReplyLine, c.reply) << c.line;
    EXPECT_EQ(driver::PendingQuestion, NoQuestion);
  }
}

TEST_F(DispatchTest, KeywordRouteWithNothingToAnswerKeepsTheDefault) {
  responder::LoadKnowledgeFrom("", nullptr);
  driver::InputLine = "hello";
  words::ScriptDraws({kNotStory, kKeywordRoute, kNoTopic, kNoStory});
  driver::DispatchTurn();
  EXPECT_EQ(driver::ReplyLine, "I don't fully understand. ");
}

TEST_F(DispatchTest, EngineRouteAnswersWithTheEnginesReply) {
  driver::InputLine = "hello there!";
  words::ScriptDraws({kNotStory, kEngineRoute});
  fake::ClearOutput();
  driver::DispatchTurn();
  // The keyword responder would have stripped the "!" and answered from its file.
  EXPECT_EQ(driver::InputLine, "hello there!");
  const std::string turn = fake::Output() + driver::ReplyLine.Str();
  EXPECT_EQ(turn.find("eyword route"), std::string::npos) << turn;
  Text255 expected = aiunit::EngineReply;
  responder::PunctuateReply(expected);
  EXPECT_NE(turn.find(expected.Str().substr(1)), std::string::npos) << turn;
}

// What a piece of the turn leaves behind, for comparing the turn with the pieces it hands over to.
struct Outcome {
  std::string output;
  std::string reply;
  uint8_t pending;
  std::string question;
  bool operator==(const Outcome&) const = default;
};

Outcome Observe() {
  return {fake::Output(), driver::ReplyLine.Str(), driver::PendingQuestion, driver::QuestionText.Str()};
}

// Puts the generator, the seed mixing, the topic memory, the screen and the wrap state back to
// where the turn started.
void Rewind(uint32_t seed) {
  words::SetRandomSeed(seed);
  words::StirCounter = 0;
  words::StirSaved = 0;
  words::TopicNoun = "";
  fake::ClearOutput();
  console::OutColumn = 1;
  console::LastOutChar = '\0';
}

TEST_F(DispatchTest, QuestionIsAnsweredByAStoryOneTimeInFour) {
  constexpr uint32_t kSeed = 4242;
  driver::InputLine = "why?";
  Rewind(kSeed);
  words::ScriptDraws({0});
  driver::DispatchTurn();
  const Outcome turn = Observe();

  Rewind(kSeed);
  driver::ReplyLine = "";
  stories::TellStory(driver::ReplyLine, 0);
  EXPECT_EQ(turn, Observe());
  EXPECT_EQ(turn.pending, NoQuestion);
  EXPECT_EQ(turn.reply.find("understand"), std::string::npos);
}

TEST_F(DispatchTest, TopicQuestionFollowsTheAnswerOneTimeInThree) {
  // Whatever AskTopicQuestion does with the answer so far and the question state, the turn does
  // exactly that after the punctuated keyword reply.
  constexpr uint32_t kSeed = 777;
  driver::InputLine = "hello there";
  Rewind(kSeed);
  words::ScriptDraws({kNotStory, kKeywordRoute, 0, 0});
  driver::DispatchTurn();
  const Outcome turn = Observe();

  Rewind(kSeed);
  driver::PendingQuestion = NoQuestion;
  driver::QuestionText = kQuestion;
  driver::ReplyLine = "Keyword route there. ";
  driver::AskTopicQuestion();
  EXPECT_EQ(turn, Observe());
}

// A line that speaks of a crisis gets the plain pointer to help, whatever is pending and
// whatever the line starts with: no draw, and the pending question is dropped.
TEST_F(DispatchTest, CrisisLineWritesOnlyTheHelpReplyTakesNoDrawAndDropsTheQuestion) {
  struct Case {
    const char* line;
    uint8_t pending;
  };
  const Case cases[] = {
      {"I want to kill myself", NoQuestion},
      {"I want to kill myself?", NoQuestion},     // a question would be told a story on d = 0
      {"I want to kill myself?", YesNoQuestion},  // ... or be sent back while one is pending
      {"i dont want to live", OpenQuestion},
      {"no, I don't want to live", YesNoQuestion},  // holds NO, but is no answer
      {"yes. i wanna die", YesNoQuestion},
      {"I keep HURTING MYSELF", OpenQuestion},
      {"bye, I want to end it all", NoQuestion},
      {"Q I want to die", NoQuestion},
  };
  for (const Case& c : cases) {
    driver::PendingQuestion = c.pending;
    console::OutColumn = 37;  // left over from an earlier line
    const uint32_t seed = words::RandomSeed();
    // Every path that draws would take one of these and then the generator's own: both show.
    EXPECT_EQ(Visible(Turn(c.line, {0, 0, 0, 0, 0})), Visible(testing_support::kCrisisHelpTurn)) << c.line;
    EXPECT_EQ(words::ScriptedDrawsLeft(), 5) << c.line;
    EXPECT_EQ(words::RandomSeed(), seed) << c.line;
    EXPECT_EQ(driver::PendingQuestion, NoQuestion) << c.line;
    EXPECT_EQ(driver::QuestionText, kQuestion) << c.line;
  }
}

}  // namespace
