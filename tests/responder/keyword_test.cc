#include "responder/keyword.h"

#include <string>

#include "responder/knowledge.h"
#include "test_support.h"

namespace {

using testing_support::FakePlatformTest;
using text::Text255;

TEST(KeywordPos, FindsWholeWordsAndPhrasesOnly) {
  struct Case {
    const char* keyword;
    const char* line;
    int pos;
  };
  const Case cases[] = {
      {"YOU", "you", 1},
      {"YOU", "YOU'RE KIND", 1},  // apostrophe is a boundary
      {"YOU", "I LIKE YOU2", 8},  // so is a digit
      {"YOU", "YOUTH", 0},
      {"YOU", "BAYOU", 0},
      {"YOU", "BAYOU AND YOU", 11},  // the first position that qualifies
      {"HATE", "WHATEVER", 0},
      {"hate", "I Hate it", 3},
      {"I THINK", "well, i think so", 7},
      {"I THINK", "I THINKER", 0},
      {"LONGER THAN", "SHORT", 0},
      {"END", "THE END", 5},
      {"X", "", 0},
      {"A-B", "xA-B", 0},  // only the characters just outside the keyword are tested
      {"A-B", "x A-B!", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(responder::KeywordPos(c.keyword, c.line), c.pos) << c.keyword << " in " << c.line;
  }
}

TEST(ContainsWord, YesAndNoAsWholeWords) {
  struct Case {
    const char* line;
    const char* word;
    bool found;
  };
  const Case cases[] = {
      {"yes", "YES", true},        {"yes I do", "YES", true}, {"well, yes", "YES", true}, {"oh yes!", "YES", true},
      {"yesterday", "YES", false}, {"  YES  ", "YES", true},  {"I KNOW", "NO", false},    {"NO!", "NO", true},
      {"no way", "NO", true},      {"nothing", "NO", false},  {"", "NO", false},          {"yes and no", "NO", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(responder::ContainsWord(c.line, c.word), c.found) << c.word << " in \"" << c.line << "\"";
  }
}

TEST(PunctuateReply, EndsWithOneSentenceMarkAndASpace) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"", ". "},          {"Hi", "Hi. "},     {"Why?", "Why? "},        {"Wow!", "Wow! "},
      {"Done.", "Done. "}, {"Odd,", "Odd,. "}, {"Spaced ", "Spaced . "},
  };
  for (const Case& c : cases) {
    Text255 r = c.in;
    responder::PunctuateReply(r);
    EXPECT_EQ(r, c.out);
  }
  Text255 full(std::string(255, 'x'));
  responder::PunctuateReply(full);
  EXPECT_EQ(full.Length(), 255);
  EXPECT_EQ(full.Last(), 'x');
}

// Knowledge for the responder cases; the last group answers lines without a keyword.
constexpr const char* kKnowledge =
    "I THINK\r\n!\r\nWHY DO YOU THINK*\r\n.\r\n"
    "MOTHER\r\nMOM\r\n!\r\nTell me about your mother.\r\nYOUR MOTHER *\r\n.\r\n"
    "HATE\r\n!\r\nWHY HATE*\r\n.\r\n"
    "DOG\r\n!\r\nDOES IT BITE*\r\n.\r\n"
    "CAT\r\n!\r\nWHO OWNS WHOM*\r\n.\r\n"
    "QUIZ\r\n!\r\nWHAT IS IT?\r\n.\r\n"
    "EMPTY\r\n!\r\n.\r\n"
    "BORROWER\r\n!\r\nA reply * with a star inside\r\n.\r\n"
    "GENERAL\r\n!\r\nGo on*\r\n.\r\n";

class KeywordReplyTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    responder::LoadKnowledgeFrom(kKnowledge, nullptr);
  }
};

