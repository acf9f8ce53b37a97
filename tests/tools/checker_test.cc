/*
 * Feeds keyword files and word files, built in memory as strings, to the checker and compares the
 * notes it returns. Most tests reduce the notes to "kind@line" and compare the whole list, so a
 * surplus note fails as surely as a lost one; others pin the message text, the severity or the
 * formatted report. Where a test reads the responder or word tables after a check, it relies on
 * the check having loaded them from the same contents. The later tests run the whole program on
 * the fake platform, where scripted files, output and executable path decide the exit status and
 * the report.
 */
#include "tools/checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "responder/keyword.h"
#include "responder/knowledge.h"
#include "test_support.h"
#include "words/generators.h"
#include "words/word_file.h"
#include "words/word_fixture.h"

namespace {

using Strings = std::vector<std::string>;
using word_fixture::CrLfLines;
using word_fixture::OneOfEachWith;

// The notes as "kind@line", in the order given.
Strings Kinds(const text::Diagnostics& notes) {
  Strings kinds;
  for (const text::Diagnostic& d : notes) kinds.push_back(d.kind + "@" + std::to_string(d.line));
  return kinds;
}

// A general group of five replies to end a keyword file with.
const std::string kGeneral = CrLfLines({"ZZZ", "!", "GO ON.", "I SEE.", "AND?", "REALLY.", "TELL ME MORE.", "."});

class CheckerTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    // The base call comes first because it resets the fake platform and the random seed; the word
    // unit is then initialised on that fresh state, so no test depends on words an earlier one
    // loaded.
    FakePlatformTest::SetUp();
    words::InitWordUnit();
  }
};

TEST_F(CheckerTest, KeywordFileAnalyses) {
  const struct {
    const char* what;
    std::string file;
    Strings notes;
  } cases[] = {
      {"a clean file", CrLfLines({"I THINK", "!", "WHY?", ".", "I", "!", "YOU.", "."}) + kGeneral, {}},
      {"a word before the phrase that holds it",
       CrLfLines({"I", "!", "A", ".", "I THINK", "!", "B", "."}) + kGeneral,
       {"shadowed-keyword@5"}},
      {"the same keyword in a later group",
       CrLfLines({"HELLO", "!", "A", ".", "BYE", "HELLO", "!", "B", "."}) + kGeneral,
       {"shadowed-keyword@6"}},
      {"inside a longer word is no match",
       CrLfLines({"HATE", "YOU", "!", "A", ".", "WHATEVER", "YOUTH", "BAYOU", "!", "B", "."}) + kGeneral,
       {}},
      {"an apostrophe, a hyphen or a digit is a boundary",
       CrLfLines({"YOU", "MY", "!", "A", ".", "YOU'RE", "MY-SELF", "YOU2", "!", "B", "."}) + kGeneral,
       {"shadowed-keyword@6", "shadowed-keyword@7", "shadowed-keyword@8"}},
      {"an empty keyword shadows what holds two non-letters in a row",
       CrLfLines({"", "!", "A", ".", "HELLO", "WELL, YES", "!", "B", "."}) + kGeneral,
       {"empty-keyword@1", "shadowed-keyword@6"}},
      {"a last group of four replies",
       CrLfLines({"A", "!", "X", ".", "B", "C", "!", "1", "2", "3", "4", "."}),
       {"last-group-not-general@5"}},
      {"a last group with no replies",
       CrLfLines({"A", "!", "X", ".", "B", "!", "."}),
       {"last-group-not-general@5", "group-no-replies@6"}},
      {"a general reply that quotes the user",
       kGeneral + CrLfLines({"ZZZ", "!", "1", "2 *", "3", "4", "5", "."}),
       {"shadowed-keyword@9", "general-reply-quotes@12"}},
      {"the last group with keywords answers, not a later one without",
       kGeneral + CrLfLines({"!", "LOST", "."}),
       {"group-no-keywords@9"}},
      {"no keywords at all", CrLfLines({"!", "LOST", "."}), {"no-keywords@0", "group-no-keywords@1"}},
      // A broken group structure. Two groups, then the "." that ends the first made ",": the
      // second group's "!" becomes a reply as well.
      {"two groups as written",
       CrLfLines({"KILL MYSELF", "!", "PLEASE CALL SOMEONE NOW.", ".", "ARE YOU REAL", "!", "REAL ENOUGH.", "."}) +
           kGeneral,
       {}},
      {"the first group's \".\" made \",\"",
       CrLfLines({"KILL MYSELF", "!", "PLEASE CALL SOMEONE NOW.", ",", "ARE YOU REAL", "!", "REAL ENOUGH.", "."}) +
           kGeneral,
       {"reply-without-words@4", "reply-without-words@6"}},
      {"the first group's \"!\" lost",
       CrLfLines({"KILL MYSELF", "PLEASE CALL SOMEONE NOW.", ".", "ARE YOU REAL", "!", "REAL ENOUGH.", "."}) + kGeneral,
       {"keyword-cut@2"}},
      {"replies of marks alone, or quoting the user",
       CrLfLines({"A", "!", "...", "?!", "*", "- *", "911", "."}) + kGeneral,
       {"reply-without-words@3", "reply-without-words@4"}},
      {"keywords that read as sentences",
       CrLfLines({"NO. WHY", "STOP!  NOW", "HUH? 2", "A", "!", "X", "."}) + kGeneral,
       {"keyword-sentence@1", "keyword-sentence@2", "keyword-sentence@3"}},
      {"keywords with marks that end no sentence",
       CrLfLines({"DR. WHO", "J. SMITH", "MRS. BROWN", "WHAT?", "OH!", "WELL...", "YES.NO", "!", "X", "."}) + kGeneral,
       {}},
      {"an empty file", "", {"no-keywords@0"}},
  };
  for (const auto& c : cases) {
    const text::Diagnostics notes = checker::CheckKnowledge(c.file);
    // The comparison includes the order of the notes: a last group without replies must give
    // last-group-not-general@5 before group-no-replies@6.
    EXPECT_EQ(Kinds(notes), c.notes) << c.what;
    for (const text::Diagnostic& d : notes) EXPECT_EQ(d.file, "Dorvish.dat") << c.what;
  }
}

