// The engine's frame: start, preparing the line, short lines and the repetition guard.
#include "aiunit/engine.h"

#include <gtest/gtest.h>

#include <string>

#include "aiunit/engine_fixture.h"

namespace {

using namespace engine_testing;

class EngineFrameTest : public EngineTest {};

TEST_F(EngineFrameTest, InitWritesTheBannerAndSetsTheNames) {
  aiunit::EngineUserName = "JOE";
  aiunit::EngineName = "X";
  aiunit::EngineInit();
  EXPECT_EQ(fake::Output(), "KIVO ZU-Vure v1.01  reply-rule engine, free to share\r\n");
  EXPECT_EQ(aiunit::EngineUserName, "");
  EXPECT_EQ(aiunit::EngineName, "Kivo");
}

TEST_F(EngineFrameTest, ByeAndHello) {
  const Case cases[] = {
      {"BYE NOW", {}, "Good-bye! I hope you've enjoyed talking with me!!"},
      {"bye!", {}, "Good-bye! I hope you've enjoyed talking with me!!"},
      {"HELLO THERE", {}, "HELLO "},
      {"HELLO.", {}, "HELLO "},
      {"OK, NO, HELLO THERE", {kDrop, kDrop}, "HELLO "},
      // The interjections go one by one, each with even odds per round.
      {"OK, NO, HELLO THERE", {kKeep, kDrop, kKeep, kKeep, kDrop}, "HELLO "},
  };
  for (const Case& c : cases) Check(c);
  aiunit::EngineUserName = "JOE";
  Check({"HELLO THERE", {}, "HELLO JOE"});
}

TEST_F(EngineFrameTest, NormalisationDropsOneDotPerRound) {
  const Case cases[] = {
      // The first round drops one "." and finds "NO, ": removed at once, one more "." goes.
      {"NO, WAIT...", {kDrop}, "WAIT. what?", "WAIT."},
      // Kept, the later rounds drop the remaining dots before "NO, " goes.
      {"NO, WAIT...", {kKeep, kDrop}, "WAIT what?", "WAIT"},
      {"NO, WAIT...", {kKeep, kKeep, kKeep, kDrop}, "WAIT what?", "WAIT"},
      // Each entry removes exactly its own characters; leading blanks go afterwards.
      {"PERHAPS,GO HOME", {kDrop, Value(1)}, "No!", "GO HOME"},
      {"OK,   GO HOME", {kDrop, Value(2)}, "I can't", "GO HOME"},
      {"NOW IS GOOD", {kDrop}, "Is that supposed to be a question?", "IS GOOD"},
      {"THEN, YES, MAYBE GO HOME", {kDrop, kDrop, kDrop, Value(3)}, "I am unable to.", "GO HOME"},
      // "NO" alone is not an interjection: it has no comma or blank after it.
      {"NO", {Value(3)}, "I understand."},
      // Blanks before the line are the host's to trim; the engine trims those it uncovers.
      {"   GO HOME.", {Value(5)}, "Only if you take me.", "GO HOME"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(EngineFrameTest, ShortLines) {
  const Case cases[] = {
      {"X", {Value(1)}, "Well, tell me about life."},
      {"X", {Value(8)}, "Gee, this is fun. (sarcasm)"},
      {"X", {Value(20)}, "Please get on with it."},
      {"X", {Value(21)}, ""},
      {"X", {Value(90)}, ""},
      {"NO,", {kDrop, Value(17)}, "Is there anything, anything at all that you would like to talk about?", ""},
      {".", {Value(2)}, "Am I a human?", ""},
      // A rewrite can leave a short line: "FINE" is cut away.
      {"FINE", {Value(19)}, "How's the weather?", ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(EngineFrameTest, FiveEqualRepliesInARowAreReplacedAndSoIsEachFurtherOne) {
  for (int turn = 1; turn <= 4; ++turn) EXPECT_EQ(Respond("GO HOME", {Value(1)}), "No!");
  EXPECT_EQ(Respond("GO HOME", {Value(1), 0}), "This is getting monotonous.");
  EXPECT_EQ(Respond("GO HOME", {Value(1), 9}), "Stop making me repeat myself.");
  // A different reply ends the run.
  EXPECT_EQ(Respond("GO HOME", {Value(2)}), "I can't");
  EXPECT_EQ(Respond("GO HOME", {Value(1)}), "No!");
}

TEST_F(EngineFrameTest, RepliesThatDifferOnlyInLetterCaseCountAsEqual) {
  // "No!" from the rule for "GO " and "NO!" from the rule for "YOU ".
  EXPECT_EQ(Respond("GO HOME", {Value(1)}), "No!");
  EXPECT_EQ(Respond("YOU SMELL", {Value(3)}), "NO!");
  EXPECT_EQ(Respond("GO HOME", {Value(1)}), "No!");
  EXPECT_EQ(Respond("YOU SMELL", {Value(3)}), "NO!");
  EXPECT_EQ(Respond("YOU SMELL", {Value(3), 3}), "You are getting *very* <hypnotically> sleepy.");
}

TEST_F(EngineFrameTest, EmptyRepliesCountToo) {
  EXPECT_EQ(Respond("GO HOME", {Value(1)}), "No!");
  for (int turn = 1; turn <= 4; ++turn) EXPECT_EQ(Respond("X", {Value(21)}), "");
  EXPECT_EQ(Respond("X", {Value(21), 6}), "Can we change the subject?");
}

TEST_F(EngineFrameTest, TheHistoryStartsAsFiveEmptyReplies) {
  for (auto& r : aiunit::ReplyHistory) r = "";
  // So an empty reply before any other is already the fifth in a row.
  EXPECT_EQ(Respond("X", {Value(50), 1}), "I'm bored.");
  EXPECT_EQ(Respond("X", {Value(50), 2}), "Are you bored?");
}

// Lines built to make the engine rewrite and start over as often as it can: every pass ends.
TEST_F(EngineFrameTest, LongChainsOfRestartsEnd) {
  std::string fines;
  while (fines.size() < 250) fines += "FINE, ";
  aiunit::EngineInput = text::Text255(fines);
  aiunit::EngineRespond();

  std::string contractions;
  while (contractions.size() < 248) contractions += "YOU'RE ";
  aiunit::EngineInput = text::Text255(contractions);
  aiunit::EngineRespond();

  std::string buts;
  while (buts.size() < 250) buts += "BUT ";
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    words::SetRandomSeed(seed);
    aiunit::EngineInput = text::Text255(buts);
    aiunit::EngineRespond();
    EXPECT_LE(aiunit::EngineReply.Length(), 255);
  }
}

// Any bytes at all, at any length, are answered without a fault.
TEST_F(EngineFrameTest, ArbitraryLinesAreAnswered) {
  const char* pieces[] = {"YOU",       "I",      "AM",  "ARE", "MY", "ME",   "YOUR", "NO,",   "OK ", "FINE",
                          "BUT",       "PLEASE", "YES", "?",   "!",  ".",    " ",    "THANK", "'RE", "I'M",
                          "SHOULDN'T", "WHEN",   "BE",  "SAY", "\b", "\xff", ",",    "HELLO"};
  constexpr int kWordCount = sizeof(pieces) / sizeof(pieces[0]);
  words::SetRandomSeed(7);
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    int length = static_cast<int>(words::Random(300));
    while (static_cast<int>(line.size()) < length) {
      if (words::Random(4) == 0) {
        line += static_cast<char>(words::Random(256));
      } else {
        line += pieces[words::Random(kWordCount)];
        if (words::Random(2) == 0) line += ' ';
      }
    }
    aiunit::EngineInput = text::Text255(line);
    aiunit::EngineRespond();
    ASSERT_LE(aiunit::EngineReply.Length(), 255);
  }
}

}  // namespace
