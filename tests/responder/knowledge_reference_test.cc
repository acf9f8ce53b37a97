// The knowledge file loader against a plain reading of the same rules: the three tables, the
// counts and where each entry came from are the same on the shipped file, on files made to
// trip a faster reader, and on random files of the bytes that matter.
#include <random>
#include <string>
#include <vector>

#include "responder/knowledge.h"
#include "test_support.h"
#include "text/strings.h"

namespace {

using namespace std::string_literals;
using text::Text255;

struct Tables {
  std::vector<std::string> keywords;  // as stored, with their group's first and last reply
  std::vector<int> first, last, keywordLines, keywordGroups;
  std::vector<std::string> replies;
  std::vector<int> replyLines;
  int groups = 0;
  bool operator==(const Tables&) const = default;
};

// CR LF, a lone CR and a lone LF each end a line; byte 26 ends the file; a line keeps its first
// 255 bytes and is upper-cased and trimmed. A group is keywords, "!", replies, "."; the end of
// the file closes an open group, and a last group of only blank lines is dropped.
Tables LoadPlainly(std::string contents) {
  contents = contents.substr(0, contents.find('\x1a'));
  Tables t;
  size_t next = 0;
  int number = 0;
  while (next < contents.size()) {
    const size_t keywordsBefore = t.keywords.size();
    const size_t repliesBefore = t.replies.size();
    bool allBlank = true;
    int section = 0;  // 0 keywords, 1 replies, 2 closed
    ++t.groups;
    while (section != 2 && next < contents.size()) {
      size_t end = next;
      while (end < contents.size() && contents[end] != '\r' && contents[end] != '\n') ++end;
      const std::string raw = contents.substr(next, end - next);
      next = end + 1;
      if (end < contents.size() && contents[end] == '\r' && next < contents.size() && contents[next] == '\n') ++next;
      ++number;
      const Text255 line = text::Trim(text::UpperCase(Text255(raw.substr(0, 255))));
      if (!line.Empty()) allBlank = false;
      if (section == 0 && line == "!") {
        section = 1;
      } else if (section == 0) {
        if (t.keywords.size() < static_cast<size_t>(responder::kKeywordCapacity)) {
          t.keywords.push_back(responder::KeywordText(line).Str());
          t.first.push_back(static_cast<int>(t.replies.size()) + 1);
          t.keywordLines.push_back(number);
          t.keywordGroups.push_back(t.groups);
        }
      } else if (line == ".") {
        section = 2;
      } else if (t.replies.size() < static_cast<size_t>(responder::kReplyCapacity)) {
        t.replies.push_back(responder::ReplyText(line).Str());
        t.replyLines.push_back(number);
      }
    }
    if (section != 2 && allBlank) {
      for (auto* v : {&t.first, &t.keywordLines, &t.keywordGroups}) v->resize(keywordsBefore);
      t.keywords.resize(keywordsBefore);
      t.replies.resize(repliesBefore);
      t.replyLines.resize(repliesBefore);
      --t.groups;
      break;
    }
    t.last.resize(t.keywords.size(), static_cast<int>(t.replies.size()));
  }
  return t;
}

Tables Loaded() {
  Tables t;
  for (int i = 1; i <= responder::KeywordCount; ++i) {
    t.keywords.push_back(responder::Keywords[i].Str());
    t.first.push_back(responder::KeywordGroups[i].first);
    t.last.push_back(responder::KeywordGroups[i].last);
    t.keywordLines.push_back(responder::KeywordLine(i));
    t.keywordGroups.push_back(responder::KeywordGroup(i));
  }
  for (int i = 1; i <= responder::ReplyCount; ++i) {
    t.replies.push_back(responder::Replies[i].Str());
    t.replyLines.push_back(responder::ReplyLine(i));
  }
  t.groups = responder::GroupCount();
  return t;
}

void ExpectSameAsPlainLoad(const std::string& contents, const std::string& name) {
  const Tables plain = LoadPlainly(contents);
  text::Diagnostics notes;
  responder::LoadKnowledgeFrom(contents, &notes);
  ASSERT_TRUE(Loaded() == plain) << name;
  responder::LoadKnowledgeFrom(contents, nullptr);
  ASSERT_TRUE(Loaded() == plain) << name << " (without notes)";
  // Nothing is left over from a longer file loaded before.
  for (int i = responder::KeywordCount + 1; i <= responder::kKeywordCapacity; ++i)
    ASSERT_TRUE(responder::Keywords[i].Empty()) << name;
  for (int i = responder::ReplyCount + 1; i <= responder::kReplyCapacity; ++i)
    ASSERT_TRUE(responder::Replies[i].Empty()) << name;
}

class KnowledgeReferenceTest : public testing_support::FakePlatformTest {};

TEST_F(KnowledgeReferenceTest, TheShippedFileLoadsAsTheRulesRead) {
  const std::string contents = testing_support::ShippedFile("Dorvish.dat");
  ASSERT_GT(contents.size(), 1000u);
  ExpectSameAsPlainLoad(contents, "Dorvish.dat");
  EXPECT_GT(responder::KeywordCount, 100);
}

TEST_F(KnowledgeReferenceTest, FilesMadeToTripAFasterReader) {
  const std::string longLine(300, 'x');
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no line end at the end", "HI\r\n!\r\nHello\r\n."},
      {"every kind of line end", "HI\nHEY\r!\r\nHello\n\r.\rBYE\r\n!\r\nBye\r\n.\r\n"},
      {"CR as the last byte", "HI\r\n!\r\nHello\r\n.\r"},
      {"marks padded and in any case", "hi\r\n  !  \r\nhello there*\r\n\b.\b\r\n"},
      {"marks inside longer lines", "HI\r\n!!\r\n! X\r\n!\r\n..\r\n.\r\n"},
      {"end-of-file mark", "HI\r\n!\r\nHel\x1alo\r\n.\r\nBYE\r\n!\r\nBye\r\n.\r\n"},
      {"blank lines after the last group", "HI\r\n!\r\nHello\r\n.\r\n\r\n  \r\n\n"},
      {"blank keyword lines inside a group", "\r\nHI\r\n\r\n!\r\n\r\n.\r\n"},
      {"the file ends inside a group", "HI\r\n!\r\nHello\r\n"},
      {"groups without replies or keywords", "A\r\n!\r\n.\r\n!\r\nOnly\r\n.\r\nB\r\n!\r\n.\r\n"},
      {"long lines cut", longLine + "\r\n!\r\n" + longLine + "*\r\n.\r\n"},
      {"NUL and high bytes", "H\0I\r\n!\r\n\xe9t\xe9\r\n.\r\n"s},
      {"over capacity",
       [] {
         std::string s;
         for (int i = 0; i < 450; ++i)
           s += "K" + std::to_string(i) + "\r\n!\r\nR" + std::to_string(i) + "\r\nS\r\n.\r\n";
         return s;
       }()},
  };
  for (const Case& c : cases) ExpectSameAsPlainLoad(c.contents, c.name);
}

TEST_F(KnowledgeReferenceTest, RandomFilesOfTheBytesThatMatter) {
  std::mt19937 rng(11);  // fixed: the same files every run
  const char* const pieces[] = {"!", ".", " ", "\b", "\r", "\n", "\r\n", "\x1a", "hi", "Yo*", "a.b", "!x", "\t"};
  for (int file = 0; file < 400; ++file) {
    const std::string contents = testing_support::RandomFileOf(rng, pieces, 120);
    ExpectSameAsPlainLoad(contents, "random file " + std::to_string(file) + ": " + testing_support::Visible(contents));
  }
}

}  // namespace
