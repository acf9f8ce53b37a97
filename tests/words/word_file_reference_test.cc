// The word file loader against a plain reading of the same rules, byte by byte: the tables, the
// line numbers and the lines the notes point at come out the same on the shipped file, on
// files made to trip a faster reader, and on random files of the bytes that matter.
#include <array>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "text/strings.h"
#include "words/word_file.h"

namespace {

using namespace std::string_literals;
using text::Text255;
using words::WordCategory;

struct Entry {
  std::string text;
  int line;
  bool operator==(const Entry&) const = default;
};

struct PlainLoad {
  std::array<std::vector<Entry>, words::kWordCategoryCount> entries;
  std::vector<int> cutLines;  // lines longer than 255 bytes
  int firstLoneLf = 0;        // the first line holding an LF without a CR before it
};

// Lines end at CR (an LF right after it belongs to the line end), an LF elsewhere is an
// ordinary byte, byte 26 or the physical end ends the file, a line keeps its first 255 bytes.
PlainLoad LoadPlainly(const std::string& bytes) {
  PlainLoad load;
  size_t next = 0;
  int number = 0;
  int current = 0;
  bool stop = false;
  auto atEnd = [&] { return next >= bytes.size() || bytes[next] == 26; };
  while (!stop && !atEnd()) {
    ++number;
    std::string raw;
    bool cut = false;
    while (!atEnd() && bytes[next] != '\r') {
      if (bytes[next] == '\n' && load.firstLoneLf == 0) load.firstLoneLf = number;
      if (raw.size() < 255) raw += bytes[next];
      else cut = true;
      ++next;
    }
    if (next < bytes.size() && bytes[next] == '\r') {
      ++next;
      if (next < bytes.size() && bytes[next] == '\n') ++next;
    }
    if (cut) load.cutLines.push_back(number);
    const Text255 line = text::Trim(Text255(raw));
    const Text255 upper = text::UpperCase(line);
    stop = upper == ":END";
    if (line.Empty() || line.First() == ';') continue;
    if (line.First() == ':') {
      current = 0;
      for (int c = 1; c <= words::kWordCategoryCount; ++c)
        if (upper == words::CategoryTag(static_cast<WordCategory>(c))) current = c;
      continue;
    }
    if (current == 0) continue;
    std::vector<Entry>& table = load.entries[current - 1];
    if (static_cast<int>(table.size()) < words::CategoryCapacity(static_cast<WordCategory>(current)))
      table.push_back({words::WordText(line).Str(), number});
  }
  return load;
}

void ExpectSameAsPlainLoad(const std::string& contents, const std::string& name) {
  const PlainLoad plain = LoadPlainly(contents);
  text::Diagnostics notes;
  words::LoadWordsFrom(contents, &notes);
  for (int c = 1; c <= words::kWordCategoryCount; ++c) {
    const auto category = static_cast<WordCategory>(c);
    std::vector<Entry> loaded;
    for (int slot = 1; slot <= words::WordCount(category); ++slot)
      loaded.push_back({words::WordEntry(category, slot).Str(), words::WordLine(category, slot)});
    ASSERT_EQ(loaded, plain.entries[c - 1]) << name << ": " << words::CategoryTag(category);
  }
  std::vector<int> cutLines;
  int loneLf = 0;
  for (const text::Diagnostic& note : notes) {
    if (note.kind == std::string("line-cut")) cutLines.push_back(note.line);
    if (note.kind == std::string("lone-lf")) loneLf = note.line;
  }
  EXPECT_EQ(cutLines, plain.cutLines) << name;
  EXPECT_EQ(loneLf, plain.firstLoneLf) << name;
  // Without notes the tables are the same.
  words::LoadWordsFrom(contents, nullptr);
  for (int c = 1; c <= words::kWordCategoryCount; ++c)
    ASSERT_EQ(words::WordCount(static_cast<WordCategory>(c)), static_cast<int>(plain.entries[c - 1].size())) << name;
}

class WordFileReferenceTest : public testing_support::FakePlatformTest {};

TEST_F(WordFileReferenceTest, TheShippedFileLoadsAsTheRulesRead) {
  const std::string contents = testing_support::ShippedFile("ai_words.dat");
  ASSERT_GT(contents.size(), 1000u);
  ExpectSameAsPlainLoad(contents, "ai_words.dat");
}

TEST_F(WordFileReferenceTest, FilesMadeToTripAFasterReader) {
  const std::string longLine(300, 'x');
  struct Case {
    const char* name;
    std::string contents;
  };
  const Case cases[] = {
      {"empty", ""},
      {"no line end at the end", ":NOUN\r\ncat"},
      {"lone LF inside entries", ":NOUN\r\ncat\ndog\r\n\nbird\r\n"},
      {"LF only", ":NOUN\ncat\ndog\n"},
      {"lone CR ends a line", ":NOUN\rcat\rdog\r\r\n"},
      {"CR as the last byte", ":NOUN\r\ncat\r"},
      {"tags in any case and padded", " :noun \r\ncat\r\n\t:Place\r\nzoo\r\n\b:PLACE\b\r\nhome\r\n"},
      {"a tag with more after it", ":NOUN x\r\ncat\r\n:NOUN\r\ndog\r\n"},
      {"unknown tag stops a section", ":NOUN\r\ncat\r\n:NOUNS\r\ndog\r\n:NOUN\r\nemu\r\n"},
      {"end tag in any case", ":NOUN\r\ncat\r\n  :eNd  \r\ndog\r\n"},
      {"end tag inside a longer word", ":NOUN\r\ncat\r\n:ENDING\r\ndog\r\n"},
      {"comments and lines before the first tag",
       "cat\r\n;:NOUN\r\n:NOUN\r\n; a comment\r\n ;not a comment?\r\ncat\r\n"},
      {"blanks and backspaces trimmed", ":NOUN\r\n  \b cat \b  \r\n\b\r\n   \r\n"},
      {"end-of-file mark mid-line", ":NOUN\r\ncat\r\ndo\x1ag\r\nemu\r\n"},
      {"end-of-file mark at a line start", ":NOUN\r\ncat\r\n\x1a\r\ndog\r\n"},
      {"end-of-file mark after CR", ":NOUN\r\ncat\r\x1a\ndog\r\n"},
      {"long entry cut to 21", ":NOUN\r\nabcdefghijklmnopqrstuvwxyz\r\n"},
      {"long line cut to 255", ":NOUN\r\n" + longLine + "\r\n" + longLine + "\ncat\r\ndog\r\n"},
      {"a CR past byte 255", ":NOUN\r\n" + longLine + "\r\n:END\r\n"},
      {"NUL and high bytes", ":NOUN\r\nc\0t\r\n\xe9l\xe8ve\r\n\xff\r\n"s},
      {"over capacity",
       [] {
         std::string s = ":PREP\r\n";
         for (int i = 0; i < 60; ++i) s += "p" + std::to_string(i) + "\r\n";
         return s + ":NOUN\r\ncat\r\n";
       }()},
  };
  for (const Case& c : cases) ExpectSameAsPlainLoad(c.contents, c.name);
}

TEST_F(WordFileReferenceTest, RandomFilesOfTheBytesThatMatter) {
  std::mt19937 rng(7);  // fixed: the same files every run
  const char* const pieces[] = {":NOUN", ":place", " :VERB ", ":END", ":en", ";",
                                "cat",   "Dog",    " ",       "\b",   "\t",  "\r",
                                "\n",    "\r\n",   "\x1a",    "x",    ":",   "abcdefghijklmnopqrstuvwxyz"};
  for (int file = 0; file < 400; ++file) {
    const std::string contents = testing_support::RandomFileOf(rng, pieces, 80);
    ExpectSameAsPlainLoad(contents, "random file " + std::to_string(file) + ": " + testing_support::Visible(contents));
  }
}

}  // namespace
