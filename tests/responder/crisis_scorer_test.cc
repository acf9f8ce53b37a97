// How the crisis scorer reads a line: the features the program and the trainer share.
#include "responder/crisis_scorer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
// 3- and 4-grams and those across the blank before it, its class if the lexicon holds it, and the pair of its class
// with each class of the words just before; an empty line has the one pair of its start and end.
TEST(CrisisScorer, CountsEachFeatureOfAWord) {
  EXPECT_EQ(Features("").size(), 1u);
  // " KMS ": the word, two pairs, three 3-grams, two 4-grams and its class.
  EXPECT_EQ(Features("kms").size(), 9u);
  // "NOW" adds the same, a pair of words, a pair of classes and the grams across the blank,
  // "S N", "MS N" and "S NO".
  EXPECT_EQ(Features("kms now").size(), 1 + 8 + 9 + 3u);
  // "XQZ" has no class, and no pair of classes with "KMS".
  EXPECT_EQ(Features("kms xqz").size(), 1 + 8 + 7 + 3u);
  for (uint32_t b : Features("the longest word of all: pneumonoultramicroscopic")) {
    EXPECT_LT(b, static_cast<uint32_t>(responder::kScorerBuckets));
  }
}

// A word takes the class of the lexicon's entry it is, or of the longest entry ending in '*'
// that it starts with; a whole-word entry is only that word.
TEST(CrisisScorer, ReadsTheClassOfAWordFromTheLexicon) {
  using namespace responder::scorer_detail;
  struct Case {
    const char* word;
    uint8_t kind;
  };
  const Case cases[] = {
      {"ROPE", kMeans},     {"ROPES", kMeans},        // an entry ending in '*'
      {"TRAIN", kMeans},    {"TRAINING", 0},          // a whole word, and nothing longer
      {"HOPEFUL", kWant},   {"HOPELESSLY", kBurden},  // the longest entry it starts with
      {"I", kSelf},         {"IN", 0},                // one letter
      {"OD", kMeans},       {"ODD", 0},               // two
      {"UNALIVED", kSlang}, {"KMS", kSlang},          // what people type online
      {"DONT", kNegation},  {"XQZ", 0},               // and a word no entry starts
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadUpperWord(c.word, static_cast<int>(std::string_view(c.word).size())).kind, c.kind) << c.word;
  }
}

// Two classes pair when the first is one of the kClassWindow words before the second, so
// that a means said a few words after "I" counts as said of oneself, in any words.
TEST(CrisisScorer, PairsTheClassesOfWordsNearEachOther) {
  using namespace responder::scorer_detail;
  const uint32_t selfAndMeans = Bucket('P', kSelf, kMeans);
  const auto has = [](std::string_view line, uint32_t bucket) {
    const std::vector<uint32_t> f = Features(line);
    return std::find(f.begin(), f.end(), bucket) != f.end();
  };
  EXPECT_TRUE(has("i have the tablets", selfAndMeans));
  EXPECT_TRUE(has("i have the blister tablets", selfAndMeans));  // 4 words back
  EXPECT_FALSE(has("i have all the blister tablets", selfAndMeans));
  EXPECT_FALSE(has("tablets for i", selfAndMeans));  // in that order only
  EXPECT_TRUE(has("me and a noose", selfAndMeans));  // other words of both classes
  EXPECT_FALSE(has("we have the tablets", selfAndMeans));
}

// The letter grams are read from the words joined by single blanks, a blank before the first
// and after the last: each word's own, its start and end marked, and those across the blank
// between two words, whatever stands between them and however each ends or starts away from it.
TEST(CrisisScorer, ReadsLetterGramsOfTheWordsJoinedByBlanks) {
  using namespace responder::scorer_detail;
  struct Case {
    const char* line;
    const char* gram;
    bool has;
  };
  const Case cases[] = {
      {"kill myself", "L M", true}, {"skill myslef", "LL M", true},  // away from the blank
      {"ok kill me", "L ME", true}, {"kill... me", "L ME", true},    // marks are one blank
      {"killmyself", "L M", false}, {"kill me", "LL M", true},       // a blank inside
      {"kms", " KMS", true},        {"kms", "KMS ", true},           // a word's start and end
      {"kms", "KMS", true},         {"i", " I ", true},              // a word of one letter
      {"a b c", " B ", true},       {"a b c", "A B ", true},
      {"kms now", "S NO", true},    {"kms now", "MS  ", false},  // one blank between words
      {"Kms'", " KMS", true},       {"kms", " kms", false},      // upper-cased, apostrophes dropped
  };
  for (const Case& c : cases) {
    const std::string_view g = c.gram;
    const uint32_t bucket = GramBucket(static_cast<int>(g.size()), PackedGram(g));
    const std::vector<uint32_t> f = Features(c.line);
    EXPECT_EQ(std::find(f.begin(), f.end(), bucket) != f.end(), c.has) << c.line << ": \"" << c.gram << '"';
  }
}

// Two buckets share a byte of the table, four bits each: every level comes back as it went in,
// whichever the other bucket holds, and the levels run in order with nothing at the middle.
TEST(CrisisScorer, KeepsTwoWeightsInAByte) {
  using namespace responder::scorer_detail;
  for (int even : responder::kScorerLevels) {
    for (int odd : responder::kScorerLevels) {
      const unsigned char pair = PackedWeights(even, odd);
      EXPECT_EQ(UnpackedWeight(pair, 10), even) << even << " beside " << odd;
      EXPECT_EQ(UnpackedWeight(pair, 11), odd) << odd << " beside " << even;
    }
  }
  const auto* levels = std::begin(responder::kScorerLevels);
  EXPECT_EQ(std::adjacent_find(levels, std::end(responder::kScorerLevels), std::greater_equal<int>()),
            std::end(responder::kScorerLevels))
      << "the levels must rise";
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
