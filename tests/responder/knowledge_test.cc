#include "responder/knowledge.h"

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "responder/keyword.h"
#include "test_support.h"

namespace {

using testing_support::FakePlatformTest;

// The tables as one line: each keyword with its reply range, then the replies.
std::string Tables() {
  // Entries count from 1. Keywords A and B sharing replies X and Y come out as "A 1-2, B 1-2, / X
  // | Y |", and a file that loads nothing as "/".
  std::string s;
  for (int i = 1; i <= responder::KeywordCount; ++i) {
    const responder::ReplyRange g = responder::KeywordGroups[i];
    s += std::string(responder::Keywords[i].View()) + " " + std::to_string(g.first) + "-" + std::to_string(g.last) +
         ", ";
  }
  s += "/";
  for (int i = 1; i <= responder::ReplyCount; ++i) s += " " + std::string(responder::Replies[i].View()) + " |";
  return s;
}

// The notes as "kind@line" words.
std::string Kinds(const text::Diagnostics& notes) {
  std::string s;
  // The order of the notes is kept, so an expected "line-cut@1 keyword-cut@1" also fixes which
  // note comes first.
  for (const text::Diagnostic& d : notes) {
    EXPECT_EQ(d.file, "Dorvish.dat");
    EXPECT_FALSE(d.message.empty());
    EXPECT_EQ(d.message.find('\n'), std::string::npos);
    s += (s.empty() ? "" : " ") + d.kind + "@" + std::to_string(d.line);
  }
  return s;
}

class KnowledgeTest : public FakePlatformTest {
 protected:
  text::Diagnostics notes_;
};

TEST_F(KnowledgeTest, LoadsGroupsAsTheFileLaysThemOut) {
  // Both strings overrun their tables: of these 25 letters a keyword keeps 20, and of the 90 bytes
  // below a reply keeps 79, so the closing "*" falls off.
  const std::string k25 = "abcdefghijklmnopqrstuvwxy";
  const std::string r90star = std::string(89, 'r') + "*";
  struct Case {
    const char* what;
    std::string file;
    std::string tables;
    std::string notes;
  };
  // A range starts one past the replies stored so far and ends at the last one stored, so a group
  // without replies gets last = first - 1: "A 1-0" when none is stored yet, "B 2-1" after one. An
  // unterminated group is noted at the line where it opens, not where the file stops. The literal
  // is split after \x1a where a B follows, because B is a hex digit and would be read as part of
  // the escape.
  const Case cases[] = {
      {"normalised keyword and replies", "  hello There \r\n!\r\n  go on  \r\n.\r\n", "HELLO THERE 1-1, / GO ON |", ""},
      {"terminators with blanks around them", "A\r\n   !  \r\n X \r\n  .\r\n", "A 1-1, / X |", ""},
      {"two marks are data, and each terminator is data in the other section", "!!\r\n.\r\n!\r\n!\r\n..\r\n.\r\n",
       "!! 1-2, . 1-2, / ! | .. |", ""},
      {"three keywords after four replies share one pair",
       "A\r\n!\r\n1\r\n2\r\n3\r\n4\r\n.\r\nB\r\nC\r\nD\r\n!\r\n5\r\n6\r\n.\r\n",
       "A 1-4, B 5-6, C 5-6, D 5-6, / 1 | 2 | 3 | 4 | 5 | 6 |", ""},
      {"a group without replies borrows the next group's first reply", "A\r\n!\r\n.\r\nB\r\n!\r\nBEE\r\n.\r\n",
       "A 1-0, B 1-1, / BEE |", "group-no-replies@2"},
      {"a group without keywords still counts its replies", "!\r\nLOST\r\n.\r\nB\r\n!\r\nBEE\r\n.\r\n",
       "B 2-2, / LOST | BEE |", "group-no-keywords@1"},
      {"blank lines are data inside a group", "A\r\n\r\n!\r\n\r\n.\r\n", "A 1-1,  1-1, /  |",
       "empty-keyword@2 empty-reply@4"},
      {"long keyword and reply are cut, the marker is lost", k25 + "\r\n!\r\n" + r90star + "\r\n.\r\n",
       "ABCDEFGHIJKLMNOPQRST 1-1, / " + std::string(79, 'R') + " |", "keyword-cut@1 reply-cut@3"},
      {"a line over 255 bytes is read as its first 255", std::string(300, 'k') + "\r\nB\r\n!\r\nX\r\n.\r\n",
       std::string(20, 'K') + " 1-1, B 1-1, / X |", "line-cut@1 keyword-cut@1"},
      {"an end mark right after the last group", "A\r\n!\r\nX\r\n.\r\n\x1a", "A 1-1, / X |", ""},
      {"an end mark before the end",
       "A\r\n!\r\nX\r\n.\r\n\x1a"
       "B\r\n!\r\nY\r\n.\r\n",
       "A 1-1, / X |", "eof-mark@5"},
      {"an end mark inside a group closes it", "A\r\n!\r\nX\r\n\x1a.\r\n", "A 1-1, / X |",
       "unterminated-group@1 eof-mark@4"},
      {"lone line feeds end lines", "A\n!\nX\n.\n", "A 1-1, / X |", "lone-lf@1"},
      {"lone carriage returns end lines", "A\r!\rX\r.\r", "A 1-1, / X |", "lone-cr@1"},
      {"mixed line ends", "A\r\n!\nX\r.", "A 1-1, / X |", "lone-lf@2 lone-cr@3"},
      {"no line end after the last line", "A\r\n!\r\nX\r\n.", "A 1-1, / X |", ""},
      {"a file that ends in the replies", "A\r\n!\r\nX\r\nY\r\n", "A 1-2, / X | Y |", "unterminated-group@1"},
      {"a file that ends in the keywords", "A\r\n!\r\nX\r\n.\r\nB\r\nC\r\n", "A 1-1, B 2-1, C 2-1, / X |",
       "unterminated-group@5 group-no-replies@5"},
      {"blank lines after the last group are dropped", "A\r\n!\r\nX\r\n.\r\n\r\n  \r\n\r\n", "A 1-1, / X |",
       "trailing-blank-group@5"},
      {"an empty file", "", "/", ""},
  };
  for (const Case& c : cases) {
    // Fresh notes for each case; the tables, in contrast, still hold the previous case when the
    // load starts.
    text::Diagnostics notes;
    responder::LoadKnowledgeFrom(c.file, &notes);
    EXPECT_EQ(Tables(), c.tables) << c.what;
    EXPECT_EQ(Kinds(notes), c.notes) << c.what;
  }
}

TEST_F(KnowledgeTest, CutReplyNoteSaysTheMarkerIsLost) {
  text::Diagnostics notes;
  responder::LoadKnowledgeFrom("A\r\n!\r\n" + std::string(89, 'r') + "*\r\n.\r\n", &notes);
  // Must stop the test on failure, since the next line indexes notes[0].
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_NE(notes[0].message.find("\"*\" is lost"), std::string::npos) << notes[0].message;
}

TEST_F(KnowledgeTest, OverCapacityKeepsTheFirstInFileOrder) {
  // 401 keywords in one group of 601 replies: the last keyword and the last reply are dropped.
  std::string file;
  for (int i = 1; i <= 401; ++i) file += "K" + std::to_string(i) + "\r\n";
  file += "!\r\n";
  for (int i = 1; i <= 601; ++i) file += "R" + std::to_string(i) + "\r\n";
  // This group comes after both tables are full. It must neither displace an entry nor add a note.
  file += ".\r\nLATE\r\n!\r\nLATER\r\n.\r\n";
  text::Diagnostics notes;
  responder::LoadKnowledgeFrom(file, &notes);
  EXPECT_EQ(responder::KeywordCount, 400);
  EXPECT_EQ(responder::ReplyCount, 600);
  EXPECT_EQ(responder::Keywords[400], "K400");
  EXPECT_EQ(responder::Replies[600], "R600");
  EXPECT_EQ(responder::KeywordGroups[400].first, 1);
  // The range stops at the last reply stored, 600, although the group lists 601; a last of 601
  // would point past the table.
  EXPECT_EQ(responder::KeywordGroups[400].last, 600);
  EXPECT_EQ(Kinds(notes), "keyword-capacity@401 reply-capacity@1003");
  EXPECT_NE(notes[0].message.find("\"K401\""), std::string::npos) << notes[0].message;
}

TEST_F(KnowledgeTest, ReloadingForgetsTheEarlierFile) {
  responder::LoadKnowledgeFrom("A\r\nB\r\n!\r\nX\r\nY\r\n.\r\n", nullptr);
  responder::LoadKnowledgeFrom("C\r\n!\r\nZ\r\n.\r\n", nullptr);
  EXPECT_EQ(Tables(), "C 1-1, / Z |");
  // Tables() stops at the counts and can't show leftovers, so the second slots, filled by the
  // first load with B and Y, are looked at directly.
  EXPECT_EQ(responder::KeywordGroups[2].first, 0);
  EXPECT_EQ(responder::Replies[2], "");
}

TEST_F(KnowledgeTest, LoadKnowledgeReadsDorvishDat) {
  fake::Files()["Dorvish.dat"] = "hi\r\n!\r\nHello.\r\n.\r\n";
  responder::LoadKnowledge();
  EXPECT_EQ(Tables(), "HI 1-1, / HELLO. |");
}

TEST_F(KnowledgeTest, MissingFileIsFatalWithStatusTwo) {
  // No Dorvish.dat is put in the fake files here. The load runs in a child process, so its exit
  // doesn't end the test program, and the pattern is matched against what it wrote to standard
  // error.
  EXPECT_EXIT(responder::LoadKnowledge(), testing::ExitedWithCode(2), "Dorvish\\.dat.*error 2");
}

TEST_F(KnowledgeTest, ArbitraryBytesLoadWithinTheTables) {
  // Files built from the bytes that matter to the format, some far over capacity, and lines
  // answered from them: the tables stay consistent and no reply number points outside them.
  std::mt19937 gen(20261222);
  // The marks, blanks and line ends stand twice so that they are drawn twice as often as the rest.
  const std::string alphabet = "!!..**  \r\r\n\n\x1a\bAIMYOUaiy'";
  for (int round = 0; round < 300; ++round) {
    std::string file;
    // Counts draws, not bytes: about one draw in 40 adds 300 bytes at once, enough to pass the
    // 255-byte line limit. Every fiftieth round makes 40000 draws, the others 0 to 599.
    const int size = round % 50 == 0 ? 40000 : static_cast<int>(gen() % 600);
    for (int i = 0; i < size; ++i) {
      file += (gen() % 40 == 0) ? std::string(300, 'X') : std::string(1, alphabet[gen() % alphabet.size()]);
    }
    // Odd rounds collect notes and even rounds pass none, so both ways of calling the loader meet
    // random input.
    responder::LoadKnowledgeFrom(file, round % 2 ? &notes_ : nullptr);
    ASSERT_LE(responder::KeywordCount, responder::kKeywordCapacity);
    ASSERT_LE(responder::ReplyCount, responder::kReplyCapacity);
    for (int i = 1; i <= responder::KeywordCount; ++i) {
      const responder::ReplyRange g = responder::KeywordGroups[i];
      ASSERT_GE(g.first, 1);
      // An empty range is allowed, but only as last = first - 1; its first may then be one past
      // the last reply.
      ASSERT_GE(g.last, g.first - 1);
      ASSERT_LE(g.last, responder::ReplyCount);
    }
    for (int k = 0; k < 5; ++k) {
      std::string line;
      // The length is drawn once, from 0 to 254, so the line fits a Text255 uncut.
      for (int i = static_cast<int>(gen() % 255); i > 0; --i) line += alphabet[gen() % alphabet.size()];
      text::Text255 typed(line);
      text::Text255 reply = "I don't fully understand. ";
      responder::KeywordReply(typed, reply);
    }
  }
}

// The shipped knowledge file, loaded as the program loads it.
class ShippedKnowledgeTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    // Opened as binary so that CR LF and any byte 26 arrive unchanged; text mode may translate
    // them on Windows.
    std::ifstream in(std::string(DORVISH_DATA_DIR) + "/Dorvish.dat", std::ios::binary);
    // A fatal failure in SetUp keeps the test body from running on empty tables.
    ASSERT_TRUE(in) << "cannot open the shipped Dorvish.dat";
    std::stringstream ss;
    ss << in.rdbuf();
    contents_ = ss.str();
    responder::LoadKnowledgeFrom(contents_, &notes_);
  }
  std::string contents_;
  text::Diagnostics notes_;
};

