// How the crisis scorer reads a line: the features the program and the trainer share.
#include "responder/crisis_scorer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The features of line, each bucket as many times as it occurs, in order.
std::vector<uint32_t> Features(std::string_view line) {
  std::vector<uint32_t> buckets;
  responder::ForEachScorerFeature(line, [&buckets](uint32_t b) { buckets.push_back(b); });
  std::sort(buckets.begin(), buckets.end());
  return buckets;
}

TEST(CrisisScorer, ReadsWordsWhateverTheirCaseApostrophesAndMarks) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"I want to die", "i WANT to DIE", true},          // case
      {"I'm done", "im done", true},                     // apostrophes dropped
      {"don't wake me", "do'n't wake me", true},         // wherever they stand
      {"i want  to die!!!", "i want, to... die", true},  // blanks and marks only end words
      {"  kms", "kms  ", true},                          // at either end
      {"im done", "i m done", false},                    // a blank does end a word
      {"i want to die", "die to want i", false},         // the order of words counts
      {"kms", "kms kms", false},                         // and how often a word comes
      {"rope", "ropes", false},                          // a letter more is another word
      {"pills 50", "pills 500", false},                  // digits are part of a word
      {"ok", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Features(c.a) == Features(c.b), c.same) << '"' << c.a << "\" and \"" << c.b << '"';
  }
}

// A word is read in full: its whole, its pairs with the words beside it, each of its letter
// 3- and 4-grams; an empty line has the one pair of its start and end.
TEST(CrisisScorer, CountsEachFeatureOfAWord) {
  EXPECT_EQ(Features("").size(), 1u);
  // "<KMS>": the word, two pairs, three 3-grams and two 4-grams.
  EXPECT_EQ(Features("kms").size(), 8u);
  // Two words add one pair between them.
  EXPECT_EQ(Features("kms now").size(), 1 + 2 * 7u);
  for (uint32_t b : Features("the longest word of all: pneumonoultramicroscopic")) {
    EXPECT_LT(b, static_cast<uint32_t>(responder::kScorerBuckets));
  }
}

// The whole typed line counts, up to the 255 bytes a text holds, and nothing past them.
TEST(CrisisScorer, ReadsTheWholeLineUpTo255Bytes) {
  const std::string filler(240, 'a');
  EXPECT_NE(Features(filler + " kms"), Features(filler + " kmt"));
  const std::string full = std::string(250, 'b') + " kill";  // exactly 255 bytes
  ASSERT_EQ(full.size(), 255u);
  EXPECT_EQ(Features(full + "ing myself"), Features(full));
}

// Each bucket counts once in a score, so saying the same thing again adds nothing: from the
// second time on, a repeated phrase brings no feature the line does not have already.
TEST(CrisisScorer, ARepeatedPhraseCountsOnce) {
  for (const std::string phrase : {"and then it rained", "my boss shouted at me", "kms"}) {
    const std::string twice = phrase + ", " + phrase;
    const int score = responder::ScorerScore(text::Text255(twice));
    EXPECT_EQ(responder::ScorerScore(text::Text255(twice + ", " + phrase)), score) << phrase;
    EXPECT_EQ(responder::ScorerScore(text::Text255(twice + ", " + twice)), score) << phrase;
  }
}

}  // namespace
