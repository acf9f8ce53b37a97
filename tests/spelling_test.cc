// The spelling harness itself: if it split words wrongly or hunspell printed nothing, the
// checks of the shipped data would pass without looking at anything.
#include "spelling.h"

#include <gtest/gtest.h>

namespace {

TEST(Spelling, WordsKeepInnerApostrophesAndHyphensOnly) {
  EXPECT_EQ(spelling::WordsOf("- Don't, said the mother-in-law... 'Twas 3 cats' -ly!"),
            (std::set<std::string>{"Don't", "said", "the", "mother-in-law", "Twas", "cats", "ly"}));
}

TEST(Spelling, EitherDictionaryPassesAWordAndNeitherPassesAMisspeltOne) {
  std::set<std::string> misspelt;
  std::string error;
  ASSERT_TRUE(spelling::FindMisspelt(
      {"colour", "color", "Teapots", "mother-in-law", "swallowwed", "tooths", "knowlege"}, misspelt, error))
      << error;
  EXPECT_EQ(misspelt, (std::set<std::string>{"knowlege", "swallowwed", "tooths"}));
}

}  // namespace
