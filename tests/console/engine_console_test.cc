// The engine's own console: its line writer and the clock and calendar texts.
#include "console/engine_console.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "test_support.h"

namespace {

using text::Text255;

class EngineConsoleTest : public testing_support::FakePlatformTest {};

// INT_MIN is the edge case, as its magnitude does not fit in an int. TwoDigits pads a single
// digit, keeps the last two of a longer text and leaves an empty one empty.
TEST_F(EngineConsoleTest, NumbersAsText) {
  EXPECT_EQ(console::IntToStr(0), "0");
  EXPECT_EQ(console::IntToStr(-40), "-40");
  EXPECT_EQ(console::IntToStr(1456), "1456");
  EXPECT_EQ(console::IntToStr(INT_MIN), "-2147483648");
  EXPECT_EQ(console::TwoDigits("5"), "05");
  EXPECT_EQ(console::TwoDigits("12"), "12");
  EXPECT_EQ(console::TwoDigits("123"), "23");
  EXPECT_EQ(console::TwoDigits(""), "");
}

// The suffix turns to PM at hour 12, but the hour is not reduced: 14:30 stays "14:30:00 PM" and
// midnight is "00". The clock's last field, 99 here, does not show in the text.
TEST_F(EngineConsoleTest, TimeTextKeepsTheTwentyFourHourClock) {
  struct Row {
    int hour, minute, second;
    const char* text;
  };
  const Row rows[] = {
      {9, 5, 3, "09:05:03 AM"},  {14, 30, 0, "14:30:00 PM"},  {0, 0, 0, "00:00:00 AM"},
      {12, 0, 0, "12:00:00 PM"}, {11, 59, 59, "11:59:59 AM"},
  };
  for (const Row& r : rows) {
    fake::SetClock({2026, 12, 22, r.hour, r.minute, r.second, 99});
    EXPECT_EQ(console::TimeText(), r.text);
  }
}

TEST_F(EngineConsoleTest, DateTextIsMonthDayAndTwoDigitYear) {
  struct Row {
    int year, month, day;
    const char* text;
  };
  // The years 2000 and 2009 check that the leading zero is kept.
  const Row rows[] = {
      {1994, 3, 7, "03/07/94"},
      {2000, 1, 1, "01/01/00"},
      {2009, 12, 31, "12/31/09"},
  };
  for (const Row& r : rows) {
    fake::SetClock({r.year, r.month, r.day, 12, 0, 0, 0});
    EXPECT_EQ(console::DateText(), r.text);
  }
}

// The line break is added inside a text of at most 255 bytes. With 254 characters only the "\r"
// fits, and with 255 neither byte does, so the cursor stays on the line.
TEST_F(EngineConsoleTest, WriteLineEndsTheLineWithinTheTextsCapacity) {
  console::EngineWriteLine("");
  EXPECT_EQ(fake::Output(), "\r\n");

  fake::ClearOutput();
  console::EngineWriteText("ab");
  console::EngineWriteLine("cd");
  EXPECT_EQ(fake::Output(), "abcd\r\n");

  fake::ClearOutput();
  console::EngineWriteLine(Text255(std::string(254, 'x')));
  EXPECT_EQ(fake::Output(), std::string(254, 'x') + "\r");

  fake::ClearOutput();
  console::EngineWriteLine(Text255(std::string(255, 'x')));
  EXPECT_EQ(fake::Output(), std::string(255, 'x'));
}

}  // namespace