// The cut message shows the keyword exactly as stored. "PLEASE CALL SOMEONE NOW." is 24 bytes and
// the first 20 end just after the space, so the quoted text keeps that trailing space.
TEST_F(CheckerTest, KeywordMessagesNameTheEarlierKeywordAndWhatIsQuoted) {
  const struct {
    std::string file;
    const char* kind;
    const char* message;
  } cases[] = {
      {CrLfLines({"I", "!", "A", ".", "I THINK", "!", "B", "."}) + kGeneral, "shadowed-keyword",
       "keyword \"I THINK\" can never win: the earlier keyword \"I\" (line 1) matches first in every line that holds it"},
      {CrLfLines({"HI", "!", "A", ".", "HI", "!", "B", "."}) + kGeneral, "shadowed-keyword",
       "keyword \"HI\" repeats the keyword of line 1 and can never win"},
      {CrLfLines({"", "!", "A", ".", "SO, WHAT", "!", "B", "."}) + kGeneral, "shadowed-keyword",
       "keyword \"SO, WHAT\" can never win: the earlier empty keyword (line 1) matches first in every line that holds it"},
      {CrLfLines({"A", "!", "X", ".", "B", "!", "ONE", "."}), "last-group-not-general",
       "the last group answers every line that holds no keyword but has only 1 reply; end the file with a general group of "
       "at least 5"},
      {CrLfLines({"!", "LOST", ".", "!", "X", "Y", "."}) + kGeneral, "group-no-keywords",
       "group has no keywords; its 1 reply can never be chosen"},
      {CrLfLines({"A", "!", ".", "!", "X", "Y", "."}) + kGeneral, "group-no-keywords",
       "group has no keywords; only its first reply is ever chosen, by the keywords of the reply-less group before it"},
      {CrLfLines({"A", "!", ",", "."}) + kGeneral, "reply-without-words",
       "reply \",\" holds no letter or digit; a mistyped or misplaced \".\" or \"!\" line reads as a reply like this, and "
       "the groups around it run into one"},
      {CrLfLines({"NO. WHY", "!", "X", "."}) + kGeneral, "keyword-sentence",
       "keyword \"NO. WHY\" reads like a sentence, perhaps a reply whose group lost its \"!\" line"},
      {CrLfLines({"PLEASE CALL SOMEONE NOW.", "!", "X", "."}) + kGeneral, "keyword-cut",
       "keyword is 24 bytes; only the first 20 are kept: \"PLEASE CALL SOMEONE \"; so many words read like a sentence, "
       "perhaps a reply whose group lost its \"!\" line"},
      {CrLfLines({"ZZZ", "!", "1", "2", "3", "4", "SO *", "."}), "general-reply-quotes",
       "this reply of the last group quotes the user; for a line that holds no keyword it quotes the line without its "
       "first 3 bytes"},
  };
  for (const auto& c : cases) {
    bool found = false;
    for (const text::Diagnostic& d : checker::CheckKnowledge(c.file)) {
      // A file may earn notes of other kinds too, and these are passed over; of the wanted kind
      // just the first is compared.
      if (d.kind != c.kind || found) continue;
      found = true;
      EXPECT_EQ(d.message, c.message);
      EXPECT_EQ(d.severity, text::Severity::kWarning);
    }
    // Without this a case whose note never appears would pass, because the comparisons above would
    // not run at all.
    EXPECT_TRUE(found) << c.message;
  }
}

