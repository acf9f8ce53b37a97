// A fresh engine for each test, and a way to answer one line with scripted draws.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "aiunit/engine.h"
#include "aiunit/frame.h"
#include "test_support.h"

namespace engine_testing {

// The generator's raw value for "draw n gives value v".
constexpr uint32_t Value(int v) { return static_cast<uint32_t>(v - 1); }
// The raw values of the even-odds choices.
constexpr uint32_t kAsI = 0;   // reflection: "YOU" becomes "I"
constexpr uint32_t kAsMe = 1;  // reflection: "YOU" becomes "ME"
constexpr uint32_t kKeep = 0;  // normalisation: the interjection stays this round
constexpr uint32_t kDrop = 1;  // normalisation: the interjection goes

// One typed line and what the user sees.
struct Case {
  const char* line;
  std::initializer_list<uint32_t> draws;  // every draw the engine makes, in order
  const char* reply;
  const char* line_after = nullptr;  // the line as the engine left it, when it matters
};

class EngineTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    aiunit::EngineName = "Dorvish";
    ForgetReplies();
  }

  // A history that no reply repeats, so that the cases of a table never meet the guard.
  static void ForgetReplies() {
    for (int i = 0; i < 5; ++i) aiunit::ReplyHistory[i] = text::Text255(std::string(1, static_cast<char>('0' + i)));
  }

  // Answers the line with exactly these draws: all of them are used and no other is made.
  text::Text255 Respond(const char* line, std::initializer_list<uint32_t> draws) {
    words::ScriptDraws(draws);
    uint32_t seed = words::RandomSeed();
    aiunit::EngineInput = line;
    aiunit::EngineRespond();
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0) << "fewer draws than scripted for: " << line;
    EXPECT_EQ(words::RandomSeed(), seed) << "more draws than scripted for: " << line;
    words::ClearScriptedDraws();
    return aiunit::EngineReply;
  }

  void Check(const Case& c) {
    SCOPED_TRACE(c.line);
    ForgetReplies();
    EXPECT_EQ(Respond(c.line, c.draws), text::Text255(c.reply));
    if (c.line_after != nullptr) {
      EXPECT_EQ(aiunit::EngineInput, text::Text255(c.line_after));
    }
  }
};

}  // namespace engine_testing
