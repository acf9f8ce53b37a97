// The start-up screen, the name questions, leaving and the fatal starts, on the real binary.
#include <gtest/gtest.h>

#include <regex>

#include "case_name.h"
#include "e2e/session.h"

namespace {

using e2e::Session;
using e2e::WorkDir;

// These tests type answers into the real binary and compare what it shows, character by character,
// from the first banner to the last. Each wait consumes the output up to its match, so waits must
// follow the order in which text appears, while the full output stays available for splitting into
// lines. Fatal starts remove a data file first and check the exit status and the error report.
// Sessions are declared after their directory, so a program still running when a test returns is
// killed before its directory is removed.
constexpr const char* kBanner1 = "  Dorvish the Artificially Intelligent Gossiping Manic Therapist Chat Program";

// Splits on CR LF; a trailing piece without a line end is the last element.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    // Empty lines are kept: "a", two line ends and "b" give "a", "" and "b". Text that ends in a
    // line end gives a last element that is empty.
    size_t at = s.find("\r\n", start);
    if (at == std::string::npos) {
      lines.push_back(s.substr(start));
      return lines;
    }
    lines.push_back(s.substr(start, at - start));
    start = at + 2;
  }
}

TEST(StartUpScreen, MatchesTheLayoutLineByLine) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.Start(dir.Path());
  ASSERT_TRUE(s.WaitFor(">>")) << s.Transcript();
  s.Type("yes\r");
  ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();
  s.Type("hello\r");
  ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();

  std::vector<std::string> l = Lines(s.Output());
  // With a one-line answer at index 24, two empty lines and the prompt reach index 27, so 28
  // elements are the fewest possible.
  ASSERT_GE(l.size(), 28u) << s.Transcript();
  // A search limited to position 0 tests for a prefix; the rest of the line is left open.
  EXPECT_TRUE(l[0].rfind("KIVO ZU-Vure v1.01  ", 0) == 0) << l[0];
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], "");
  EXPECT_EQ(l[3], kBanner1);
  EXPECT_EQ(l[3].size(), 77u);
  EXPECT_TRUE(l[4].rfind("            v1.00  ", 0) == 0) << l[4];
  // The prefix is 12 blanks, "v1.00" and 2 blanks, 19 characters in all, so something must follow
  // it.
  EXPECT_GT(l[4].size(), 19u);
  EXPECT_EQ(l[5], "");
  EXPECT_TRUE(std::regex_match(l[6], std::regex("Mem-Free: [0-9]+"))) << l[6];
  EXPECT_EQ(l[7], "");
  EXPECT_EQ(l[8], "");
  EXPECT_EQ(l[9], "Hold on one moment while I do something. I'll be");
  EXPECT_EQ(l[10], "right back. I'm back. ");
  EXPECT_EQ(l[11], "");
  EXPECT_EQ(l[12], "- Are you Bob? ");
  // The blank before the line end is part of the expected text, here and in the other paragraphs.
  EXPECT_EQ(l[13], "");
  EXPECT_EQ(l[14], ">>yes");
  EXPECT_EQ(l[15], "");
  EXPECT_EQ(l[16], "");
  EXPECT_EQ(l[17], "- Greetings, Bob! Whenever you wish to leave, simply say");
  EXPECT_EQ(l[18], "\"BYE\". But first, what do you want to talk about? Or");
  EXPECT_EQ(l[19], "maybe you should tell me a little about yourself first? ");
  EXPECT_EQ(l[17].size(), 56u);
  EXPECT_EQ(l[18].size(), 52u);
  EXPECT_EQ(l[19].size(), 56u);
  EXPECT_EQ(l[20], "");
  EXPECT_EQ(l[21], ">hello");
  EXPECT_EQ(l[22], "");
  EXPECT_EQ(l[23], "");
  // The answer is one paragraph of one or more lines, then an empty line and the prompt.
  EXPECT_EQ(l[24].substr(0, 2), "- ");
  // The index moves past the answer's remaining lines, since its length is not fixed. A two-line
  // answer leaves it at 26, with the prompt at 28.
  size_t end = 25;
  while (end < l.size() && !l[end].empty()) ++end;
  // This must stop the test before the lines below index up to two elements further.
  ASSERT_LT(end + 2, l.size()) << s.Transcript();
  EXPECT_EQ(l[end], "");
  EXPECT_EQ(l[end + 1], "");
  EXPECT_EQ(l[end + 2], ">");
}

TEST(StartUpScreen, EmptyNameFileAsksAboutAnEmptyName) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "");
  Session s;
  s.Start(dir.Path());
  // An empty name leaves the blank before it and the question mark after it touching. Including
  // the prompt in the text proves that the question is complete.
  ASSERT_TRUE(s.WaitFor("- Are you ? \r\n\r\n>>")) << s.Transcript();
}

