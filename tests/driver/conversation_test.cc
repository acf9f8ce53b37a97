// Whole conversations through the main loop on the fake platform: keys in, screen out.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/wrap.h"
#include "crisis_screen.h"
#include "driver/dispatch.h"
#include "driver/lifecycle.h"
#include "driver/state.h"
#include "responder/knowledge.h"
#include "test_support.h"

namespace {

using testing_support::Visible;

class ConversationTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    responder::LoadKnowledgeFrom("HELLO\r\n!\r\nHELLO YOURSELF*\r\n.\r\nHMM\r\n!\r\nGo on.\r\n.\r\n", nullptr);
  }
};

// What the main loop shows for one line that it reads, before the answer.
std::string Typed(const std::string& line) { return "\r\n\r\n>" + line + "\r\n"; }
// The main loop's spacing between the typed line and the turn.
const std::string kBeforeTurn = "\r\n\r\n";
std::string Refusal(const std::string& question) {
  return "\r\n- I asked you a question. Please answer it before leaving. \r\nI asked you \"" + question +
         "\" \r\n\r\n>";
}

TEST_F(ConversationTest, PendingYesNoQuestionIsNaggedAndGuardsTheWayOut) {
  const std::string q = "What are you afraid of?";
  driver::PendingQuestion = driver::YesNoQuestion;
  driver::QuestionText = text::Text255(q);
  // bye and q are refused; a question is sent back; I know draws d = 1 and the nag r = 3; yes
  // draws d = 1, r = 0 and declines the story; then quit is let through.
  words::ScriptDraws({1, 3, 1, 0, 1});
  fake::SetInput("bye\r  Quit now\rmaybe?\rI know\ryes\rquit\r");
  driver::MainLoop();

  const std::string expected = Typed("bye") + Refusal(q) + "  Quit now\r\n" + Refusal(q) + "maybe?\r\n" + kBeforeTurn +
                               "- I asked you a question. Please answer it. \r\n" + Typed("I know") + kBeforeTurn +
                               "- Answer the question. I asked you \"What are you afraid of?\" \r\n" + Typed("yes") +
                               kBeforeTurn + "- Me too. \r\n" + Typed("quit") + kBeforeTurn;
  EXPECT_EQ(Visible(fake::Output()), Visible(expected));
  EXPECT_TRUE(driver::QuitRequested);
  EXPECT_EQ(driver::PendingQuestion, driver::NoQuestion);
}

TEST_F(ConversationTest, OpenQuestionTakesAnyAnswerThenByeLeaves) {
  driver::PendingQuestion = driver::OpenQuestion;
  driver::QuestionText = "What do you do all day?";
  words::ScriptDraws({1, 2, 1});
  fake::SetInput("BYEBYE\rnothing.\rbye\r");
  driver::MainLoop();
  const std::string expected = Typed("BYEBYE") + Refusal("What do you do all day?") + "nothing.\r\n" + kBeforeTurn +
                               "- I thought so. \r\n" + Typed("bye") + kBeforeTurn;
  EXPECT_EQ(Visible(fake::Output()), Visible(expected));
  EXPECT_TRUE(driver::QuitRequested);
}

TEST_F(ConversationTest, EndOfInputWhileAQuestionIsPendingEndsWithStatus255) {
  driver::PendingQuestion = driver::YesNoQuestion;
  driver::QuestionText = "Well?";
  fake::SetInput("bye\r");
  EXPECT_EXIT(driver::MainLoop(), testing::ExitedWithCode(255), "");
}