TEST_F(ShippedKnowledgeTest, LoadsWithoutAnythingCutDroppedOrOdd) {
  // Any note at all is a failure, and each is reported with its line.
  for (const text::Diagnostic& d : notes_) ADD_FAILURE() << "line " << d.line << ": " << d.kind << ": " << d.message;
  // The notes can't vouch for this: an end mark right after the last group leaves none. The same
  // goes for a missing line end after the last line, hence the check of the last two bytes.
  EXPECT_EQ(contents_.find('\x1a'), std::string::npos);
  // Every line ends in CR LF, the last one too.
  ASSERT_GE(contents_.size(), 2u);
  EXPECT_EQ(contents_.substr(contents_.size() - 2), "\r\n");
}

TEST_F(ShippedKnowledgeTest, IsBigEnoughAndEndsWithAGeneralGroup) {
  int groups = 0;
  for (int i = 1; i <= responder::KeywordCount; ++i) {
    if (i == 1 || responder::KeywordGroups[i].first != responder::KeywordGroups[i - 1].first) ++groups;
  }
  EXPECT_GE(groups, 80);
  EXPECT_GE(responder::KeywordCount, 200);
  // Room for a user's own groups: past the capacity the last keywords are dropped, the general
  // group's among them. README.md and dorvish(6) promise this much.
  EXPECT_LE(responder::KeywordCount, responder::kKeywordCapacity - 40);
  EXPECT_GE(responder::ReplyCount, 450);
  const responder::ReplyRange last = responder::KeywordGroups[responder::KeywordCount];
  EXPECT_EQ(last.last, responder::ReplyCount);
  EXPECT_GE(last.last - last.first + 1, 40);

  int quoting = 0;
  for (int i = 1; i <= responder::ReplyCount; ++i) {
    if (responder::Replies[i].Last() == '*') ++quoting;
  }
  EXPECT_GE(quoting * 7, responder::ReplyCount) << quoting << " of " << responder::ReplyCount << " quote the user";
  // Lines without a keyword reach the general group with the line less its first few bytes as
  // the tail: quoting that would be nonsense.
  for (int i = last.first; i <= last.last; ++i) {
    EXPECT_NE(responder::Replies[i].Last(), '*') << responder::Replies[i].View();
  }
}