// A single changed byte must be noticed in the real file. The comma turns the end of the first
// group into a reply, so the group runs on and the next "!" is read as a reply as well; both then
// hold no letter or digit.
TEST_F(CheckerTest, TheShippedKeywordFileWithItsFirstGroupEndMadeACommaIsNotClean) {
  std::string shipped = testing_support::ShippedFile("Dorvish.dat");
  ASSERT_FALSE(shipped.empty());
  // The unchanged file has to give no notes, otherwise the two expected below could not be put
  // down to the comma.
  EXPECT_EQ(Kinds(checker::CheckKnowledge(shipped)), Strings{});
  // The first "." line, and the "!" of the group after it.
  const size_t dot = shipped.find("\r\n.\r\n") + 2;
  // The search starts at the dot, so it finds the first "!" line after it and not the one that
  // opened the first group's replies. Adding 2 steps over the CR LF that the pattern begins with.
  const size_t bang = shipped.find("\r\n!\r\n", dot) + 2;
  const auto lineOf = [&](size_t at) {
    return 1 + static_cast<int>(std::count(shipped.begin(), shipped.begin() + at, '\n'));
  };
  const std::string dotLine = "reply-without-words@" + std::to_string(lineOf(dot));
  const std::string bangLine = "reply-without-words@" + std::to_string(lineOf(bang));
  // One byte replaces another, so the positions and line numbers worked out above still hold.
  shipped[dot] = ',';
  EXPECT_EQ(Kinds(checker::CheckKnowledge(shipped)), (Strings{dotLine, bangLine}));
}

// The keyword that answers a line: the first in file order found in it, as KeywordReply searches.
int Winner(const text::Text255& line) {
  // Keywords are numbered from 1, which leaves 0 free to mean that none was found.
  for (int i = 1; i <= responder::KeywordCount; ++i)
    if (responder::KeywordPos(responder::Keywords[i], line) != 0) return i;
  return 0;
}

// Checks the analysis against the search itself instead of against a list of expected notes, so it
// covers combinations that nobody wrote down. The fixed seed makes a failure repeatable.
TEST_F(CheckerTest, ShadowedKeywordsAreExactlyThoseThatNeverWin) {
  // Random keyword files over a few letters and boundaries. A keyword called shadowed loses
  // every line that holds it; one not called shadowed wins the line that is just itself.
  std::mt19937 gen(7);
  // Two letters and three boundary characters make it likely that one keyword holds another, both
  // as a whole word and as part of a longer run such as "A" in "AB".
  const std::string alphabet = "AB '-";
  auto random_text = [&](int most) {
    std::string s;
    // The length runs from 0 to most - 1, so random_text(5) gives at most 4 characters and may
    // give an empty keyword, which is wanted here.
    for (int n = static_cast<int>(gen() % most); n > 0; --n) s += alphabet[gen() % alphabet.size()];
    return s;
  };
  for (int round = 0; round < 200; ++round) {
    std::string file;
    for (int k = 0; k < 6; ++k) file += random_text(5) + "\r\n";
    // All six keywords share one group with one reply, so the file also earns a note on its last
    // group; the loop over the notes skips every kind but shadowed-keyword.
    file += "!\r\nX\r\n.\r\n";
    const text::Diagnostics notes = checker::CheckKnowledge(file);
    // The check has just loaded this round's file, so KeywordCount and the keyword tables describe
    // it. The extra element lets the vector be indexed from 1 like the tables.
    std::vector<bool> shadowed(responder::KeywordCount + 1, false);
    for (const text::Diagnostic& d : notes) {
      if (d.kind != "shadowed-keyword") continue;
      // A note carries a line and not a keyword number, so it is traced back through KeywordLine.
      // Each keyword has a line of its own, so at most one matches.
      for (int i = 1; i <= responder::KeywordCount; ++i)
        if (responder::KeywordLine(i) == d.line) shadowed[i] = true;
    }
    for (int i = 1; i <= responder::KeywordCount; ++i) {
      const text::Text255 keyword = responder::Keywords[i];
      if (shadowed[i]) {
        for (int t = 0; t < 20; ++t) {
          const text::Text255 line(random_text(4) + std::string(keyword.View()) + random_text(4));
          // The random text around the keyword may join letters to it, as in "AAB" for the keyword
          // "AB", and then the line does not hold it as a word. Such lines say nothing about
          // shadowing and are skipped.
          if (responder::KeywordPos(keyword, line) != 0) {
            // The line holds keyword i, so Winner returns a number from 1 to i and cannot return 0
            // here. Anything below i means an earlier keyword took the line; i itself would mean
            // the shadowed keyword won after all.
            EXPECT_LT(Winner(line), i) << "\"" << line.View() << "\" in " << testing_support::Visible(file);
          }
        }
      } else if (!keyword.Empty()) {
        EXPECT_EQ(Winner(keyword), i) << "\"" << keyword.View() << "\" in " << testing_support::Visible(file);
      }
    }
  }
}

