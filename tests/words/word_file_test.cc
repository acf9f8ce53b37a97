/*
 * Feeds small word files to the loader and reads the result back from the tables, slot by slot,
 * and from the notes it leaves. The tables belong to the words unit and not to the fixture, so a
 * load replaces what the one before it left, and a test must read them before loading again. The
 * first tests pass the bytes straight to LoadWordsFrom. The later ones put files in the fake
 * platform and go through ReadWordFile, which returns a reason for refusal, or LoadWordFile, which
 * ends the program on an unusable file.
 */
#include "words/word_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"
#include "word_fixture.h"

namespace {

using testing_support::Visible;
using word_fixture::CrLfLines;
using word_fixture::OneOfEach;
using word_fixture::OneOfEachWith;
using words::WordCategory;

class WordFileTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    words::InitWordUnit();
  }
  // Loads the contents and gives the notes' kinds with their line numbers, "kind@line".
  std::vector<std::string> LoadNoting(const std::string& contents) {
    // A new list for each call, so the kinds returned belong to this load alone. They keep the
    // order in which the loader noted them, which some tests rely on by index.
    text::Diagnostics notes;
    words::LoadWordsFrom(contents, &notes);
    std::vector<std::string> kinds;
    for (const text::Diagnostic& d : notes) {
      EXPECT_EQ(d.file, "ai_words.dat");
      EXPECT_FALSE(d.message.empty()) << d.kind;
      kinds.push_back(d.kind + "@" + std::to_string(d.line));
    }
    return kinds;
  }
  // Slots count from 1, so the loop runs up to and including WordCount. The order returned is slot
  // order, and comparing the whole list also catches extra or missing entries.
  static std::vector<std::string> Nouns() {
    std::vector<std::string> nouns;
    for (int slot = 1; slot <= words::WordCount(WordCategory::Noun); ++slot)
      nouns.push_back(words::WordEntry(WordCategory::Noun, slot).Str());
    return nouns;
  }
};

using Strings = std::vector<std::string>;

struct LoadCase {
  const char* what;
  std::string contents;
  Strings nouns;  // what ends up under :NOUN, in slot order
  Strings notes;  // kind@line of what the loader noted, apart from the empty categories
};

TEST_F(WordFileTest, FileFormatAsTheLoaderReadsIt) {
  // Several results depend on the order of the loader's steps. The line of 255 blanks and "lost"
  // is cut first, so only blanks remain and trimming leaves nothing to store. The 28-character
  // entry is trimmed before it is cut to 21, so its cut form keeps the blank after "Of". Two lines
  // before the first tag give a single note, on the first of them.
  const LoadCase cases[] = {
      {"tags in any case and with spaces", CrLfLines({"  :noun  ", "cat", " :Noun", "  dog  "}), {"cat", "dog"}, {}},
      {"a tag with extra letters is unknown", CrLfLines({":NOUNS", "cat", ":NOUN", "dog"}), {"dog"}, {"unknown-tag@1"}},
      {"comments and blank lines", CrLfLines({":NOUN", "; :END", ";cat", "", "   ", "dog"}), {"dog"}, {}},
      {":END in lower case with spaces stops", CrLfLines({":NOUN", "cat", "   :end", "dog"}), {"cat"}, {}},
      {"nothing after :END is read", CrLfLines({":NOUN", "cat", ":END", ":NOUN", "dog"}), {"cat"}, {}},
      {"lines before the first tag", CrLfLines({"cat", "owl", ":NOUN", "dog"}), {"dog"}, {"before-first-tag@1"}},
      {"entries keep their case, cut to 21",
       CrLfLines({":NOUN", "A Very Long Entry Of Thirty!"}),
       {"A Very Long Entry Of "},
       {"entry-cut@2"}},
      {"Ctrl-Z at the very end reads as no Ctrl-Z", CrLfLines({":NOUN", "cat"}) + "\x1a", {"cat"}, {}},
      {"Ctrl-Z ends the file", CrLfLines({":NOUN", "cat"}) + "\x1a" + CrLfLines({"dog"}), {"cat"}, {"eof-mark@3"}},
      {"Ctrl-Z in a line ends it there",
       ":NOUN\r\ncat\x1a"
       "dog\r\n",
       {"cat"},
       {"eof-mark@2"}},
      {"last line without a line end", ":NOUN\r\ncat\r\ndog", {"cat", "dog"}, {}},
      {"CR alone ends a line", ":NOUN\rcat\rdog\r", {"cat", "dog"}, {}},
      {"tabs stay, spaces and backspaces go", CrLfLines({":NOUN", "\b cat\t ", "\tdog"}), {"cat\t", "\tdog"}, {}},
      {"a long line is cut to 255 before trimming",
       ":NOUN\r\n" + std::string(255, ' ') + "lost\r\ndog\r\n",
       {"dog"},
       {"line-cut@2"}},
      {"a tag may come again", CrLfLines({":NOUN", "cat", ":PLACE", "zoo", ":NOUN", "dog"}), {"cat", "dog"}, {}},
  };
  for (const LoadCase& c : cases) {
    Strings notes;
    // Most of these files fill :NOUN alone, so notes about the other categories would appear in
    // nearly every case. Finding the kind at position 0 is a prefix test, which works whatever
    // line number follows the "@".
    for (const std::string& n : LoadNoting(c.contents))
      if (n.rfind("empty-category", 0) != 0 && n.rfind("never-finishes", 0) != 0) notes.push_back(n);
    EXPECT_EQ(Nouns(), c.nouns) << c.what;
    EXPECT_EQ(notes, c.notes) << c.what;
  }
}

