// Signals, closed output and the name file under faults, on the real binary.
#include <gtest/gtest.h>

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "case_name.h"
#include "e2e/session.h"

namespace {

using e2e::Session;
using e2e::WorkDir;

// Each test starts the real binary in a fresh directory, usually gives it a new name, then
// disturbs it with a signal, closed output or a file it cannot write. It judges the result by the
// exit status, the terminal settings and the bytes left in the name file. Settings are read
// through the pseudo-terminal's master end, which the session keeps open after the program has
// ended. Signals must be sent before Finish or Wait succeeds, because reaping resets the stored
// process id to -1.
bool Cooked(int fd) {
  termios t{};
  return tcgetattr(fd, &t) == 0 && (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
}

// Polls, because kill returns before the program has had a chance to run its handler. A failed
// tcgetattr counts as not raw yet. The default of 3000 ms in steps of 5 ms allows 600 tries.
bool BecomesRaw(int fd, int timeout_ms = 3000) {
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    termios t{};
    if (tcgetattr(fd, &t) == 0 && !(t.c_lflag & ICANON)) return true;
    usleep(5000);
  }
  return false;
}

struct SignalCase {
  const char* name;
  int signal;
  // GoogleTest finds this friend through the argument's type and prints the row's name in failures
  // instead of its raw bytes.
  friend void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }
};

class TerminatingSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminatingSignal, EndsWithTheTerminalRestoredAndTheNameUnsaved) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  // The session now holds Newname while the file still says Bob, so a save made on the way out
  // would show in the last check.
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rNewname\r");
  // The settings must have been changed by now, or finding them restored later would prove
  // nothing.
  ASSERT_FALSE(Cooked(s.MasterFd()));
  kill(s.Pid(), GetParam().signal);
  // Finish reports death by a signal as 128 plus its number: SIGTERM (15) gives 143, SIGQUIT (3)
  // gives 131 and SIGHUP (1) gives 129.
  EXPECT_EQ(s.Finish(), 128 + GetParam().signal);
  termios after{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &after), 0);
  EXPECT_TRUE(e2e::SameSettings(after, e2e::FreshTerminalSettings()));
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminatingSignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGHUP", SIGHUP},
                                           SignalCase{"SIGQUIT", SIGQUIT}),
                         testing_support::RowName());

TEST(StopAndContinue, TerminalIsCookedWhileStoppedAndRawAfter) {
  WorkDir dir;
  Session s;
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rNewname\r");
  kill(s.Pid(), SIGTSTP);
  // The stop has to be seen first: until then the program may still be putting the settings back.
  // WaitStopped uses WUNTRACED, which reports a stop without ending the session.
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

// The stop key typed with part of a line typed, then a continue as the shell's fg sends it.
struct StopCase {
  const char* name;
  const char* answers;  // typed to the name questions first, "" to stay at the first one
  // Expected on the screen directly before the typed characters, both at first and when the line
  // is shown again.
  const char* prompt;
  const char* typed;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class StopKey : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopKey, BackFromTheStopThePromptAndTheTypedCharactersAreShownAgain) {
  const StopCase& c = GetParam();
  WorkDir dir;
  Session s;
  // With no answers the test stays at the first question. StartAtFirstPrompt cannot be used for
  // that, since it goes on to wait for a conversation prompt.
  if (*c.answers) {
    e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, c.answers);
  } else {
    s.Start(dir.Path());
    ASSERT_TRUE(s.WaitFor(">>")) << s.Transcript();
  }
  const std::string typed = std::string(c.prompt) + c.typed;
  s.Type(c.typed);
  // Waiting for the echo proves the characters were taken before the stop key arrives. It also
  // consumes them, so the next wait for the same text can only match the second showing.
  ASSERT_TRUE(s.WaitFor(c.typed)) << s.Transcript();
  // This byte is Ctrl-Z, the usual suspend key of a terminal.
  s.Type("\x1a");
  ASSERT_TRUE(s.WaitStopped()) << s.Transcript();
  EXPECT_TRUE(Cooked(s.MasterFd()));
  kill(s.Pid(), SIGCONT);
  ASSERT_TRUE(s.WaitFor("\r\n" + typed)) << s.Transcript();
  EXPECT_TRUE(BecomesRaw(s.MasterFd()));
  // What Enter sends is what the screen shows.
  s.Type("s\r");
  ASSERT_TRUE(s.WaitFor("s\r\n")) << s.Transcript();
  // The two showings must follow each other with nothing between them. For the first row that is
  // ">>ye", a line end, then ">>yes" and a line end: the letters typed before the stop still
  // count.
  EXPECT_NE(s.Output().find(typed + "\r\n" + typed + "s\r\n"), std::string::npos) << s.Transcript();
  ASSERT_TRUE(s.WaitFor("\r\n>")) << s.Transcript();
  s.Type(e2e::kLeave);
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
}