// Each entry is the second noun, two lines below the :NOUN tag. The plain "cat" before it matters
// for entries such as "[[%": a noun section holding nothing but "%" is an error of its own, which
// would mix with the notes under test.
TEST_F(CheckerTest, WordFileAnalyses) {
  // The one-of-each file with a second noun: the notes are on its line.
  const int line = word_fixture::ReplacementLine(1) + 2;
  const std::string asText = "placeholder-as-text@" + std::to_string(line);
  const std::string strayMark = "stray-article-mark@" + std::to_string(line);
  const struct {
    const char* entry;
    Strings notes;
  } cases[] = {
      {"salt & pepper", {asText}},
      {"rock & roll", {asText}},
      {"R&B", {asText}},
      {"the & from next door", {}},
      {"fans of the &", {}},
      {"&'s house", {}},
      {"&-approved", {}},
      {"with & and %", {}},
      {"Really?", {asText}},
      {"Huh?!", {asText}},
      {"Gosh!", {asText}},
      {"?", {}},
      {"[?", {}},
      {"and then ?", {}},
      {"shouting \"!\"", {}},
      {"who? where", {}},
      {"[big] cat", {strayMark}},
      {"a cat[", {strayMark}},
      {"[[%", {strayMark}},
      {"[% and [^ %", {}},
      {"[a] cat & dog", {asText, strayMark}},
  };
  for (const auto& c : cases) {
    const text::Diagnostics notes = checker::CheckWords(OneOfEachWith({":NOUN", "cat", c.entry}));
    // These two make sure the entry was stored unchanged as noun 2 on the expected line. If it had
    // been cut, skipped or moved, an empty list of notes would prove nothing about it.
    ASSERT_EQ(words::WordEntry(words::WordCategory::Noun, 2), c.entry);
    ASSERT_EQ(words::WordLine(words::WordCategory::Noun, 2), line);
    EXPECT_EQ(Kinds(notes), c.notes) << c.entry;
    for (const text::Diagnostic& d : notes) EXPECT_EQ(d.file, "ai_words.dat");
  }
}

TEST_F(CheckerTest, WordMessagesSayWhatThePlaceholderBecomes) {
  const struct {
    const char* entry;
    const char* message;
  } cases[] = {
      {"Really?",
       "\"?\" at the end of \"Really?\" is a placeholder, not a sentence mark: it becomes a sentence opener (:TRANS)"},
      {"Gosh!",
       "\"!\" at the end of \"Gosh!\" is a placeholder, not a sentence mark: it becomes an exclamation (:EXCLAM)"},
      {"salt & pepper", "\"&\" in \"salt & pepper\" is a placeholder, not \"and\": it becomes a role name (:NAME)"},
      {"[big] cat", "\"[\" in \"[big] cat\" stands before no placeholder, so it stays in the text as it is"},
  };
  for (const auto& c : cases) {
    const text::Diagnostics notes = checker::CheckWords(OneOfEachWith({":NOUN", "cat", c.entry}));
    // Stops the test before notes[0] is read from an empty list, and also requires that the entry
    // earns no second note.
    ASSERT_EQ(notes.size(), 1u) << c.entry;
    EXPECT_EQ(notes[0].message, c.message);
  }
}