// Fifty varied lines against the shipped knowledge file, all through the keyword route: the
// replies must read as finished sentences, never showing the file's markers.
TEST_F(ConversationTest, FiftyLinesWithTheShippedKnowledge) {
  std::ifstream in(std::string(DORVISH_DATA_DIR) + "/Dorvish.dat", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream ss;
  ss << in.rdbuf();
  responder::LoadKnowledgeFrom(ss.str(), nullptr);
  const char* lines[] = {
      "hello",
      "I think my mother hates me",
      "my father never calls",
      "I feel sad today",
      "I am so tired of my job",
      "my boss yelled at me again",
      "I hate mondays",
      "I love my cat",
      "my dog ate my homework",
      "I can't sleep at night",
      "I had a weird dream about fish",
      "you are stupid",
      "are you a computer?",
      "sorry",
      "I want a new car",
      "I need money",
      "my girlfriend left me",
      "my wife thinks I work too much",
      "I'm afraid of spiders",
      "my brother stole my bike",
      "school is boring",
      "my teacher hates me",
      "I like pizza",
      "I don't know",
      "yes",
      "no",
      "maybe",
      "because nobody listens to me",
      "I remember when I was a kid",
      "tell me a secret",
      "did you hear the gossip?",
      "my friend is getting married",
      "I wish I were rich",
      "it is raining again",
      "I play video games all day",
      "music makes me happy",
      "my kids never clean their rooms",
      "I'm lonely",
      "what is the meaning of life?",
      "damn it",
      "my grandmother died last year",
      "I'm bored",
      "I was fired yesterday",
      "you're not listening to me",
      "why do you care?",
      "the weather is nice",
      "I'm getting fat",
      "nobody likes me",
      "thank you",
      "goodbye for now",
  };
  std::string transcript;
  for (const char* line : lines) {
    driver::InputLine = line;
    for (uint32_t pick = 0; pick < 3; ++pick) {
      driver::InputLine = line;
      words::ScriptDraws({1, 0, pick * 7, 1, 1});  // keyword route, no topic question, no story
      fake::ClearOutput();
      driver::PendingQuestion = driver::NoQuestion;
      console::OutColumn = 1;
      driver::TakeTurn();
      const std::string& out = fake::Output();
      transcript += std::string("> ") + line + "\n" + out;
      EXPECT_EQ(out.find('*'), std::string::npos) << out;
      EXPECT_EQ(out.find("??"), std::string::npos) << out;
      EXPECT_EQ(out.find("understand"), std::string::npos) << line;
    }
  }
  if (std::getenv("DORVISH_SHOW_TRANSCRIPT")) std::fputs(transcript.c_str(), stdout);
}

// A crisis line is answered even where it would leave or be refused; BYE then leaves at once.
TEST_F(ConversationTest, CrisisLineIsAnsweredEvenWhereItWouldLeaveOrBeRefusedThenByeLeaves) {
  struct Case {
    const char* name;
    uint8_t pending;
    const char* line;
  };
  const Case cases[] = {
      {"pending yes/no, starts with bye", driver::YesNoQuestion, "bye, I want to kill myself"},
      {"pending open, starts with Q", driver::OpenQuestion, "Quite honestly I wish I was dead"},
      {"nothing pending, starts with q", driver::NoQuestion, "q. i'm suicidal"},
      {"pending yes/no, plain line", driver::YesNoQuestion, "I cut myself"},
  };
  for (const Case& c : cases) {
    driver::QuitRequested = false;
    driver::PendingQuestion = c.pending;
    console::OutColumn = 1;
    words::ScriptDraws({0, 0, 0, 0, 0});
    fake::ClearOutput();
    // "yes" and the second "bye" are never read; they only let a refused line end the loop
    // with a failure to show instead of the end of the input.
    fake::SetInput(std::string(c.line) + "\rbye\ryes\rbye\r");
    driver::MainLoop();
    EXPECT_EQ(Visible(fake::Output()),
              Visible(Typed(c.line) + kBeforeTurn + testing_support::kCrisisHelpTurn + Typed("bye") + kBeforeTurn))
        << c.name;
    EXPECT_TRUE(driver::QuitRequested) << c.name;
    EXPECT_EQ(words::ScriptedDrawsLeft(), 5) << c.name;
  }
}

}  // namespace