TEST_F(WordFileTest, LoneLineFeedsAreOrdinaryBytes) {
  // The whole file reads as one line that starts with ":" and is no known tag.
  const Strings notes = LoadNoting(":PREP\nwith\n:NOUN\ncat\n:END\n");
  EXPECT_EQ(notes[0], "lone-lf@1");
  EXPECT_EQ(notes[1], "unknown-tag@1");
  EXPECT_EQ(words::WordCount(WordCategory::Prep), 0);
  // Categories are numbered in file order from 1, and the lowest unusable one is reported. With no
  // entry loaded at all that is :PREP.
  EXPECT_EQ(words::FirstUnusableCategory(), 1);
}

TEST_F(WordFileTest, EntriesOverCapacityAreDroppedKeepingTheFirst) {
  std::string contents = CrLfLines({":PLACE", "zoo", ":NOUN"});
  for (int i = 1; i <= 401; ++i) contents += "noun" + std::to_string(i) + "\r\n";
  contents += CrLfLines({":PLACE", "mall"});
  const Strings notes = LoadNoting(contents);
  EXPECT_EQ(words::WordCount(WordCategory::Noun), 400);
  EXPECT_EQ(words::WordEntry(WordCategory::Noun, 1), "noun1");
  EXPECT_EQ(words::WordEntry(WordCategory::Noun, 400), "noun400");
  EXPECT_EQ(words::WordEntry(WordCategory::Noun, 401), "");
  // A full category doesn't stop the reading: the :PLACE section after it still adds "mall" to
  // "zoo".
  EXPECT_EQ(words::WordCount(WordCategory::Place), 2);
  EXPECT_EQ(notes[0], "over-capacity@404");
}

TEST_F(WordFileTest, LoadingAgainStartsFromEmptyTables) {
  words::LoadWordsFrom(OneOfEach(), nullptr);
  words::LoadWordsFrom(CrLfLines({":NOUN", "dog"}), nullptr);
  EXPECT_EQ(Nouns(), Strings{"dog"});
  // The first load gave :PREP one entry, which must be gone although the second file never
  // mentions that tag.
  EXPECT_EQ(words::WordCount(WordCategory::Prep), 0);
}

TEST_F(WordFileTest, CategoriesThatCanNeverGiveAWordAreFound) {
  // A note on the first tag of what OneOfEachWith put in place of that many sections.
  auto At = [](const char* kind, int sectionsTakenOut) {
    // With 24 lines in the one-of-each file, taking out one section puts the first replacement
    // line at 23, and taking out three puts it at 19.
    return std::string(kind) + "@" + std::to_string(word_fixture::ReplacementLine(sectionsTakenOut));
  };
  const struct {
    const char* what;
    std::string contents;
    int unusable;
    std::string kind;  // the last note, on the category's first tag (0: there is none)
  } files[] = {
      {"every category has a plain entry", OneOfEach(), 0, ""},
      {"a placeholder that leads to a usable category", OneOfEachWith({":ADJECTIVE", "%-shaped"}), 0, ""},
      {"a loop broken by one plain noun", OneOfEachWith({":NOUN", "^ thing", "cat", ":ADJECTIVE", "%-ish"}), 0, ""},
      {"\"%\" as the only noun", OneOfEachWith({":NOUN", "%"}), 3, At("never-finishes", 1)},
      {"noun and adjective only lead to each other",
       OneOfEachWith({":NOUN", "^ thing", ":ADJECTIVE", "%-ish", "very ^"}), 3, At("never-finishes", 1)},
      {"adverbs through adjectives with too few ADVERB entries",
       OneOfEachWith({":ADJECTIVE", "$", ":PLACE", "[^", ":PREP", "^"}), 1, At("never-finishes", 3)},
      {"the same with three ADVERB entries",
       OneOfEachWith({":ADJECTIVE", "$", ":PLACE", "[^", ":PREP", "^", ":ADVERB", "a", "b", "c"}), 0, ""},
      {"no adjectives at all", OneOfEachWith({":ADJECTIVE"}), 5, At("empty-category", 1)},
      {"no adjective section at all", word_fixture::OneOfEachWithout({":ADJECTIVE"}), 5, "empty-category@0"},
  };
  for (const auto& f : files) {
    text::Diagnostics notes;
    words::LoadWordsFrom(f.contents, &notes);
    EXPECT_EQ(words::FirstUnusableCategory(), f.unusable) << f.what;
    if (f.unusable == 0) {
      // A usable file must give no notes at all, not merely no errors.
      EXPECT_TRUE(notes.empty()) << f.what;
    } else {
      // Fatal, since back() on an empty list is undefined.
      ASSERT_FALSE(notes.empty()) << f.what;
      EXPECT_EQ(notes.back().kind + "@" + std::to_string(notes.back().line), f.kind) << f.what;
      EXPECT_EQ(notes.back().severity, text::Severity::kError) << f.what;
    }
  }
}