TEST_F(CheckerTest, EntriesAreCheckedAsStoredAndWhereTheyStand) {
  // Cut to 21 bytes the "?" is gone; a dropped entry is never drawn; lines are counted with
  // the comments, blanks and lines the loader skips.
  std::string file = CrLfLines({"; a comment", "", ":NOUN", "a much too long entry, ok?", "  Really?  "});
  for (int i = 0; i < 398; ++i) file += "cat\r\n";
  file += "Lost?\r\n" + OneOfEachWith({":PLACE", "zoo"});
  EXPECT_EQ(Kinds(checker::CheckWords(file)), (Strings{"entry-cut@4", "placeholder-as-text@5", "over-capacity@404"}));
}

// Keeps the checker's table of placeholders in step with the expansion the program really does: a
// mark known to just one of them fails here.
TEST_F(CheckerTest, ThePlaceholdersAreTheOnesThePickReplaces) {
  // Covers the printable ASCII characters from "!" to "~". Each stands between x and y because at
  // the start of a line ";" would make a comment and ":" a tag.
  for (int c = 33; c < 127; ++c) {
    const std::string entry = std::string("x") + static_cast<char>(c) + "y";
    words::LoadWordsFrom(OneOfEachWith({":NOUN", entry.c_str()}), nullptr);
    // The entry is the only noun, so a pick that differs from it shows that the character was
    // replaced.
    const bool replaced = words::PickWord(words::WordCategory::Noun) != text::Text255(entry);
    EXPECT_EQ(words::PlaceholderMeaning(static_cast<char>(c)) != nullptr, replaced) << entry;
  }
  // The loop starts at 33 and does not reach the zero byte, so it is checked separately.
  EXPECT_EQ(words::PlaceholderMeaning('\0'), nullptr);
}

// An empty category is reported as an error and has to stay one on its way through the checker,
// whose own findings on entries are warnings.
TEST_F(CheckerTest, LoaderNotesKeepTheirSeverity) {
  const text::Diagnostics notes = checker::CheckWords(OneOfEachWith({":SNOUN"}));
  ASSERT_EQ(Kinds(notes), Strings{"empty-category@" + std::to_string(word_fixture::ReplacementLine(1))});
  EXPECT_EQ(notes[0].severity, text::Severity::kError);
}

// An empty section is reported at its tag, and at the first tag if there are two. With no tag
// there is no line to name, so the report has no number and says that the section is absent.
TEST_F(CheckerTest, CategoryErrorsPointAtTheCategorysTag) {
  const std::string at = "ai_words.dat:" + std::to_string(word_fixture::ReplacementLine(1)) + ": error: ";
  std::string noSnounTag = OneOfEachWith({":SNOUN"});
  // Takes out the tag and its CR LF, 6 + 2 bytes, so that no blank line stays behind.
  noSnounTag.erase(noSnounTag.find(":SNOUN\r\n"), 8);
  const struct {
    const char* what;
    std::string file;
    std::string report;
  } cases[] = {
      {"an empty section", OneOfEachWith({":SNOUN"}), at + ":SNOUN has no entries"},
      {"the first of two empty sections", OneOfEachWith({":SNOUN", ":SNOUN"}), at + ":SNOUN has no entries"},
      {"no section at all", noSnounTag,
       "ai_words.dat: error: :SNOUN has no entries: there is no :SNOUN section in the file"},
      {"entries that never finish", OneOfEachWith({":NOUN", "%"}),
       at + "no entry under :NOUN can ever finish expanding its placeholders"},
  };
  for (const auto& c : cases) {
    const text::Diagnostics notes = checker::CheckWords(c.file);
    ASSERT_EQ(notes.size(), 1u) << c.what;
    EXPECT_EQ(checker::FormatDiagnostic(notes[0]), c.report) << c.what;
  }
}

