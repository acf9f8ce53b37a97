// The keyword index against the plain search it replaces: every keyword in file order tried
// with KeywordPos, the first that stands in the line winning.
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "responder/keyword.h"
#include "responder/knowledge.h"
#include "test_support.h"

namespace {

using testing_support::FakePlatformTest;
using text::Text255;

int PlainFirstKeyword(const Text255& line, int16_t& pos) {
  const int count =
      responder::KeywordCount < responder::kKeywordCapacity ? responder::KeywordCount : responder::kKeywordCapacity;
  for (int i = 1; i <= count; ++i) {
    pos = responder::KeywordPos(responder::Keywords[i], line);
    if (pos != 0) return i;
  }
  pos = 0;
  return count;
}

// Bytes from a small alphabet, so that keywords overlap, repeat, nest in each other and meet
// the line at word boundaries and inside words; mixed case, since the search ignores it.
std::string RandomBytes(std::mt19937& rng, int length) {
  static const char kAlphabet[] = "aAbBcC  '?-1";
  std::string s;
  for (int i = 0; i < length; ++i) s += kAlphabet[rng() % (sizeof kAlphabet - 1)];
  return s;
}

// A knowledge file of groups of one to three keywords with one reply each. Blank keyword
// lines make empty keywords; long ones are cut at load; some files pass the 400 keywords.
std::string RandomKnowledgeFile(std::mt19937& rng) {
  std::string file;
  const int groups = 1 + static_cast<int>(rng() % 250);
  for (int g = 0; g < groups; ++g) {
    const int keywords = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < keywords; ++k) {
      const int length = rng() % 40 == 0 ? 0 : rng() % 30 == 0 ? 25 : 1 + static_cast<int>(rng() % 5);
      file += RandomBytes(rng, length) + "\r\n";
    }
    file += "!\r\nREPLY " + std::to_string(g) + "\r\n.\r\n";
  }
  return file;
}

void ExpectSameAsPlainSearch(const Text255& line) {
  int16_t indexed = -1, plain = -1;
  const int i = responder::FirstKeyword(line, indexed);
  const int j = PlainFirstKeyword(line, plain);
  ASSERT_EQ(i, j) << "line \"" << line.View() << "\"";
  ASSERT_EQ(indexed, plain) << "line \"" << line.View() << "\"";
}

class KeywordIndexTest : public FakePlatformTest {};

TEST_F(KeywordIndexTest, FindsWhatThePlainSearchFindsOnRandomFilesAndLines) {
  std::mt19937 rng(20261222);
  for (int file = 0; file < 60; ++file) {
    responder::LoadKnowledgeFrom(RandomKnowledgeFile(rng), nullptr);
    for (int n = 0; n < 300; ++n) {
      const int length = n % 50 == 0 ? 255 : static_cast<int>(rng() % 40);
      ExpectSameAsPlainSearch(Text255(RandomBytes(rng, length)));
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(KeywordIndexTest, FindsWhatThePlainSearchFindsWithTheShippedFile) {
  std::ifstream in(std::string(DORVISH_DATA_DIR) + "/Dorvish.dat", std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  responder::LoadKnowledgeFrom(contents.str(), nullptr);
  ASSERT_GT(responder::KeywordCount, 100);
  // Lines made of the file's own keywords and a few other words, glued in all sorts of ways.
  std::mt19937 rng(7);
  const char* glue[] = {" ", "", ",", "  ", "'", "x", " i ", " you "};
  for (int n = 0; n < 3000; ++n) {
    std::string line;
    const int words = static_cast<int>(rng() % 8);
    for (int w = 0; w < words; ++w) {
      line += glue[rng() % 8];
      line += responder::Keywords[1 + rng() % responder::KeywordCount].View();
    }
    ExpectSameAsPlainSearch(Text255(line));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