TEST_F(WordFileTest, DirectoryOfCutsAfterTheLastSlash) {
  // The slash stays in the result, so a file name can be appended directly. Without a slash the
  // result is empty, which leaves a bare file name.
  EXPECT_EQ(words::DirectoryOf("/opt/dorvish/dorvish"), "/opt/dorvish/");
  EXPECT_EQ(words::DirectoryOf("C:\\CHAT\\TALK.EXE"), "");  // backslash and colon are ordinary here
  EXPECT_EQ(words::DirectoryOf("bin/a:b\\c"), "bin/");
  EXPECT_EQ(words::DirectoryOf("dorvish"), "");
  EXPECT_EQ(words::DirectoryOf("/dorvish"), "/");
  EXPECT_EQ(words::DirectoryOf(""), "");
}

TEST_F(WordFileTest, LoadsFromTheExecutablesDirectory) {
  fake::SetExecutablePath("/home/ann/chat/bin/dorvish");
  // The decoy holds a different noun, so reading the wrong directory shows up in Nouns().
  fake::Files()["ai_words.dat"] = CrLfLines({":NOUN", "wrong"});  // the current directory
  fake::Files()["/home/ann/chat/bin/ai_words.dat"] = OneOfEach();
  words::LoadWordFile();
  EXPECT_EQ(Nouns(), Strings{"cat"});
  EXPECT_EQ(fake::Output(), "");
}

TEST_F(WordFileTest, NoExecutablePathMeansTheCurrentDirectory) {
  fake::SetExecutablePath("");
  fake::Files()["ai_words.dat"] = OneOfEach();
  words::LoadWordFile();
  EXPECT_EQ(Nouns(), Strings{"cat"});
}

TEST_F(WordFileTest, LongPathsAreSupported) {
  // The full path of the word file comes to 214 characters: 202 for the directory with its slashes
  // and 12 for the name.
  const std::string dir = "/" + std::string(200, 'd') + "/";
  fake::SetExecutablePath(dir + "dorvish");
  fake::Files()[dir + "ai_words.dat"] = OneOfEach();
  words::LoadWordFile();
  EXPECT_EQ(Nouns(), Strings{"cat"});
}

TEST_F(WordFileTest, ReasonsForRefusingAFile) {
  const std::string path = "/opt/dorvish/ai_words.dat";
  const struct {
    const char* what;
    std::string contents;
    bool unreadable;
    const char* reason;
  } cases[] = {
      {"a usable file", OneOfEach(), false, ""},
      {"a file that cannot be opened counts as missing", OneOfEach(), true, "word file missing!"},
      {"an empty file", "", false, "has no usable entries under :PREP!"},
      {"a category never tagged", CrLfLines({":PREP", "with", ":NOUN", "cat"}), false,
       "has no usable entries under :PLACE!"},
      {"lone LF line ends", ":PREP\nwith\n:NOUN\ncat\n", false,
       "has no usable entries under :PREP! Its lines end in LF alone; they must end in CR LF."},
  };
  for (const auto& c : cases) {
    fake::Files()[path] = c.contents;
    // All cases share one path, so the unreadable mark has to be removed again or it would carry
    // over into the cases that follow.
    if (c.unreadable) fake::Unreadable()[path] = true;
    else fake::Unreadable().erase(path);
    EXPECT_EQ(words::ReadWordFile(path), c.reason) << c.what;
  }
  // Here the file doesn't exist at all, and the reason is the same as for one that can't be
  // opened.
  fake::Files().erase(path);
  EXPECT_EQ(words::ReadWordFile(path), "word file missing!");
}

TEST_F(WordFileTest, UnusableFilesEndTheProgramWithStatusOne) {
  // EXPECT_EXIT runs the load in a child process, so the exit doesn't end the test run and the
  // second check can follow.
  EXPECT_EXIT(words::LoadWordFile(), testing::ExitedWithCode(1), "");  // no file at all
  fake::Files()["/opt/dorvish/ai_words.dat"] = CrLfLines({":NOUN", "cat"});
  EXPECT_EXIT(words::LoadWordFile(), testing::ExitedWithCode(1), "");
}

}  // namespace
