/*
 * Checks the person-name generator by scripting its two draws, the first choosing the first name
 * and the second the surname.
 */
#include "stories/names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "test_support.h"

namespace {

class PersonNameTest : public testing_support::FakePlatformTest {};

TEST_F(PersonNameTest, FirstNameThenSurnameByTwoDraws) {
  // Marcus stands in both lists, so draws 14 and 12 give it twice.
  const struct {
    uint32_t first, last;
    const char* name;
  } cases[] = {
      {0, 0, "George Washington"}, {14, 12, "Marcus Marcus"}, {19, 19, "Charles Grant"},
      {6, 4, "Kivo Doe"},          {10, 11, "Groucho Marx"},
  };
  for (const auto& c : cases) {
    words::ScriptDraws({c.first, c.last});
    EXPECT_EQ(stories::PersonName(), c.name);
    EXPECT_EQ(words::ScriptedDrawsLeft(), 0);  // no stir, nothing else drawn
  }
}

TEST_F(PersonNameTest, EveryPairIsPossible) {
  std::set<std::string> seen;
  for (uint32_t first = 0; first < 20; ++first)
    for (uint32_t last = 0; last < 20; ++last) {
      words::ScriptDraws({first, last});
      const std::string name = stories::PersonName().Str();
      EXPECT_EQ(name.find(' '), name.rfind(' ')) << name;  // exactly one space
      seen.insert(name);
    }
  // Twenty first names times twenty surnames make 400 different names only if neither list repeats
  // an entry.
  EXPECT_EQ(seen.size(), 400u);
}

}  // namespace