TEST_F(CheckerTest, ARefusalForLineEndsGivesTheCauseFirstAndOnce) {
  // Only CR ends a line of the word file: with LF line ends the sections run into one line and
  // none is found. The cause comes first, on the file as a whole; the sections follow.
  std::string lf = word_fixture::OneOfEach();
  lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
  // CR LF up to :NAME, LF alone from there on: the first lone LF is on the :NAME line.
  std::string mixed = word_fixture::OneOfEach();
  const size_t name = mixed.find(":NAME");
  // Removes the CRs from :NAME to the end and leaves those before it, so the earlier sections
  // still load. Everything from :NAME on becomes one long line, which matches no tag and is
  // reported as unknown on that line.
  mixed.erase(std::remove(mixed.begin() + static_cast<std::ptrdiff_t>(name), mixed.end(), '\r'), mixed.end());
  const int nameLine = word_fixture::EntryLine(":NAME") - 1;
  std::string emptyAll, emptyFromName;
  // Builds the expected run of empty-category notes, one for each category in enum order. The
  // mixed file loses Name and those after it, which fits as long as the sections stand in the same
  // order as the enum.
  for (int c = 1; c <= words::kWordCategoryCount; ++c) {
    emptyAll += " empty-category@0";
    if (c >= static_cast<int>(words::WordCategory::Name)) emptyFromName += " empty-category@0";
  }
  const std::string replaced = std::to_string(word_fixture::ReplacementLine(1));
  const struct {
    const char* what;
    std::string file;
    std::string kinds;  // the notes as "kind@line", space-separated
    int firstLf;        // the line the cause names, 0 for no cause
  } cases[] = {
      {"LF line ends throughout", lf, "lone-lf@0" + emptyAll + " unknown-tag@1", 1},
      {"LF line ends from :NAME on", mixed, "lone-lf@0" + emptyFromName + " unknown-tag@" + std::to_string(nameLine),
       nameLine},
      // A stray LF in a file the program takes is only worth a warning where it stands.
      {"one LF inside an entry", OneOfEachWith({":NOUN", "cat\ndog"}),
       "lone-lf@" + std::to_string(word_fixture::ReplacementLine(1) + 1), 0},
      {"a refusal with CR LF line ends", OneOfEachWith({":SNOUN"}), "empty-category@" + replaced, 0},
  };
  for (const auto& c : cases) {
    const text::Diagnostics notes = checker::CheckWords(c.file);
    std::string kinds;
    for (const std::string& k : Kinds(notes)) kinds += (kinds.empty() ? "" : " ") + k;
    EXPECT_EQ(kinds, c.kinds) << c.what;
    int mentions = 0;
    // The comparison yields 0 or 1, so this counts the messages that speak of LF. The cause must
    // be told once, however many empty-category notes follow it.
    for (const text::Diagnostic& d : notes) mentions += d.message.find("LF") != std::string::npos;
    EXPECT_EQ(mentions, c.kinds.find("lone-lf") == std::string::npos ? 0 : 1) << c.what;
    if (c.firstLf != 0) {
      ASSERT_FALSE(notes.empty()) << c.what;
      EXPECT_EQ(notes[0].severity, text::Severity::kError) << c.what;
      EXPECT_EQ(checker::FormatDiagnostic(notes[0]),
                "ai_words.dat: error: the program refuses this file because its lines end in LF alone (the first at "
                "line " +
                    std::to_string(c.firstLf) + "); only CR ends a line, so they must end in CR LF")
          << c.what;
    }
  }
}

// The form is file, line, severity, message; the kind "k" is left out, and a line of 0 drops the
// number together with its colon.
TEST_F(CheckerTest, FormatIsTheGnuOne) {
  EXPECT_EQ(checker::FormatDiagnostic({"a/Dorvish.dat", 12, text::Severity::kWarning, "k", "odd"}),
            "a/Dorvish.dat:12: warning: odd");
  EXPECT_EQ(checker::FormatDiagnostic({"w.dat", 0, text::Severity::kError, "k", "bad"}), "w.dat: error: bad");
}

// The file beside the checker wins even if the installed one exists too. Next comes lib/dorvish
// next to the checker's bin directory; if neither exists, the name beside the checker is given, so
// that an error names a sensible place.
TEST_F(CheckerTest, TheDefaultWordFileIsTheProgramsOne) {
  const struct {
    const char* what;
    const char* executable;
    Strings files;
    const char* expected;
  } cases[] = {
      {"beside the checker",
       "/opt/d/bin/dorvish-check",
       {"/opt/d/bin/ai_words.dat", "/opt/d/lib/dorvish/ai_words.dat"},
       "/opt/d/bin/ai_words.dat"},
      {"in the installed program's directory",
       "/usr/bin/dorvish-check",
       {"/usr/lib/dorvish/ai_words.dat"},
       "/usr/lib/dorvish/ai_words.dat"},
      {"neither: named beside the checker", "/usr/bin/dorvish-check", {}, "/usr/bin/ai_words.dat"},
      {"no path known: the current directory", "", {"/usr/lib/dorvish/ai_words.dat"}, "ai_words.dat"},
      {"a checker in the root directory", "/dorvish-check", {}, "/ai_words.dat"},
  };
  for (const auto& c : cases) {
    // SetUp resets just once per test, so without this the files of one case would still be there
    // for the next. Their contents stay empty because it is enough that they exist.
    fake::Reset();
    fake::SetExecutablePath(c.executable);
    for (const std::string& f : c.files) fake::Files()[f] = "";
    EXPECT_EQ(checker::DefaultWordFilePath(), c.expected) << c.what;
  }
}

