// The engine's reflection on the upper-case line, before the frame lower-cases it.
#include "aiunit/reflect.h"

#include <gtest/gtest.h>

#include <string>

#include "aiunit/engine_fixture.h"

namespace {

using namespace engine_testing;

struct ReflectCase {
  const char* line;
  std::initializer_list<uint32_t> draws;
  const char* reflected;
};

class EngineReflectTest : public EngineTest {
 protected:
  void Check(const ReflectCase& c) {
    SCOPED_TRACE(c.line);
    words::ScriptDraws(c.draws);
    uint32_t seed = words::RandomSeed();
    aiunit::EngineReflected = c.line;
    aiunit::EngineReflect();
    EXPECT_EQ(aiunit::EngineReflected, c.reflected);
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
    EXPECT_EQ(words::RandomSeed(), seed);
  }
};

TEST_F(EngineReflectTest, ScanPositionsAndSkips) {
  const ReflectCase cases[] = {
      // After a replacement the scan skips the pattern's length: "MY " is passed over.
      {"I THINK YOU ARE MY FRIEND", {}, "I THINK I AM MY FRIEND"},
      // Position 1 is never examined.
      {"YOU ARE NICE", {}, "YOU ARE NICE"},
      {"I AM SAD", {}, "I AM SAD"},
      {"DO YOU LIKE ME?", {kAsI}, "DO I LIKE YOU?"},
      {"DO YOU LIKE ME?", {kAsMe}, "DO ME LIKE YOU?"},
      // The question pairs cannot apply at position 1.
      {"ARE YOU THERE?", {kAsI}, "ARE I THERE?"},
      {"ARE YOU THERE?", {kAsMe}, "ARE ME THERE?"},
      {"SO ARE YOU?", {}, "SO AM I?"},
      {"SO ARE YOU", {kAsI}, "SO ARE I"},
      {"SO ARE YOU", {kAsMe}, "SO ARE ME"},
      {"WHO AM I?", {}, "WHO ARE YOU?"},
      // Patterns match inside words too.
      {"SAY HI TO ME", {}, "SAY HYOU TO YOU"},
      // A final "." stays on its word, which then does not match.
      {"YOU HATE ME.", {}, "YOU HATE ME."},
      {"HELP ME!", {}, "HELP YOU!"},
      {"", {}, ""},
      {"X", {}, "X"},
      {"TAKE MINE AND YOURS", {}, "TAKE YOURS AND MINE"},
      {"ASK YOURSELF, NOT MYSELF", {}, "ASK YOURSELF, NOT YOURSELF"},
      // The scan stops at the first length of the text although the replacements made it
      // longer: the last word stays as typed.
      {"A I I ME", {}, "A YOU YOU ME"},
  };
  for (const ReflectCase& c : cases) Check(c);
}

TEST_F(EngineReflectTest, AFullTextStaysInBounds) {
  // 255 bytes of "I " grow with every replacement and are cut at 255.
  std::string line;
  while (line.size() < 255) line += "I ";
  line.resize(255);
  aiunit::EngineReflected = text::Text255(line);
  aiunit::EngineReflect();
  EXPECT_LE(aiunit::EngineReflected.Length(), 255);
  EXPECT_TRUE(aiunit::EngineReflected.StartsWith("I YOU YOU "));

  std::string you(253, 'X');
  you = "A" + you + "?";
  aiunit::EngineReflected = text::Text255(you);
  aiunit::EngineReflect();
  EXPECT_EQ(aiunit::EngineReflected, you);
}

}  // namespace
