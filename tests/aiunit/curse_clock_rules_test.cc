// The time and date commands, the exact curse lines and the bare "YOU ARE".
#include <gtest/gtest.h>

#include "aiunit/engine_fixture.h"

namespace {

using namespace engine_testing;

class CurseAndClockRulesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Single-digit fields make the expected texts prove the zero padding, and month 3 with day 7
    // proves the month comes first.
    fake::SetClock({1994, 3, 7, 9, 5, 3, 42});
  }
};

TEST_F(CurseAndClockRulesTest, ExactLinesOnly) {
  // An empty draw list also asserts that the reply is fixed, since Respond fails if the engine
  // draws at all. The near misses "TIME?" and "THE TIME" must get other replies.
  const Case cases[] = {
      {"YOU ARE", {}, "I AM WHAT?"},
      {"YOU ARE.", {}, "I AM WHAT?"},
      {"FUCK YOU", {kAsI, Value(11)}, "PLEASE EXPLAIN ' + instr + '"},
      {"eat shit", {Value(1)}, "NO! YOU DO IT!"},
      // Before the main rule for "!".
      {"SCREW YOU!", {kAsMe, Value(20)}, "PLEASE STICK IT IN DRIVE A:"},
      {"FUCK YOU TOO", {kAsI, Value(4)}, "Why?"},
      {"TIME", {}, "Time: 09:05:03 AM"},
      {"TIME.", {}, "Time: 09:05:03 AM"},
      {"date", {}, "Date: 03/07/94"},
      {"TIME?", {}, "TIME? what?"},
      {"THE TIME", {Value(7)}, "That's strange"},
  };
  for (const Case& c : cases) Check(c);
  // A lone time or date command answers through the reply and writes nothing to the console.
  EXPECT_EQ(fake::Output(), "");
}

TEST_F(CurseAndClockRulesTest, TimeAndDateWritesTwoLinesAndTheTurnGoesOn) {
  // The single draw picks the ordinary reply that follows the two written lines.
  Check({"TIME AND DATE", {Value(2)}, "Tell me about dreams"});
  EXPECT_EQ(fake::Output(), "Time: 09:05:03 AM\r\nDate: 03/07/94\r\n");
}

}  // namespace