struct NameCase {
  const char* name;
  const char* answer;
  // True when the remembered name is accepted at once; false when the program asks for another.
  bool confirms;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class NameAnswer : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameAnswer, FirstThreeCharactersDecide) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.Start(dir.Path());
  ASSERT_TRUE(s.WaitFor(">>"));
  // Only this first reply is judged, so the session is left unfinished in both cases.
  s.Type(std::string(GetParam().answer) + "\r");
  if (GetParam().confirms) {
    ASSERT_TRUE(s.WaitFor("- Greetings, Bob!")) << s.Transcript();
  } else {
    ASSERT_TRUE(s.WaitFor("- What is your name then? \r\n\r\n>>")) << s.Transcript();
  }
}

// Leading blanks are skipped and case is ignored, then three characters count: "YESTERDAY"
// confirms as readily as "yes". A lone "Y" is too short and is treated like "no".
INSTANTIATE_TEST_SUITE_P(Answers, NameAnswer,
                         ::testing::Values(NameCase{"yes", "yes", true}, NameCase{"Yes_please", "Yes please", true},
                                           NameCase{"YESTERDAY", "YESTERDAY", true},
                                           NameCase{"blanks_then_yes", "  yes", true}, NameCase{"Y", "Y", false},
                                           NameCase{"no", "no", false}),
                         testing_support::RowName());

TEST(NameQuestions, NewNameIsGreetedAndSavedAsTyped) {
  WorkDir dir;
  Session s;
  s.Start(dir.Path());
  ASSERT_TRUE(s.WaitFor(">>"));
  s.Type("no\r");
  ASSERT_TRUE(s.WaitFor("then? \r\n\r\n>>"));
  s.Type("  Ann \r");
  // Three blanks stand before the name: one from the greeting and the two that were typed. The
  // typed blank after it comes before the exclamation mark.
  ASSERT_TRUE(s.WaitFor("- Greetings,   Ann ! Whenever")) << s.Transcript();
  ASSERT_TRUE(s.WaitForPrompt());
  s.Type("bye\r");
  ASSERT_TRUE(s.WaitFor("- Goodbye! See you later!"));
  // The program must have ended before the file is read, because the name is saved on the way out.
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
  EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "  Ann \r\n");
}

TEST(NameQuestions, LeavingIsRefusedAtBothQuestions) {
  WorkDir dir;
  e2e::WriteFile(dir.File("Dorvish.Nam"), "Bob\r\n");
  Session s;
  s.Start(dir.Path());
  ASSERT_TRUE(s.WaitFor(">>"));
  s.Type("BYE\r");
  // The text ends in a single ">", which matches the start of a ">>" prompt as well.
  ASSERT_TRUE(
      s.WaitFor("BYE\r\n\r\n- I asked you a question. Please answer it before leaving. \r\n"
                "I asked you \"Are you Bob?\" \r\n\r\n>"))
      << s.Transcript();
  // This is neither a confirmation nor a way of leaving, so it leads on to the second question.
  s.Type("nope\r");
  ASSERT_TRUE(s.WaitFor(">>"));
  // A name starting with Q counts as an attempt to leave, even where a name is asked for.
  s.Type("Quentin\r");
  ASSERT_TRUE(s.WaitFor("I asked you \"What is your name then?\" \r\n\r\n>")) << s.Transcript();
  // The question is still open after the refusal, and an ordinary name settles it.
  s.Type("Tom\r");
  ASSERT_TRUE(s.WaitFor("- Greetings, Tom!")) << s.Transcript();
}

struct QuitCase {
  const char* name;
  const char* line;
  bool quits;
  friend void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }
};

class QuitRule : public ::testing::TestWithParam<QuitCase> {};

TEST_P(QuitRule, EndsOnlyOnByeOrALineStartingWithQ) {
  WorkDir dir;
  Session s;
  s.Start(dir.Path());
  ASSERT_TRUE(s.WaitFor(">>"));
  s.Type("yes\r");
  ASSERT_TRUE(s.WaitForPrompt());
  s.Type(std::string(GetParam().line) + "\r");
  if (GetParam().quits) {
    // The banner is part of the awaited text, so a goodbye without the closing screen does not
    // pass.
    ASSERT_TRUE(s.WaitFor("- Goodbye! See you later! \r\n\r\n" + std::string(kBanner1) + "\r\n")) << s.Transcript();
    EXPECT_EQ(s.Finish(), 0);
    EXPECT_EQ(e2e::ReadFile(dir.File("Dorvish.Nam")), "Bob\r\n");
  } else {
    // Both waits are needed: an answer shows that the line was treated as talk, and the new prompt
    // that the conversation goes on.
    ASSERT_TRUE(s.WaitFor("- ")) << s.Transcript();
    ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();
  }
}

// The two rules differ in strictness. "bye" must be the whole line apart from blanks around it, so
// "bye." and "bye now" are talk, while a first letter q is enough whatever follows, as in "Quiet
// please".
INSTANTIATE_TEST_SUITE_P(Lines, QuitRule,
                         ::testing::Values(QuitCase{"bye", "bye", true}, QuitCase{"Bye_in_blanks", " Bye ", true},
                                           QuitCase{"BYE", "BYE", true}, QuitCase{"q", "q", true},
                                           QuitCase{"Quiet_please", "Quiet please", true},
                                           QuitCase{"quit", "quit", true}, QuitCase{"bye_full_stop", "bye.", false},
                                           QuitCase{"bye_now", "bye now", false}),
                         testing_support::RowName());