// The status is 0 for no notes, 1 for warnings alone and 2 once there is an error. An operand not
// given falls back to Dorvish.dat in the current directory or to the default word file, which the
// executable path places in /opt/d.
TEST_F(CheckerTest, RunReportsAndGivesTheStatus) {
  fake::SetExecutablePath("/opt/d/dorvish-check");
  fake::Files()["/opt/d/ai_words.dat"] = word_fixture::OneOfEach();
  fake::Files()["Dorvish.dat"] = kGeneral;
  fake::Files()["short.dat"] = CrLfLines({"A", "!", "X", "."});
  fake::Files()["words.dat"] = OneOfEachWith({":NOUN", "salt & pepper"});
  fake::Files()["empty.dat"] = "";
  const std::string counts = word_fixture::OneOfEachCounts();  // ":PREP 1, :PLACE 1, ..."
  const struct {
    Strings args;
    int status;
    std::string output;
  } cases[] = {
      {{},
       0,
       "dorvish-check: Dorvish.dat 1 group, 1 of 400 keywords, 399 free, 5 replies; /opt/d/ai_words.dat " + counts +
           "; 0 errors, 0 warnings\n"},
      {{"short.dat", "words.dat"},
       1,
       "short.dat:1: warning: the last group answers every line that holds no keyword but has only 1 reply; end the "
       "file with a general group of at least 5\n"
       "words.dat:" +
           std::to_string(word_fixture::ReplacementLine(1) + 1) +
           ": warning: \"&\" in \"salt & pepper\" is a placeholder, not \"and\": it becomes a role name (:NAME)\n"
           "dorvish-check: short.dat 1 group, 1 of 400 keywords, 399 free, 1 reply; words.dat " +
           counts + "; 0 errors, 2 warnings\n"},
      {{"--", "missing.dat"},
       2,
       "missing.dat: error: cannot read the file: No such file or directory; the program stops at start-up without it\n"
       "dorvish-check: missing.dat not read; /opt/d/ai_words.dat " +
           counts + "; 1 error, 0 warnings\n"},
      {{"Dorvish.dat", "empty.dat"}, 2, ""},  // every category empty, checked below
  };
  for (const auto& c : cases) {
    // Clearing before each run, not after it, keeps the last case's output for the check below the
    // loop.
    fake::ClearOutput();
    EXPECT_EQ(checker::RunChecker(c.args), c.status) << testing::PrintToString(c.args);
    if (!c.output.empty()) {
      EXPECT_EQ(fake::Output(), c.output) << testing::PrintToString(c.args);
    }
  }
  EXPECT_NE(fake::Output().find("empty.dat: error: :PREP has no entries: there is no :PREP section in the file\n"),
            std::string::npos)
      << fake::Output();
  // Problems in the data files, even one that cannot be read, are reported on standard output; the
  // error output stays empty.
  EXPECT_EQ(fake::ErrorOutput(), "");
}

TEST_F(CheckerTest, TheSummaryTellsTheKeywordRoomLeft) {
  // A group added to a full file loses its last keywords, and the general group its keyword:
  // the summary says how many can still be added.
  fake::Files()["ai_words.dat"] = word_fixture::OneOfEach();
  const struct {
    int keywords;  // in the file, the general group's one included
    int status;
    const char* counted;
  } cases[] = {
      {1, 0, " 1 group, 1 of 400 keywords, 399 free, 5 replies;"},
      {360, 0, " 2 groups, 360 of 400 keywords, 40 free, 6 replies;"},
      {400, 0, " 2 groups, 400 of 400 keywords, 0 free, 6 replies;"},
      {401, 1, " 2 groups, 400 of 400 keywords, 0 free, 6 replies;"},  // the last one dropped, with a warning
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines;
    for (int k = 1; k < c.keywords; ++k) {  // KAAA, KAAB, ...: letters only, so none holds another
      // Writes k in base 26 with the letters A to Z: k = 27 gives 0, 1, 1 and so KABB. All the
      // keywords have four letters and differ, so none can shadow another and add a warning.
      lines.push_back(std::string("K") + char('A' + k / 676) + char('A' + k / 26 % 26) + char('A' + k % 26));
    }
    // With one keyword the file is kGeneral alone, 1 group and 5 replies. Otherwise the extra
    // group adds one of each, giving 2 and 6. The loop stops one short of c.keywords because
    // kGeneral brings the last keyword, ZZZ, which is the one dropped at 401.
    if (!lines.empty()) lines.insert(lines.end(), {"!", "WHY?", "."});
    fake::Files()["Dorvish.dat"] = CrLfLines(lines) + kGeneral;
    fake::ClearOutput();
    EXPECT_EQ(checker::RunChecker({"Dorvish.dat", "ai_words.dat"}), c.status) << c.keywords;
    EXPECT_NE(fake::Output().find(std::string("dorvish-check: Dorvish.dat") + c.counted), std::string::npos)
        << c.keywords << ": " << fake::Output();
  }
}

