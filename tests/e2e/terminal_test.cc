// Raw terminal handling, the interrupt key and input over a pipe, on the real binary.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "case_name.h"
#include "e2e/session.h"

namespace {

using e2e::Session;
using e2e::WorkDir;

using e2e::SameSettings;
using testing_support::Visible;

TEST(Terminal, RawWhileRunningAndRestoredAfterANormalEnd) {
  WorkDir dir;
  Session s;
  s.Start(dir.Path());
  ASSERT_TRUE(s.WaitFor(">>"));
  termios during{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &during), 0);
  // With canonical mode and echo off, keys reach the program one at a time and it must echo them
  // itself. ISIG stays on, so the interrupt key still raises a signal.
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  // ICRNL off keeps a typed CR from turning into LF, and IXON off delivers Ctrl-S and Ctrl-Q as
  // plain bytes. With OPOST off a bare LF would not return the cursor to column one.
  EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(during.c_oflag & OPOST, 0u);
  // ISIG covers the quit key too, so that key has to be disabled separately to arrive as an
  // ordinary byte.
  EXPECT_EQ(during.c_cc[VQUIT], _POSIX_VDISABLE);
  s.Type("yes\rbye\r");
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
  termios after{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &after), 0);
  EXPECT_TRUE(SameSettings(after, e2e::FreshTerminalSettings()));
}

TEST(Terminal, QuitKeyIsAnIgnoredByteAndTheConversationGoesOn) {
  WorkDir dir;
  Session s;
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rNewname\r");
  // Byte 0x1c is 28, the quit key checked at the end. The c goes in a second call because a hex
  // escape takes in every hex digit after it, so c would become part of the number.
  s.Type("ab\x1c");
  s.Type("c\r");
  ASSERT_TRUE(s.WaitFor("abc\r\n\r\n\r\n- ")) << s.Transcript();
  // The prompt directly before abc shows that the quit byte left nothing on the screen.
  EXPECT_NE(s.Output().find(">abc\r\n"), std::string::npos) << s.Transcript();
  ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();
  s.Type(e2e::kLeave);
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Newname\r\n");
  termios after{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &after), 0);
  EXPECT_EQ(after.c_cc[VQUIT], 28);
  EXPECT_TRUE(SameSettings(after, e2e::FreshTerminalSettings()));
}

TEST(Terminal, InterruptKeyEndsTheLineAndAtOnceWithoutSavingAndRestoresTheTerminal) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rCarol\r");
  termios raw{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &raw), 0);
  s.Type("abc");
  ASSERT_TRUE(s.WaitFor("abc")) << s.Transcript();
  size_t before = s.Output().size();
  s.Type("\x03");
  EXPECT_EQ(s.Finish(), 255);
  // The line typed is ended, so the shell's prompt starts a line of its own; no message.
  EXPECT_EQ(Visible(s.Output().substr(before)), Visible("\r\n")) << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
  termios after{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &after), 0);
  EXPECT_FALSE(SameSettings(raw, after));
  EXPECT_TRUE(SameSettings(after, e2e::FreshTerminalSettings()));
}

// Over a pipe the output is left as it was: a script reading it gets no line the program did
// not write.
TEST(Pipe, InterruptEndsAtOnceWithNothingWritten) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kPipe, "no\rCarol\r");
  s.Type("abc");
  ASSERT_TRUE(s.WaitFor("abc")) << s.Transcript();
  size_t before = s.Output().size();
  kill(s.Pid(), SIGINT);
  EXPECT_EQ(s.Finish(), 255);
  EXPECT_EQ(Visible(s.Output().substr(before)), "") << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
}

// Keys typed one at a time, as a person types them: the cursor keys give nothing, on the screen
// or in the line, and the line is answered.
TEST(Terminal, CursorKeysAreDroppedWholeAndTheLineIsAnswered) {
  WorkDir dir;
  Session s;
  e2e::StartAtFirstPrompt(s, dir);
  for (const char* key : {"a", "b", "c", "\x1b[D", "\x1b[D", "\x1b[A", "\x1b[B", "\x1b[C", "\r"}) {
    s.Type(key);
    usleep(20000);  // not a timing that is checked: only so that each key comes in a read of its own
  }
  ASSERT_TRUE(s.WaitFor("abc\r\n\r\n\r\n- ")) << s.Transcript();
  for (const char* echoed : {"[D", "[A", "[B", "[C"}) EXPECT_EQ(s.Output().find(echoed), std::string::npos) << echoed;
  ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();
  s.Type(e2e::kLeave);
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
}

// What typed keys give on the screen, on a terminal and over a pipe.
struct EditCase {
  const char* name;
  Session::Mode mode;
  std::string keys;
  std::string echo;  // what follows the prompt
  // GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
  // object's raw bytes.
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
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
  ASSERT_TRUE(s.WaitFor(c.echo)) << c.name << "\n" << s.Transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    ::testing::Values(
        EditCase{"backspace_and_Ctrl_X_echo_back_blank_back", Session::Mode::kTerminal, "abc\b\x18hi\r",
                 "abc\b \b\b \b\b \bhi\r\n"},
        EditCase{"the_terminals_erase_key_is_backspace", Session::Mode::kTerminal,
                 "abx\x7f"
                 "c\r",
                 "abx\b \bc\r\n"},
        EditCase{"a_delete_byte_over_a_pipe_is_ignored", Session::Mode::kPipe,
                 "abx\x7f"
                 "c\n",
                 "abxc\r\n"},
        EditCase{"on_a_terminal_a_line_feed_does_not_end_a_line", Session::Mode::kTerminal, "one\ntwo\r",
                 "onetwo\r\n\r\n\r\n- "},
        EditCase{"typographic_punctuation_is_read_as_plain", Session::Mode::kTerminal,
                 "I don\xe2\x80\x99t know what I\xe2\x80\x99m doing\r", "I don't know what I'm doing\r\n"},
        EditCase{"cursor_keys_over_a_pipe_give_nothing", Session::Mode::kPipe, "ab\x1b[D\x1bOAc\n", "abc\r\n"}),
    testing_support::RowName());

TEST(Pipe, LineFeedEndedScriptHoldsAWholeConversation) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.Start(dir.Path(), Session::Mode::kPipe);
  // Mixes LF and CR LF line ends in one script; the checks below expect the same CR LF echo for
  // both.
  s.Type("no\nDana\n\nhello there\r\n");
  s.Type(e2e::kLeave);
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
  const std::string& out = s.Output();
  // A pipe has no terminal to echo input, so the typed text found here was written by the program.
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
  // The input ends without a goodbye, after Eve was given as the name; the file must still hold
  // Bob.
  s.CloseInput();
  EXPECT_EQ(s.Finish(2000), 255) << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
}

}  // namespace
