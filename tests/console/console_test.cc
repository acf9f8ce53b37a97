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

// What was typed past the 75 characters a line holds is neither stored nor echoed, but kept
// beside the line (for the crisis check), up to 255 characters; an erase works on the line as
// shown and forgets all that was typed past it.
TEST_F(ReadLineTest, KeepsWhatWasTypedPastTheLineUntilAnErase) {
  struct Case {
    const char* name;
    std::string keys;
    std::string line;
    std::string echo;
    std::string typed;
  };
  const std::string a74(74, 'a'), a75(75, 'a'), a80(80, 'a');
  std::string erase75;
  for (int i = 0; i < 75; ++i) erase75 += "\b \b";
  const Case cases[] = {
      {"a short line", "hi\r", "hi", "hi", "hi"},
      {"80 letters", a80 + "\r", a75, a75, a80},
      {"300 letters", std::string(300, 'a') + "\r", a75, a75, std::string(255, 'a')},
      {"a cursor key past the end", a80 + "\x1b[D\r", a75, a75, a80},
      {"Backspace past the end", a80 + "\b\r", a74, a75 + "\b \b", a74},
      {"Backspace past the end, then more", a80 + "\bxyz\r", a74 + "x", a75 + "\b \bx", a74 + "xyz"},
      {"Ctrl-X past the end, then more", a80 + "\x18hi\r", "hi", a75 + erase75 + "hi", "hi"},
      {"an ellipsis at the end counts three", a74 + "\xe2\x80\xa6!\r", a74 + ".", a74 + ".", a74 + "...!"},
  };
  for (const Case& c : cases) {
    fake::ClearOutput();
    fake::SetInput(c.keys);
    text::Text255 typed = "left over";
    EXPECT_EQ(console::ReadLine(75, typed).Str(), c.line) << c.name;
    EXPECT_EQ(Visible(fake::Output()), Visible(c.echo)) << c.name;
    EXPECT_EQ(typed.Str(), c.typed) << c.name;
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
  // The whole screen line is shown again, including text written before the prompt: with ">"
  // already there, the new line starts ">>". In the editing row the backspace erases one character
  // and Ctrl-X the other two, which gives three erasures after the second ">abc".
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

// No line is being edited here, so there is nothing to show again after the stop.
TEST_F(ReadLineTest, AKeyReadAloneIsNotDisturbedByAStop) {
  fake::SetInput("x");
  fake::ResumeAfterStopAt(0);
  EXPECT_EQ(console::ReadKey(), 'x');
  EXPECT_EQ(fake::Output(), "");
}

// Input runs out before Enter, and the partial "abc" is not returned as a line.
TEST_F(ReadLineTest, EndOfInputEndsTheProgramLikeTheInterruptKey) {
  fake::SetInput("abc");
  EXPECT_EXIT(console::ReadLine(75), ::testing::ExitedWithCode(255), "");
}

// The error number doubles as the exit status. The parentheses are escaped because the expected
// message is a regular expression.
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

// The one crisis check of a line sees all that was typed of it, past the 75 characters the line
// holds too, and nothing that was erased; a line it answers is never refused, even one that
// starts with BYE while a question is pending, or one whose first 75 characters are blank.
TEST_F(ReadUserLineTest, TheCrisisCheckSeesTheWholeTypedLine) {
  const std::string start = "bye, my day at the office was long again and my boss kept on about the budget";
  struct Case {
    const char* name;
    std::string keys;
    bool crisis;
    std::string returned;
  };
  const Case cases[] = {
      {"the risk past the line's end", start + " and i want to kill myself\r", true, start.substr(0, 75)},
      {"a harmless end", start + " and i want to go home\r", false, "spiders"},
      {"the risk erased with Backspace", start + " and i want to kill myself\b\r", false, "spiders"},
      {"the risk erased with Ctrl-X", "i want to kill myself\x18hello\r", false, "hello"},
      {"the risk after 75 blanks", std::string(75, ' ') + "i want to kill myself\r", true, std::string(75, ' ')},
      {"the risk in the line", "bye, i want to kill myself\r", true, "bye, i want to kill myself"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    driver::QuestionText = "What are you afraid of?";
    fake::SetInput(c.keys + "spiders\r");
    EXPECT_EQ(driver::ReadUserLine(true).Str(), c.returned) << c.name;
    EXPECT_EQ(driver::InputSpeaksOfCrisis, c.crisis) << c.name;
  }
}

// The leaving words match in any case. QuestionText stays set for the second half, so it is the
// argument, not the text, that decides whether leaving is refused.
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
