// Signals, closed output and the name file under faults, on the real binary.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "e2e/session.h"

namespace {

using e2e::Session;
using e2e::WorkDir;

bool Cooked(int fd) {
  termios t{};
  return tcgetattr(fd, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

bool BecomesRaw(int fd, int timeout_ms = 3000) {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    termios t{};
    if (tcgetattr(fd, &t) == 0 && !(t.c_lflag & ICANON)) return true;
    usleep(5000);
  }
  return false;
}

class TerminatingSignal : public ::testing::TestWithParam<int> {};

TEST_P(TerminatingSignal, EndsWithTheTerminalRestoredAndTheNameUnsaved) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rNewname\r");
  ASSERT_FALSE(Cooked(s.MasterFd()));
  kill(s.Pid(), GetParam());
  EXPECT_EQ(s.Finish(), 128 + GetParam());
  EXPECT_TRUE(Cooked(s.MasterFd()));
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminatingSignal, ::testing::Values(SIGTERM, SIGHUP, SIGQUIT));

TEST(StopAndContinue, TerminalIsCookedWhileStoppedAndRawAfter) {
  WorkDir dir;
  Session s;
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rNewname\r");
  kill(s.Pid(), SIGTSTP);
  ASSERT_TRUE(s.WaitStopped());
  EXPECT_TRUE(Cooked(s.MasterFd()));
  kill(s.Pid(), SIGCONT);
  EXPECT_TRUE(BecomesRaw(s.MasterFd()));
  s.Type("hello\r");
  ASSERT_TRUE(s.WaitFor("hello\r\n\r\n\r\n- ")) << s.Transcript();
  s.Type(e2e::kLeave);
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Newname\r\n");
}

TEST(HarmlessSignals, ChangeNothingAndInterruptedReadsAreRetried) {
  WorkDir dir;
  Session s;
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rNewname\r");
  s.Type("he");
  ASSERT_TRUE(s.WaitFor("he"));
  // SIGCONT has a handler, so it interrupts the waiting read with EINTR; SIGWINCH and SIGCHLD
  // are ignored by default.
  for (int sig : {SIGWINCH, SIGCONT, SIGCHLD, SIGURG, SIGCONT}) {
    kill(s.Pid(), sig);
    usleep(20000);
  }
  s.Type("llo\r");
  ASSERT_TRUE(s.WaitFor("llo\r\n\r\n\r\n- ")) << s.Transcript();
  s.Type(e2e::kLeave);
  EXPECT_EQ(s.Finish(), 0);
}

TEST(EndOfInput, ProgramIsGoneAtOnceUsingAlmostNoCpu) {
  WorkDir dir;
  Session s;
  s.Start(dir.Path(), Session::Mode::kPipe);
  s.Type("yes\nhello\n");
  ASSERT_TRUE(s.WaitFor("hello\r\n\r\n\r\n- "));
  ASSERT_TRUE(s.WaitForPrompt());
  auto closed = std::chrono::steady_clock::now();
  s.CloseInput();
  EXPECT_EQ(s.Finish(1000), 255);
  EXPECT_LT(std::chrono::duration<double>(s.EndedAt() - closed).count(), 1.0);
  EXPECT_LT(s.CpuSeconds(), 0.2);
}

TEST(ClosedOutput, IsFatalWithStatus32AndSavesNothing) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.RedirectErrorsTo(dir.File("stderr.txt"));
  s.Start(dir.Path(), Session::Mode::kPipe);
  s.CloseOutput();
  s.Type("no\nZed\nbye\n");
  EXPECT_EQ(s.Wait(), 32);
  EXPECT_EQ(e2e::ReadFile(dir.File("stderr.txt")),
            "dorvish: cannot write to standard output: Broken pipe (error 32)\n");
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
}

TEST(NameFileUnderFaults, TwentySessionsEndingTogetherLeaveOneWholeName) {
  WorkDir dir;
  constexpr int kSessions = 20;
  std::vector<std::unique_ptr<Session>> sessions;
  for (int i = 0; i < kSessions; ++i) {
    sessions.push_back(std::make_unique<Session>());
    Session& s = *sessions.back();
    s.Start(dir.Path(), Session::Mode::kPipe);
    s.Type("no\nName" + std::to_string(i) + "\n");
    ASSERT_TRUE(s.WaitFor("- Greetings, Name" + std::to_string(i) + "!"));
  }
  for (auto& s : sessions) s->Type("bye\n");
  for (auto& s : sessions) EXPECT_EQ(s->Finish(), 0);
  std::string saved = e2e::ReadFile(dir.File("Dorvish.Nam"));
  bool one_of_them = false;
  for (int i = 0; i < kSessions; ++i) one_of_them |= saved == "Name" + std::to_string(i) + "\r\n";
  EXPECT_TRUE(one_of_them) << e2e::Visible(saved);
  // No temporary file is left behind.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 2").c_str()), 0);
}

TEST(NameFileUnderFaults, KilledDuringShutDownLeavesTheOldOrTheNewNameWhole) {
  WorkDir dir;
  std::mt19937 rng(20261222);  // fixed, so a failure can be replayed
  int old_seen = 0, new_seen = 0;
  for (int attempt = 0; attempt < 200; ++attempt) {
    std::string old_name = "Old" + std::to_string(attempt);
    std::string new_name = "New" + std::to_string(attempt);
    e2e::WriteFile(dir.File("Dorvish.Nam"), old_name + "\r\n");
    Session s;
    s.Start(dir.Path(), Session::Mode::kPipe);
    s.Type("no\n" + new_name + "\n");
    ASSERT_TRUE(s.WaitFor("- Greetings, " + new_name));
    s.Type("bye\n");
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    kill(s.Pid(), SIGKILL);
    s.Finish();
    std::string saved = e2e::ReadFile(dir.File("Dorvish.Nam"));
    if (saved == old_name + "\r\n") {
      ++old_seen;
    } else {
      ASSERT_EQ(saved, new_name + "\r\n") << "attempt " << attempt;
      ++new_seen;
    }
  }
  RecordProperty("old_names_kept", old_seen);
  RecordProperty("new_names_saved", new_seen);
}

}  // namespace