TEST_F(KeywordReplyTest, BuildsTheReplyFromTheFirstKeywordOfTheFile) {
  struct Case {
    const char* line;
    uint32_t draw;
    const char* reply;
    const char* strippedLine;
  };
  const Case cases[] = {
      // The worked example: tail "that you are my friend", reflected, spliced, lower-cased,
      // and a "?" for the opening WHY.
      {"I think that you are my friend", 0, "Why do you think that i am your friend?",
       "I think that you are my friend"},
      // MOTHER is earlier in the file than HATE, though HATE stands first in the line.
      // A space before the marker gives two spaces.
      {"I hate my mother", 1, "Your mother  ", "I hate my mother"},
      {"I hate my mother", 0, "Tell me about your mother.", "I hate my mother"},
      // Keyword at the end: the marker becomes a space, the "?" follows it.
      {"I really hate", 0, "Why hate ?", "I really hate"},
      // Trailing punctuation, several in a row, goes before the search.
      {"i hate?!.", 0, "Why hate ?", "i hate"},
      // After ", " the tail starts with the space, so its first word can be reflected.
      {"HATE, I AM SICK OF IT", 0, "Why hate  you are sick of it?", "HATE, I AM SICK OF IT"},
      // After a plain space the first word of the tail is never reflected.
      {"HATE I AM SICK OF IT", 0, "Why hate i am sick of it?", "HATE I AM SICK OF IT"},
      // Only one character after the keyword: empty tail.
      {"HATE X", 0, "Why hate x?", "HATE X"},
      {"HATE!X", 0, "Why hate x?", "HATE!X"},
      // DO compared without a word boundary: DOES gets a "?"; WHO gets none.
      {"my dog is big", 0, "Does it bite is big?", "my dog is big"},
      {"my cat is big", 0, "Who owns whom is big", "my cat is big"},
      // A stored "?" and a question word: two question marks.
      {"a quiz", 0, "What is it??", "a quiz"},
      // No keyword: the last group, with the line less its first length("GENERAL") bytes.
      {"nothing matches here", 0, "Go on  matches here", "nothing matches here"},
      // A "*" that is not the last byte is plain text.
      {"the borrower", 0, "A reply * with a star inside", "the borrower"},
      // A group without replies answers with the first reply of the next group.
      {"EMPTY", 0, "A reply * with a star inside", "EMPTY"},
      {"MoM said hi", 0, "Tell me about your mother.", "MoM said hi"},
  };
  for (const Case& c : cases) {
    Text255 line = c.line;
    words::ScriptDraws({c.draw});
    Text255 reply = "unchanged";
    responder::KeywordReply(line, reply);
    EXPECT_EQ(reply, c.reply) << "line: " << c.line;
    EXPECT_EQ(line, c.strippedLine);
  }
}

TEST_F(KeywordReplyTest, DrawsUniformlyAmongTheGroupsReplies) {
  Text255 line = "mom";
  words::ScriptDraws({1});
  Text255 reply;
  responder::KeywordReply(line, reply);
  EXPECT_EQ(reply, "Your mother  ");
  EXPECT_EQ(words::ScriptedDrawsLeft(), 0);
}

TEST_F(KeywordReplyTest, LineOfOnlyPunctuationBecomesEmpty) {
  Text255 line = "?!.,;:/";
  words::ScriptDraws({0});
  Text255 reply;
  responder::KeywordReply(line, reply);
  EXPECT_EQ(line, "");
  EXPECT_EQ(reply, "Go on ");
}

TEST_F(KeywordReplyTest, LongTailIsCutAt255) {
  std::string tail(250, 'z');
  Text255 line = Text255("I think " + tail);
  words::ScriptDraws({0});
  Text255 reply;
  responder::KeywordReply(line, reply);
  EXPECT_EQ(reply.Length(), 255);  // the "?" finds no room
  EXPECT_TRUE(reply.StartsWith("Why do you think zzz"));
}

class KeywordReplyFallbackTest : public FakePlatformTest {};

TEST_F(KeywordReplyFallbackTest, NothingToAnswerFromLeavesTheDefault) {
  struct Case {
    const char* file;
    const char* line;
  };
  const Case cases[] = {
      {"", "hello"},                                                        // no keyword at all
      {"\r\n\r\n", "hello"},                                                // only blank lines: dropped
      {"HI\r\n!\r\nHello.\r\n.\r\nLAST\r\n!\r\n.\r\n", "no keyword here"},  // last group empty
      {"HI\r\n!\r\nHello.\r\n.\r\nLAST\r\n!\r\n.\r\n", "last one"},
  };
  for (const Case& c : cases) {
    responder::LoadKnowledgeFrom(c.file, nullptr);
    Text255 line = c.line;
    words::ScriptDraws({0});
    Text255 reply = "I don't fully understand. ";
    responder::KeywordReply(line, reply);
    EXPECT_EQ(reply, "I don't fully understand.") << c.line;
    responder::PunctuateReply(reply);
    EXPECT_EQ(reply, "I don't fully understand. ") << c.line;
  }
}

}  // namespace
