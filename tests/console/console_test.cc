#include "console/console.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "driver/user_input.h"
#include "driver/state.h"
#include "test_support.h"

namespace {

using testing_support::FakePlatformTest;
using testing_support::Visible;

class ReadLineTest : public FakePlatformTest {};

TEST_F(ReadLineTest, EditsAndEchoesByte) {
  struct Case {
    std::string keys;
    std::string line;
    std::string echo;
  };
  const std::string eighty(80, 'a');
  const Case cases[] = {
      {"hello\r", "hello", "hello"},
      {"Hello\x0e", "Hello", "Hello"},  // Ctrl-N ends a line like Enter
      {eighty + "\r", std::string(75, 'a'), std::string(75, 'a')},
      {"\b\bab\r", "ab", "ab"},  // backspace on an empty line does nothing
      {"abc\bd\r", "abd", "abc\b \bd"},
      {"abc\x18xy\r", "xy", "abc\b \b\b \b\b \bxy"},
      {"\x18z\r", "z", "z"},
      // Controls (the quit key's 28 among them), tab, line feed and DEL are ignored; a cursor
      // key gives nothing at all (keyboard_test.cc has the keys terminals send).
      {"a\tb\nc\x1b[Ad\x7f\x01\x1c\r", "abcd", "abcd"},
      {eighty.substr(0, 75) + "\bz\r", std::string(74, 'a') + "z", std::string(75, 'a') + "\b \bz"},
  };
  for (const Case& c : cases) {
    fake::ClearOutput();
    fake::SetInput(c.keys);
    EXPECT_EQ(console::ReadLine(75).Str(), c.line) << Visible(c.keys);
    EXPECT_EQ(Visible(fake::Output()), Visible(c.echo)) << Visible(c.keys);
  }
}

TEST_F(ReadLineTest, BackFromAStopShowsThePromptAndTheLineAgain) {
  struct Case {
    const char* before;  // written before the prompt of ReadUserLine
    std::string keys;
    long resumeAt;  // keys read before the stop
    std::string line;
    std::string output;
  };
  const Case cases[] = {
      {"", "hello\r", 3, "hello", ">hel\r\n>hello\r\n"},
      {">", "no\r", 1, "no", ">>n\r\n>>no\r\n"},
      {"", "hi\r", 0, "hi", ">\r\n>hi\r\n"},
      // Editing goes on where it was, on the new screen line.
      {"", "abc\b\x18x\r", 3, "x", ">abc\r\n>abc\b \b\b \b\b \bx\r\n"},
      // A full line is shown whole, and stays full.
      {"", std::string(75, 'a') + "b\r", 75, std::string(75, 'a'),
       ">" + std::string(75, 'a') + "\r\n>" + std::string(75, 'a') + "\r\n"},
  };
  for (const Case& c : cases) {
    fake::ClearOutput();
    fake::SetInput(c.keys);
    fake::ResumeAfterStopAt(c.resumeAt);
    console::WriteText(c.before);
    EXPECT_EQ(driver::ReadUserLine(false).Str(), c.line) << Visible(c.keys);
    EXPECT_EQ(Visible(fake::Output()), Visible(c.output)) << Visible(c.keys);
  }
}

TEST_F(ReadLineTest, AKeyReadAloneIsNotDisturbedByAStop) {
  fake::SetInput("x");
  fake::ResumeAfterStopAt(0);
  EXPECT_EQ(console::ReadKey(), 'x');
  EXPECT_EQ(fake::Output(), "");
}

TEST_F(ReadLineTest, EndOfInputEndsTheProgramLikeTheInterruptKey) {
  fake::SetInput("abc");
  EXPECT_EXIT(console::ReadLine(75), ::testing::ExitedWithCode(255), "");
}

TEST_F(ReadLineTest, FailedWriteIsFatalWithItsErrorNumber) {
  fake::FailOutputAfter(0, EPIPE);
  EXPECT_EXIT(console::WriteText("x"), ::testing::ExitedWithCode(EPIPE),
              "dorvish: cannot write to standard output: Broken pipe \\(error 32\\)");
}

class ReadUserLineTest : public FakePlatformTest {};

TEST_F(ReadUserLineTest, SkipsBlankLinesAndReturnsTheLineAsTyped) {
  fake::SetInput("\r   \r  hello  \r");
  EXPECT_EQ(driver::ReadUserLine(false).Str(), "  hello  ");
  EXPECT_EQ(Visible(fake::Output()), Visible(">\r\n>   \r\n>  hello  \r\n"));
}

TEST_F(ReadUserLineTest, LeavingIsRefusedOnlyWhileAQuestionIsPending) {
  driver::QuestionText = "What are you afraid of?";
  fake::SetInput("bye\rQuit\rBYEBYE\rspiders\r");
  EXPECT_EQ(driver::ReadUserLine(true).Str(), "spiders");
  const std::string refusal =
      "\r\n- I asked you a question. Please answer it before leaving. \r\n"
      "I asked you \"What are you afraid of?\" \r\n\r\n";
  EXPECT_EQ(Visible(fake::Output()),
            Visible(">bye\r\n" + refusal + ">Quit\r\n" + refusal + ">BYEBYE\r\n" + refusal + ">spiders\r\n"));

  fake::ClearOutput();
  fake::SetInput("bye\rquit\r");
  EXPECT_EQ(driver::ReadUserLine(false).Str(), "bye");
  EXPECT_EQ(driver::ReadUserLine(false).Str(), "quit");
}

}  // namespace