// No files exist on the reset platform, so a status of 0 shows that --help and --version are
// answered without reading any. --version also wins over three operands, which would otherwise be
// one too many.
TEST_F(CheckerTest, CommandLineErrorsAndInformation) {
  const struct {
    Strings args;
    int status;
    const char* output;  // the start of it
    const char* errors;
  } cases[] = {
      {{"--help"}, 0, "Usage: dorvish-check [OPTION]... [KEYWORD-FILE [WORD-FILE]]\n", ""},
      {{"a", "--version", "b", "c"}, 0, "dorvish-check (Dorvish) ", ""},
      {{"--verbose"},
       2,
       "",
       "dorvish-check: unrecognized option '--verbose'\nTry 'dorvish-check --help' for more information.\n"},
      {{"a", "b", "c"}, 2, "", "dorvish-check: extra operand 'c'\nTry 'dorvish-check --help' for more information.\n"},
  };
  for (const auto& c : cases) {
    fake::Reset();
    EXPECT_EQ(checker::RunChecker(c.args), c.status) << c.output << c.errors;
    EXPECT_EQ(fake::Output().substr(0, std::string(c.output).size()), c.output);
    // An empty expected start matches any output, so the cases that must print nothing need this
    // check of their own.
    if (c.output[0] == '\0') {
      EXPECT_EQ(fake::Output(), "");
    }
    EXPECT_EQ(fake::ErrorOutput(), c.errors);
  }
}

// Both files are ones that give status 0 in the tests above, and the empty executable path makes
// the default word file the one in the current directory. The 2 can therefore come only from the
// output that could not be written.
TEST_F(CheckerTest, AFailedWriteIsNoCleanRun) {
  fake::Files()["Dorvish.dat"] = kGeneral;
  fake::Files()["ai_words.dat"] = word_fixture::OneOfEach();
  fake::SetExecutablePath("");
  fake::FailOutputAfter(10, 28);
  EXPECT_EQ(checker::RunChecker({}), 2);
}

TEST_F(CheckerTest, LoadersTellWhereEachEntryCameFrom) {
  // A group without keywords counts as a group; the blank lines after the last group do not.
  responder::LoadKnowledgeFrom(CrLfLines({"A", "B", "!", "X", ".", "!", "LOST", ".", "C", "!", "Y", "Z", ".", "", ""}),
                               nullptr);
  EXPECT_EQ(responder::GroupCount(), 3);
  const int keywordLines[] = {0, 1, 2, 9, 0};
  const int keywordGroups[] = {0, 1, 1, 3, 0};
  for (int i = 0; i <= 4; ++i) {
    EXPECT_EQ(responder::KeywordLine(i), keywordLines[i]) << i;
    EXPECT_EQ(responder::KeywordGroup(i), keywordGroups[i]) << i;
  }
  const int replyLines[] = {0, 4, 7, 11, 12, 0};
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(responder::ReplyLine(i), replyLines[i]) << i;

  words::LoadWordsFrom(CrLfLines({":NOUN", "cat", "; dog", ":PLACE", "zoo", ":NOUN", "", "owl"}), nullptr);
  EXPECT_EQ(words::WordLine(words::WordCategory::Noun, 1), 2);
  EXPECT_EQ(words::WordLine(words::WordCategory::Noun, 2), 8);
  EXPECT_EQ(words::WordLine(words::WordCategory::Noun, 3), 0);
  EXPECT_EQ(words::WordLine(words::WordCategory::Place, 1), 5);
}

}  // namespace