TEST(ShutDownScreen, GoodbyeThenBannerAgain) {
  WorkDir dir;
  Session s;
  s.Start(dir.Path());
  ASSERT_TRUE(s.WaitFor(">>"));
  s.Type("yes\r");
  ASSERT_TRUE(s.WaitForPrompt());
  s.Type("bye\r");
  // Finish reads until the output closes, so the tail examined below is complete.
  EXPECT_EQ(s.Finish(), 0);
  const std::string& out = s.Output();
  // Searching from the end finds the echo of the typed line, whatever the conversation showed
  // before.
  size_t at = out.rfind(">bye");
  ASSERT_NE(at, std::string::npos);
  std::string tail = out.substr(at);
  std::vector<std::string> l = Lines(tail);
  // Ten elements mean nine line ends and an empty remainder.
  ASSERT_EQ(l.size(), 10u) << e2e::Visible(tail);
  EXPECT_EQ(l[0], ">bye");
  EXPECT_EQ(l[1], "");
  EXPECT_EQ(l[2], "");
  // Three empty lines precede the goodbye, one more than before an ordinary answer.
  EXPECT_EQ(l[3], "");
  EXPECT_EQ(l[4], "- Goodbye! See you later! ");
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], kBanner1);
  EXPECT_TRUE(l[7].rfind("            v1.00  ", 0) == 0);
  EXPECT_EQ(l[8], "");
  EXPECT_EQ(l[9], "");  // nothing after the last line end
}

TEST(FatalStart, MissingNameFileStopsAfterTheEngineBanner) {
  WorkDir dir;
  unlink(dir.File("Dorvish.Nam").c_str());
  Session s;
  s.RedirectErrorsTo(dir.File("stderr"));
  s.Start(dir.Path(), Session::Mode::kPipe);
  // Should the program wrongly get as far as a question, it meets the end of input instead of
  // waiting for keys.
  s.CloseInput();
  EXPECT_EQ(s.Finish(), 2);
  // The whole output must match, so this one line is all that may be shown before the failure.
  EXPECT_TRUE(std::regex_match(s.Output(), std::regex("KIVO ZU-Vure v1.01  [^\r\n]*\r\n"))) << s.Transcript();
  EXPECT_NE(e2e::ReadFile(dir.File("stderr")).find("dorvish: cannot read Dorvish.Nam: "), std::string::npos);
  // A failed start must not create the file, or the next start would find an empty name.
  EXPECT_FALSE(e2e::Exists(dir.File("Dorvish.Nam")));
}

TEST(FatalStart, MissingKeywordFileEndsWithStatusTwo) {
  WorkDir dir;
  unlink(dir.File("Dorvish.dat").c_str());
  Session s;
  s.RedirectErrorsTo(dir.File("stderr"));
  s.Start(dir.Path(), Session::Mode::kPipe);
  s.CloseInput();
  EXPECT_EQ(s.Finish(), 2);
  // Together with the next check this places the failure between the two halves of the waiting
  // message.
  EXPECT_NE(s.Output().find("Hold on one moment"), std::string::npos);
  EXPECT_EQ(s.Output().find("I'm back."), std::string::npos) << s.Transcript();
  // The started line is ended, so the report and the shell's prompt begin lines of their own.
  const std::string ending = "right back. \r\n";
  ASSERT_GE(s.Output().size(), ending.size());
  EXPECT_EQ(s.Output().substr(s.Output().size() - ending.size()), ending) << s.Transcript();
  // The pattern covers the whole file, so exactly one report line is allowed. Error 2 is ENOENT,
  // the same number as the exit status.
  EXPECT_TRUE(std::regex_match(e2e::ReadFile(dir.File("stderr")),
                               std::regex("dorvish: cannot read Dorvish\\.dat: [^\n]*\\(error 2\\)[^\n]*\n")))
      << e2e::ReadFile(dir.File("stderr"));
}

TEST(FatalStart, OnATerminalTheReportHasALineOfItsOwn) {
  WorkDir dir;
  unlink(dir.File("Dorvish.dat").c_str());
  Session s;
  s.Start(dir.Path());
  // Standard error is not redirected, so the report arrives on the same terminal and Finish
  // collects both. The pattern accepts one or two carriage returns because a terminal with its
  // usual output settings adds one before every line feed.
  EXPECT_EQ(s.Finish(), 2);
  // The terminal's settings are back before the report, so its line feed returns the carriage.
  EXPECT_TRUE(std::regex_search(s.Output(), std::regex("right back\\. \r\r?\ndorvish: cannot read Dorvish\\.dat: "
                                                       "[^\r\n]*\\(error 2\\)[^\r\n]*\r\n$")))
      << s.Transcript();
}

}  // namespace
