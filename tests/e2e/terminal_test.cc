// Raw terminal handling, the interrupt key and input over a pipe, on the real binary.
#include <gtest/gtest.h>

#include <termios.h>

#include <cstring>

#include "e2e/session.h"

namespace {

using e2e::Session;
using e2e::WorkDir;

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(Terminal, RawWhileRunningAndRestoredAfterANormalEnd) {
  WorkDir dir;
  Session s;
  s.Start(dir.Path());
  termios before{};
  ASSERT_TRUE(s.WaitFor(">>"));
  termios during{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  s.Type("yes\rbye\r");
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
  ASSERT_EQ(tcgetattr(s.MasterFd(), &before), 0);
  EXPECT_NE(before.c_lflag & ICANON, 0u);
  EXPECT_NE(before.c_lflag & ECHO, 0u);
}

TEST(Terminal, InterruptKeyEndsAtOnceWithoutSavingAndRestoresTheTerminal) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rCarol\r");
  termios raw{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &raw), 0);
  size_t before = s.Output().size();
  s.Type("\x03");
  EXPECT_EQ(s.Finish(), 255);
  EXPECT_EQ(s.Output().size(), before) << "no message: " << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
  termios after{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &after), 0);
  EXPECT_FALSE(SameSettings(raw, after));
  EXPECT_NE(after.c_lflag & ICANON, 0u);
}

// What typed keys give on the screen, on a terminal and over a pipe.
struct EditCase {
  const char* what;
  Session::Mode mode;
  std::string keys;
  std::string echo;  // what follows the prompt
};

class Editing : public ::testing::TestWithParam<EditCase> {};

TEST_P(Editing, EchoesAsTheLineEditorWants) {
  const EditCase& c = GetParam();
  WorkDir dir;
  Session s;
  e2e::StartAtFirstPrompt(s, dir, c.mode);
  if (c.mode == Session::Mode::kTerminal) {
    termios t{};
    ASSERT_EQ(tcgetattr(s.MasterFd(), &t), 0);
    ASSERT_EQ(t.c_cc[VERASE], 127);  // the erase key the cases below type
  }
  s.Type(c.keys);
  ASSERT_TRUE(s.WaitFor(c.echo)) << c.what << "\n" << s.Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    ::testing::Values(
        EditCase{"backspace and Ctrl-X echo back, blank, back", Session::Mode::kTerminal, "abc\b\x18hi\r",
                 "abc\b \b\b \b\b \bhi\r\n"},
        EditCase{"the terminal's erase key is backspace", Session::Mode::kTerminal, "abx\x7f" "c\r",
                 "abx\b \bc\r\n"},
        EditCase{"a delete byte over a pipe is ignored", Session::Mode::kPipe, "abx\x7f" "c\n", "abxc\r\n"},
        EditCase{"on a terminal only Enter ends a line; a line feed is ignored", Session::Mode::kTerminal,
                 "one\ntwo\r", "onetwo\r\n\r\n\r\n- "}));

TEST(Pipe, LineFeedEndedScriptHoldsAWholeConversation) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.Start(dir.Path(), Session::Mode::kPipe);
  s.Type("no\nDana\n\nhello there\r\n");
  s.Type(e2e::kLeave);
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
  const std::string& out = s.Output();
  EXPECT_NE(out.find(">>no\r\n"), std::string::npos) << s.Transcript();
  EXPECT_NE(out.find(">>Dana\r\n"), std::string::npos);
  EXPECT_NE(out.find("- Greetings, Dana!"), std::string::npos);
  EXPECT_NE(out.find(">hello there\r\n"), std::string::npos);
  EXPECT_NE(out.find("- Goodbye! See you later!"), std::string::npos);
  // Only CR LF pairs: every line feed follows a carriage return.
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n') {
      ASSERT_TRUE(i > 0 && out[i - 1] == '\r') << "at " << i;
    }
  }
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Dana\r\n");
}

TEST(Pipe, EndOfInputEndsAtOnceWithoutSaving) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.Start(dir.Path(), Session::Mode::kPipe);
  s.Type("no\nEve\nhello\n");
  s.CloseInput();
  EXPECT_EQ(s.Finish(2000), 255) << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
}

}  // namespace