INSTANTIATE_TEST_SUITE_P(Prompts, StopKey,
                         ::testing::Values(StopCase{"at_the_name_question", "", ">>", "ye"},
                                           StopCase{"in_the_conversation", "no\rNewname\r", ">", "my dog"}),
                         testing_support::RowName());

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
  // The two halves must join into one unbroken line: a prompt drawn again after "he" would split
  // it.
  EXPECT_NE(s.Output().find(">hello\r\n"), std::string::npos) << "nothing shown again: " << s.Transcript();
  s.Type(e2e::kLeave);
  EXPECT_EQ(s.Finish(), 0);
}

TEST(EndOfInput, ProgramIsGoneAtOnceUsingAlmostNoCpu) {
  WorkDir dir;
  Session s;
  s.Start(dir.Path(), Session::Mode::kPipe);
  s.Type("yes\nhello\n");
  ASSERT_TRUE(s.WaitFor("hello\r\n\r\n\r\n- "));
  // At the prompt the program has finished its answer, so the time measured from here covers only
  // its reaction to the end of input.
  ASSERT_TRUE(s.WaitForPrompt());
  auto closed = std::chrono::steady_clock::now();
  s.CloseInput();
  EXPECT_EQ(s.Finish(1000), 255);
  EXPECT_LT(std::chrono::duration<double>(s.EndedAt() - closed).count(), 1.0);
  // A program that kept retrying the read at end of input would spin and use far more than this,
  // even if it ended within the second.
  EXPECT_LT(s.CpuSeconds(), 0.2);
}

TEST(ClosedOutput, IsFatalWithStatus32AndSavesNothing) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.RedirectErrorsTo(dir.File("stderr.txt"));
  s.Start(dir.Path(), Session::Mode::kPipe);
  // Whatever the program wrote before this is lost in the pipe; the next write fails with EPIPE.
  s.CloseOutput();
  s.Type("no\nZed\nbye\n");
  // Status 32 is EPIPE, reported by the program itself. Death by SIGPIPE (13) would have come back
  // as 141.
  EXPECT_EQ(s.Wait(), 32);
  EXPECT_EQ(e2e::ReadFile(dir.File("stderr.txt")),
            "dorvish: cannot write to standard output: Broken pipe (error 32)\n");
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
}

// The names in the working directory, sorted.
std::string Listing(const WorkDir& dir) {
  std::string names;
  DIR* d = opendir(dir.Path().c_str());
  std::vector<std::string> all;
  // When the directory cannot be opened, the loop ends at once and the result is empty, which
  // matches no expected listing.
  while (dirent* e = d ? readdir(d) : nullptr) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) all.push_back(e->d_name);
  }
  if (d) closedir(d);
  std::sort(all.begin(), all.end());
  // A blank follows every name, the last included. Sorting is by byte, so "Dorvish.Nam" comes
  // before "Dorvish.dat": capitals precede small letters.
  for (const std::string& n : all) names += n + " ";
  return names;
}

TEST(NameFileUnderFaults, AFileSizeLimitIsAReportedErrorAndLeavesNothingBehind) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  // With a limit of zero even the first byte written to a regular file fails, while terminal
  // output is unaffected. Such a write also raises SIGXFSZ, which ends a process by default, so
  // status 27 (EFBIG) shows that the program survived to report it.
  s.LimitFileSize(0);
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rNewname\r");
  s.Type("bye\r");
  // Standard error is the terminal too, put back to its own settings before the report, so
  // the report's line feed reaches the screen as CR LF.
  EXPECT_EQ(s.Finish(), 27) << s.Transcript();
  EXPECT_NE(s.Output().find("dorvish: cannot write Dorvish.Nam: File too large (error 27)\r\n"), std::string::npos)
      << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
  // A temporary file abandoned by the failed save would appear here as a third name.
  EXPECT_EQ(Listing(dir), "Dorvish.Nam Dorvish.dat ");
  termios after{};
  ASSERT_EQ(tcgetattr(s.MasterFd(), &after), 0);
  EXPECT_TRUE(e2e::SameSettings(after, e2e::FreshTerminalSettings()));
}

// Who may write the name file and its folder, and what the save at the end then does. Run as
// an unprivileged user, since root may write any file whatever its mode.
struct AccessCase {
  const char* name;
  mode_t file_mode;
  bool folder_writable;
  int status;
  const char* saved;
  friend void PrintTo(const AccessCase& c, std::ostream* os) { *os << c.name; }
};

class NameFileAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(NameFileAccess, TheSaveKeepsTheOwnersIntent) {
  const AccessCase& c = GetParam();
  WorkDir dir;
  Session s;
  uid_t uid = geteuid();
  gid_t gid = getegid();
  // An ordinary user runs the program as itself, and the chown calls below then change nothing.
  if (uid == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no unprivileged user to run as";
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
    s.RunAs(uid, gid);
  }
  // The contents are written before the mode is set, since an ordinary user could not open a 0444
  // file for writing afterwards.
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  ASSERT_EQ(chown(dir.File("Dorvish.Nam").c_str(), uid, gid), 0);
  ASSERT_EQ(chmod(dir.File("Dorvish.Nam").c_str(), c.file_mode), 0);
  ASSERT_EQ(chown(dir.Path().c_str(), uid, gid), 0);
  // In a 0555 folder nothing can be created, renamed or removed, so a save there can succeed only
  // by writing into the existing file.
  ASSERT_EQ(chmod(dir.Path().c_str(), c.folder_writable ? 0755 : 0555), 0);
  e2e::StartAtFirstPrompt(s, dir, Session::Mode::kTerminal, "no\rNewname\r");
  s.Type("bye\r");
  EXPECT_EQ(s.Finish(), c.status) << s.Transcript();
  if (c.status != 0) {
    EXPECT_NE(s.Output().find("dorvish: cannot write Dorvish.Nam: Permission denied (error 13)"), std::string::npos)
        << s.Transcript();
  }
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), c.saved);
  struct stat st {};
  ASSERT_EQ(stat(dir.File("Dorvish.Nam").c_str(), &st), 0);
  // The mode must survive a successful save too: a replacement file created with other permissions
  // would fail here.
  EXPECT_EQ(st.st_mode & 07777, c.file_mode);
  EXPECT_EQ(Listing(dir), "Dorvish.Nam Dorvish.dat ");
  // Removing the directory's contents needs write permission on it, which an ordinary user would
  // otherwise lack when WorkDir cleans up.
  chmod(dir.Path().c_str(), 0755);
}

// The first row is the telling one: a writable folder would allow a rename over a read-only file,
// yet the save must still be refused with 13 (EACCES).
INSTANTIATE_TEST_SUITE_P(
    Modes, NameFileAccess,
    ::testing::Values(AccessCase{"read_only_file_in_a_writable_folder", 0444, true, 13, "Bob\r\n"},
                      AccessCase{"read_only_file_in_a_read_only_folder", 0444, false, 13, "Bob\r\n"},
                      AccessCase{"writable_file_in_a_read_only_folder", 0644, false, 0, "Newname\r\n"},
                      AccessCase{"writable_file_in_a_writable_folder", 0644, true, 0, "Newname\r\n"}),
    testing_support::RowName());

TEST(NameFileUnderFaults, TwentySessionsEndingTogetherLeaveOneWholeName) {
  WorkDir dir;
  constexpr int kSessions = 20;
  std::vector<std::unique_ptr<Session>> sessions;
  for (int i = 0; i < kSessions; ++i) {
    sessions.push_back(std::make_unique<Session>());
    Session& s = *sessions.back();
    s.Start(dir.Path(), Session::Mode::kPipe);
    s.Type("no\nName" + std::to_string(i) + "\n");
    // Every session has taken its own name before any is told to leave, so all twenty are alive
    // together and none starts from another's saved name.
    ASSERT_TRUE(s.WaitFor("- Greetings, Name" + std::to_string(i) + "!"));
  }
  // No session is waited for between these lines, which lets the saves overlap.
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
    // Names carry the attempt number, so a leftover from an earlier attempt matches neither
    // accepted value.
    e2e::WriteFile(dir.File("Dorvish.Nam"), old_name + "\r\n");
    Session s;
    s.Start(dir.Path(), Session::Mode::kPipe);
    s.Type("no\n" + new_name + "\n");
    ASSERT_TRUE(s.WaitFor("- Greetings, " + new_name));
    s.Type("bye\n");
    // A delay of 0 to 2999 microseconds moves the kill across the save from one attempt to the
    // next.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    // A program that has already ended is not yet reaped, so its process id cannot belong to
    // another process.
    kill(s.Pid(), SIGKILL);
    // The status is ignored because both a normal end and death by SIGKILL are possible here.
    s.Finish();
    std::string saved = e2e::ReadFile(dir.File("Dorvish.Nam"));
    if (saved == old_name + "\r\n") {
      ++old_seen;
    } else {
      ASSERT_EQ(saved, new_name + "\r\n") << "attempt " << attempt;
      ++new_seen;
    }
  }
  // How the attempts divide depends on the machine's timing, so the counts are recorded and not
  // checked.
  RecordProperty("old_names_kept", old_seen);
  RecordProperty("new_names_saved", new_seen);
}

}  // namespace
