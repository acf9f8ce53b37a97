// dorvish-check as a user runs it: small data files, the exact report and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/session.h"
#include "words/one_of_each.h"

namespace {

using CheckerRun = e2e::CommandRun;
using word_fixture::CrLfLines;

// Runs the checker with the arguments in dir; standard output and error are kept apart.
CheckerRun RunChecker(const std::string& dir, const std::vector<std::string>& args,
                      const std::string& binary = DORVISH_CHECK_BINARY) {
  return e2e::RunCommand(dir, binary, args);
}

const std::string kGeneral = CrLfLines({"ZZZ", "!", "GO ON.", "I SEE.", "AND?", "REALLY.", "TELL ME MORE.", "."});
// One entry in every category, and the summary's counts for it.
const std::string kWords = word_fixture::OneOfEachThen({}, false);
const std::string kCounts = word_fixture::OneOfEachCounts();

// The checker's error for every category of a file with no section at all.
std::string NoSectionErrors() {
  std::string errors;
  // Sections sit at the even indexes with their entry right after, hence the step of 2. The errors
  // come out in the table's order, which therefore has to be the order the checker reports in.
  for (size_t i = 0; i < word_fixture::kOneOfEachLines.size(); i += 2) {
    const std::string& tag = word_fixture::kOneOfEachLines[i];
    // The message carries no line number, because a section that is absent has no line to point
    // at.
    errors += "ai_words.dat: error: " + tag + " has no entries: there is no " + tag + " section in the file\n";
  }
  return errors;
}

// The rows also fix the exit status: 0 for a clean pair, 1 when there are warnings only, 2 as soon
// as there is one error. Reports are compared byte for byte, so a change to a message's wording or
// to the order of messages has to be made here too.
TEST(CheckerE2eTest, ReportsEachFixtureExactly) {
  // 25 letters, A to Y; the checker keeps the first 20, so the quoted remainder must end at T.
  const std::string long_keyword = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  // 85 + 2 = 87 bytes with the star last. The cut at 79 falls inside the run of R, so the star
  // goes and the checker reports the lost quote as well as the length.
  const std::string long_reply = std::string(85, 'R') + " *";
  const struct {
    const char* what;
    std::string keywords;  // Dorvish.dat
    // Eight faulty lines come before kWords in the row with one of each fault, so the end mark is
    // expected at 8 + the line count of kWords + 1. Four entries under :NAME plus the one in
    // kWords give the 5 in its summary. The \x1a stays a literal of its own, since the a of
    // "after" would otherwise be read as another hex digit.
    std::string words;     // ai_words.dat
    int status;
    std::string report;   // every line but the summary
    // Left empty where the row does not compare the summary's text; the summary line must still be
    // there.
    std::string summary;  // the summary after "dorvish-check: Dorvish.dat "
  } cases[] = {
      {"clean files", CrLfLines({"I THINK", "!", "WHY *", "."}) + kGeneral, kWords, 0, "",
       "2 groups, 2 of 400 keywords, 398 free, 6 replies; ai_words.dat " + kCounts + "; 0 errors, 0 warnings"},
      {"a keyword file with one of each fault",
       CrLfLines({"I", "I THINK", "!", "WHY?", ".", long_keyword.c_str(), "!", long_reply.c_str(), ".", "LONELY", "!",
                  ".", "!", "UNREACHABLE", "."}) +
           "HELLO\n!\nHI\n.\n",
       kWords, 1,
       "Dorvish.dat:2: warning: keyword \"I THINK\" can never win: the earlier keyword \"I\" (line 1) matches first in "
       "every line that holds it\n"
       "Dorvish.dat:6: warning: keyword is 25 bytes; only the first 20 are kept: \"ABCDEFGHIJKLMNOPQRST\"\n"
       "Dorvish.dat:8: warning: reply is 87 bytes; only the first 79 are kept, so its final \"*\" is lost and it no "
       "longer quotes the user\n"
       "Dorvish.dat:11: warning: group has no replies; its keywords answer with reply 3 of the next group (line 14)\n"
       "Dorvish.dat:13: warning: group has no keywords; only its first reply is ever chosen, by the keywords of the "
       "reply-less group before it\n"
       "Dorvish.dat:16: warning: 4 line(s) end in a line feed without a carriage return; read as line ends\n"
       "Dorvish.dat:16: warning: the last group answers every line that holds no keyword but has only 1 reply; end the "
       "file with a general group of at least 5\n",
       "5 groups, 5 of 400 keywords, 395 free, 4 replies; ai_words.dat " + kCounts + "; 0 errors, 7 warnings"},
      {"an unterminated group at the end", kGeneral + CrLfLines({"MORE", "!", "X"}), kWords, 1,
       "Dorvish.dat:9: warning: the file ends inside the group that starts here, before its \".\" line; the group is "
       "closed at the end of the file\n"
       "Dorvish.dat:9: warning: the last group answers every line that holds no keyword but has only 1 reply; end the "
       "file with a general group of at least 5\n",
       ""},
      {"a word file with one of each fault", kGeneral,
       CrLfLines({"stray line", ":NOUNS", "lost", ":NAME", "a name that is far too long", "salt & pepper", "Really?",
                  "[big] cat"}) +
           kWords + "\x1a" + "after the mark\r\n",
       1,
       "ai_words.dat:1: warning: 1 line(s) before the first section are ignored\n"
       "ai_words.dat:2: warning: unknown section :NOUNS; the lines after it are ignored until a known section\n"
       "ai_words.dat:5: warning: entry longer than 21 bytes is cut to \"a name that is far to\"\n"
       "ai_words.dat:6: warning: \"&\" in \"salt & pepper\" is a placeholder, not \"and\": it becomes a role name (:NAME)\n"
       "ai_words.dat:7: warning: \"?\" at the end of \"Really?\" is a placeholder, not a sentence mark: it becomes a "
       "sentence opener (:TRANS)\n"
       "ai_words.dat:8: warning: \"[\" in \"[big] cat\" stands before no placeholder, so it stays in the text as it is\n"
       "ai_words.dat:" +
           std::to_string(8 + word_fixture::OneOfEachLineCount() + 1) +
           ": warning: byte 26 ends the file here; the 16 byte(s) after it are ignored\n",
       "1 group, 1 of 400 keywords, 399 free, 5 replies; ai_words.dat " +
           word_fixture::OneOfEachCounts({{":NAME", 5}}) + "; 0 errors, 7 warnings"},
      {"a word file the program would refuse", kGeneral,
       word_fixture::OneOfEachWithout({":NOUN", ":SNOUN"}, {":NOUN", "%"}), 2,
       "ai_words.dat: error: :SNOUN has no entries: there is no :SNOUN section in the file\n"
       "ai_words.dat:" +
           std::to_string(word_fixture::ReplacementLine(2)) +
           ": error: no entry under :NOUN can ever finish expanding its placeholders\n",
       "1 group, 1 of 400 keywords, 399 free, 5 replies; ai_words.dat " +
           word_fixture::OneOfEachCounts({{":SNOUN", 0}}) + "; 2 errors, 0 warnings"},
      {"a word file with LF line ends", kGeneral, ":PREP\nunder\n:NOUN\ncat\n", 2,
       "ai_words.dat: error: the program refuses this file because its lines end in LF alone (the first at line 1); "
       "only CR ends a line, so they must end in CR LF\n" +
           NoSectionErrors() +
           "ai_words.dat:1: warning: unknown section :PREP\nunder\n:NOUN\ncat\n; the lines after it are ignored until a "
           "known section\n",
       ""},
  };
  for (const auto& c : cases) {
    e2e::WorkDir dir;
    e2e::WriteFile(dir.File("Dorvish.dat"), c.keywords);
    e2e::WriteFile(dir.File("ai_words.dat"), c.words);
    const CheckerRun run = RunChecker(dir.Path(), {"Dorvish.dat", "ai_words.dat"});
    EXPECT_EQ(run.status, c.status) << c.what;
    // The search runs from the end because the summary is the last thing printed; everything
    // before it is the report.
    const size_t summary = run.out.rfind("dorvish-check: Dorvish.dat ");
    // Without a summary the position would be npos, and substr from there throws, so the test
    // stops here and the remaining rows do not run.
    ASSERT_NE(summary, std::string::npos) << c.what << "\n" << run.out;
    EXPECT_EQ(run.out.substr(0, summary), c.report) << c.what;
    if (!c.summary.empty()) {
      EXPECT_EQ(run.out.substr(summary), "dorvish-check: Dorvish.dat " + c.summary + "\n") << c.what;
    }
    EXPECT_EQ(run.err, "") << c.what;
  }
}

TEST(CheckerE2eTest, TheShippedFilesAreClean) {
  e2e::WorkDir dir;
  const std::string data = DORVISH_DATA_DIR;
  const CheckerRun run = RunChecker(dir.Path(), {data + "/Dorvish.dat", data + "/ai_words.dat"});
  EXPECT_EQ(run.status, 0) << run.out;
  // The first line feed being the last byte means exactly one line. Empty output would pass this
  // comparison too, as both sides wrap to npos, but the next check rejects it.
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "more than the summary:\n" << run.out;
  EXPECT_EQ(run.out.rfind("dorvish-check: " + data + "/Dorvish.dat ", 0), 0u) << run.out;
}

TEST(CheckerE2eTest, DefaultsAreTheFilesTheProgramReads) {
  // Dorvish.dat from the current directory, ai_words.dat from beside the executable (the build
  // copies the shipped one there).
  e2e::WorkDir dir;
  // A decoy: with nothing but an empty :NOUN section it would give errors, so status 0 below shows
  // that it was not picked up.
  e2e::WriteFile(dir.File("ai_words.dat"), ":NOUN\r\n");  // not the one the program reads
  const CheckerRun run = RunChecker(dir.Path(), {});
  EXPECT_EQ(run.status, 0) << run.out;
  const std::string binary = DORVISH_CHECK_BINARY;
  // Adding 1 keeps the slash in the folder part; with no slash at all, npos + 1 is 0 and the bare
  // file name remains.
  const std::string beside = binary.substr(0, binary.rfind('/') + 1) + "ai_words.dat";
  EXPECT_NE(run.out.find("dorvish-check: Dorvish.dat "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("; " + beside + " :PREP "), std::string::npos) << run.out;
}

// Neither missing file hides the other: both errors and a summary appear in one run, on standard
// output.
TEST(CheckerE2eTest, MissingFilesAreErrors) {
  e2e::WorkDir dir;
  const CheckerRun run = RunChecker(dir.Path(), {"nothing.dat", "none.dat"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.out,
      "nothing.dat: error: cannot read the file: No such file or directory; the program stops at start-up without "
      "it\n"
      "none.dat: error: cannot read the file: No such file or directory; the program stops at start-up with \"word "
      "file missing!\"\n"
      "dorvish-check: nothing.dat not read; none.dat not read; 2 errors, 0 warnings\n");
}

TEST(CheckerE2eTest, HelpVersionAndUsageErrors) {
  e2e::WorkDir dir;
  const struct {
    std::vector<std::string> args;
    int status;
    const char* out;  // how standard output starts
    const char* err;
  } cases[] = {
      {{"--help"}, 0, "Usage: dorvish-check [OPTION]... [KEYWORD-FILE [WORD-FILE]]\n", ""},
      {{"--version"}, 0, "dorvish-check (Dorvish) ", ""},
      {{"-q"}, 2, "", "dorvish-check: unrecognized option '-q'\nTry 'dorvish-check --help' for more information.\n"},
      {{"a", "b", "c"}, 2, "", "dorvish-check: extra operand 'c'\nTry 'dorvish-check --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    const CheckerRun run = RunChecker(dir.Path(), c.args);
    EXPECT_EQ(run.status, c.status) << c.out << c.err;
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix; an empty one matches whatever was printed.
    EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