TEST_F(ShippedKnowledgeTest, EveryKeywordCanWin) {
  // A keyword that holds an earlier keyword as a whole word can never be reached: every line
  // with it is taken by the earlier one. Phrases must come before their words.
  for (int i = 1; i <= responder::KeywordCount; ++i) {
    EXPECT_FALSE(responder::Keywords[i].Empty()) << "keyword " << i;
    // Only earlier keywords matter, because the first match in file order wins. "MY DOG" may stand
    // before "MY" but not after it.
    for (int j = 1; j < i; ++j) {
      EXPECT_EQ(responder::KeywordPos(responder::Keywords[j], responder::Keywords[i]), 0)
          << responder::Keywords[i].View() << " is shadowed by the earlier " << responder::Keywords[j].View();
    }
  }
}

TEST_F(ShippedKnowledgeTest, RepliesPunctuateCleanly) {
  // A reply that opens with a question word gets a "?" of its own, so it must not end in a mark;
  // the marker becomes a space, so there must be none before it.
  const char* questionWords[] = {"WOULD", "COULD", "DID", "WHY", "WHAT", "WHEN", "WHERE", "DO", "IS", "HAVE", "SHOULD"};
  for (int i = 1; i <= responder::ReplyCount; ++i) {
    const text::Text255 r = responder::Replies[i];
    bool question = false;
    // A bare prefix test, with no check for a word end: a reply opening with "DOGS" counts as a
    // question through "DO".
    for (const char* w : questionWords) question = question || r.StartsWith(w);
    if (question) {
      EXPECT_EQ(std::string("!.?").find(r.Last()), std::string::npos) << r.View();
    }
    if (r.Last() == '*') {
      EXPECT_NE(r.At(r.Length() - 1), ' ') << r.View();
    }
    EXPECT_FALSE(r.Empty());
  }
}

}  // namespace
