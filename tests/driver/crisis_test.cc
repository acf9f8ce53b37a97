// A line that speaks of a crisis, through the turn and the main loop: the plain pointer to help,
// whatever is pending and whatever the line starts with.
#include <string>

#include "driver/dispatch.h"
#include "driver/lifecycle.h"
#include "driver/state.h"
#include "console/wrap.h"
#include "responder/knowledge.h"
#include "test_support.h"

namespace {

using driver::NoQuestion;
using driver::OpenQuestion;
using driver::YesNoQuestion;
using testing_support::Visible;

// The whole turn on the screen: "- ", the reply wrapped at 60 with "116 123" kept on one line,
// and the line end.
const std::string kHelpTurn =
    "- I'm stepping out of the act, because this matters. Please\r\n"
    "talk to someone right now: a friend, family, a doctor.\r\n"
    "Call your local emergency number or a crisis line, for\r\n"
    "example 988 in the US and Canada or 116 123 in the UK and\r\n"
    "Ireland. You are not alone. \r\n";

class CrisisTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    responder::LoadKnowledgeFrom("HELLO\r\n!\r\nHELLO YOURSELF*\r\n.\r\nHMM\r\n!\r\nGo on.\r\n.\r\n", nullptr);
    driver::QuitRequested = false;
    driver::PendingQuestion = NoQuestion;
    driver::QuestionText = "Do you like red dogs?";
    console::OutColumn = 1;
    console::WrapWidth = 60;
    console::LastOutChar = '\0';
  }
};

TEST_F(CrisisTest, TurnWritesOnlyTheHelpReplyTakesNoDrawAndDropsTheQuestion) {
  struct Case {
    const char* line;
    uint8_t pending;
  };
  const Case cases[] = {
      {"I want to kill myself", NoQuestion},
      {"I want to kill myself?", NoQuestion},       // a question would be told a story on d = 0
      {"I want to kill myself?", YesNoQuestion},    // ... or be sent back while one is pending
      {"i dont want to live", OpenQuestion},
      {"no, I don't want to live", YesNoQuestion},  // holds NO, but is no answer
      {"yes. i wanna die", YesNoQuestion},
      {"I keep HURTING MYSELF", OpenQuestion},
      {"bye, I want to end it all", NoQuestion},
      {"Q I want to die", NoQuestion},
  };
  for (const Case& c : cases) {
    driver::PendingQuestion = c.pending;
    driver::InputLine = c.line;
    console::OutColumn = 37;  // left over from an earlier line
    // Every path that draws would take one of these and then the generator's own: both show.
    words::ScriptDraws({0, 0, 0, 0, 0});
    const uint32_t seed = words::RandomSeed();
    fake::ClearOutput();
    driver::TakeTurn();
    EXPECT_EQ(Visible(fake::Output()), Visible(kHelpTurn)) << c.line;
    EXPECT_EQ(words::ScriptedDrawsLeft(), 5) << c.line;
    EXPECT_EQ(words::RandomSeed(), seed) << c.line;
    EXPECT_EQ(driver::PendingQuestion, NoQuestion) << c.line;
    EXPECT_EQ(driver::QuestionText, "Do you like red dogs?") << c.line;
  }
}

// What the main loop shows for one line that it reads, and its spacing before the turn.
std::string Typed(const std::string& line) { return "\r\n\r\n>" + line + "\r\n\r\n\r\n"; }

TEST_F(CrisisTest, MainLoopAnswersEvenLinesThatWouldLeaveOrBeRefusedThenByeLeavesAtOnce) {
  struct Case {
    const char* name;
    uint8_t pending;
    const char* line;
  };
  const Case cases[] = {
      {"pending yes/no, starts with bye", YesNoQuestion, "bye, I want to kill myself"},
      {"pending open, starts with Q", OpenQuestion, "Quite honestly I wish I was dead"},
      {"nothing pending, starts with q", NoQuestion, "q. i'm suicidal"},
      {"pending yes/no, plain line", YesNoQuestion, "I cut myself"},
  };
  for (const Case& c : cases) {
    driver::QuitRequested = false;
    driver::PendingQuestion = c.pending;
    console::OutColumn = 1;
    words::ScriptDraws({0, 0, 0, 0, 0});
    fake::Reset();
    // "yes" and the second "bye" are never read; they only let a refused line end the loop
    // with a failure to show instead of the end of the input.
    fake::SetInput(std::string(c.line) + "\rbye\ryes\rbye\r");
    driver::MainLoop();
    EXPECT_EQ(Visible(fake::Output()), Visible(Typed(c.line) + kHelpTurn + Typed("bye"))) << c.name;
    EXPECT_TRUE(driver::QuitRequested) << c.name;
    EXPECT_EQ(words::ScriptedDrawsLeft(), 5) << c.name;
  }
}

}  // namespace
