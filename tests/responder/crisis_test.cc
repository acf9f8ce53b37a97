// Which lines count as speaking of a crisis.
#include "responder/crisis.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "spelling.h"

namespace {

struct Case {
  const char* line;
  bool crisis;
};

TEST(Crisis, CommonWaysOfSayingItAreRecognisedAndHarmlessLinesAreNot) {
  const Case cases[] = {
      // suicide
      {"I want to kill myself", true},
      {"i keep thinking about killing myself", true},
      {"sometimes I want to kill my self", true},
      {"I'm thinking about suicide", true},
      {"I feel SUICIDAL", true},
      {"i want to end my life", true},
      {"I'm going to take my own life.", true},
      {"I just want to end it all", true},
      // wanting to die
      {"I want to die", true},
      {"i wanna die", true},
      {"I want to be dead", true},
      {"I wish I was dead!", true},
      {"I wish I were dead", true},
      {"everyone would be better off without me", true},
      {"they'd be better off dead... I mean me", true},
      {"I don't want to live anymore", true},
      {"i dont want to live", true},
      {"I do not want to be alive", true},
      {"I have nothing to live for", true},
      // self-harm
      {"I hurt myself again last night", true},
      {"I cut myself", true},
      {"i've been cutting myself", true},
      {"I self-harm", true},
      {"is self harm normal?", true},
      {"my selfharm is getting worse", true},
      // how it is typed
      {"I WANT TO DIE", true},
      {"i WaNt To DiE", true},
      {"kill   myself", true},  // a run of blanks counts as one
      {"suicide.", true},
      {"(suicidal)", true},
      {"Q: I want to die", true},
      {"quit... I want to kill myself", true},
      {"bye, I'm going to kill myself", true},
      {"BYE I want to end it all", true},
      // harmless lines with some of the same words
      {"this film was to die for", false},
      {"die", false},
      {"I'm dying to see that film", false},
      {"my feet are killing me", false},
      {"I could kill for a coffee", false},
      {"the plant is dead", false},
      {"I want to live in Paris", false},
      {"I don't want to leave", false},
      {"I killed it at work today", false},
      {"you're killing me with these jokes", false},
      {"myself", false},
      {"I want to diet", false},            // DIE is not a whole word there
      {"selfharmony is a band", false},     // nor SELFHARM
      {"a suicidesque plot twist", false},  // nor SUICIDE
      {"I cut my selfie stick", false},
      {"bye", false},
      {"quit", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(responder::SpeaksOfCrisis(c.line), c.crisis) << c.line;
  }
}

TEST(Crisis, ReplyIsSpelledRightAndPointsToRealHelp) {
  const std::string reply(responder::kCrisisReply);
  EXPECT_NE(reply.find("emergency number"), std::string::npos);
  EXPECT_NE(reply.find("988 in the US and Canada"), std::string::npos);
  EXPECT_NE(reply.find("116 123 in the UK and Ireland"), std::string::npos);
  std::set<std::string> misspelt;
  std::string error;
  ASSERT_TRUE(spelling::FindMisspelt(spelling::WordsOf(reply), misspelt, error))
      << error << "; " << spelling::kInstallHint;
  EXPECT_TRUE(misspelt.empty()) << testing::PrintToString(misspelt);
}

}  // namespace
