// The interpreter's first-byte filter: a rule is passed over on the line's first byte only when
// none of its triggers could hold on such a line.
#include "aiunit/rules.h"

#include <gtest/gtest.h>

#include "aiunit/engine.h"

namespace {

using aiunit::Answer;
using aiunit::Rule;

// The rules of the cases, each a table of its own, compiled as the engine's tables are.
constexpr Rule kIsWhy[] = {{{aiunit::Is("WHY")}, Answer("A")}};
constexpr Rule kIsEmpty[] = {{{aiunit::Is("")}, Answer("A")}};
constexpr Rule kStartsWithEmpty[] = {{{aiunit::StartsWith("")}, Answer("A")}};
constexpr Rule kAsksEmpty[] = {{{aiunit::Asks("")}, Answer("A")}};
constexpr Rule kIOrDo[] = {{{aiunit::StartsWith("I "), aiunit::Asks("DO ")}, Answer("A")}};
constexpr Rule kNoOrQuestion[] = {{{aiunit::Is("NO"), aiunit::EndsWith("?")}, Answer("A")}};
constexpr Rule kHasCat[] = {{{aiunit::HasAfter("CAT")}, Answer("A")}};
constexpr Rule kNoBlank[] = {{{aiunit::HasNoBlank()}, Answer("A")}};
constexpr Rule kAlways[] = {{{aiunit::Always()}, Answer("A")}};
constexpr Rule kNoTriggers[] = {{{}, Answer("A")}};

TEST(RuleFirstBytes, PassesOverOnlyLinesNoTriggerCouldHoldOn) {
  struct Case {
    aiunit::RuleTableView (*rule)();
    const char* line;
    bool answered;
  };
  const Case cases[] = {
      {aiunit::TableOf<kIsWhy>, "WHY", true},
      {aiunit::TableOf<kIsWhy>, "HOW", false},
      {aiunit::TableOf<kIsEmpty>, "", true},  // the empty line's "first byte" is '\0'
      {aiunit::TableOf<kIsEmpty>, "X", false},
      {aiunit::TableOf<kStartsWithEmpty>, "ANY", true},
      {aiunit::TableOf<kStartsWithEmpty>, "", true},
      {aiunit::TableOf<kAsksEmpty>, "OK?", true},
      {aiunit::TableOf<kIOrDo>, "DO YOU?", true},
      {aiunit::TableOf<kIOrDo>, "I AM", true},
      {aiunit::TableOf<kIOrDo>, "YOU", false},
      // Triggers that look elsewhere in the line let every first byte through.
      {aiunit::TableOf<kNoOrQuestion>, "WHO?", true},
      {aiunit::TableOf<kHasCat>, "MY CAT IS", true},
      {aiunit::TableOf<kNoBlank>, "ZZZ", true},
      {aiunit::TableOf<kAlways>, "", true},
      {aiunit::TableOf<kNoTriggers>, "ANY", false},  // no triggers at all
  };
  for (const Case& c : cases) {
    aiunit::EngineInput = c.line;
    aiunit::EngineReply = "";
    const aiunit::Outcome o = aiunit::RunRules(c.rule());
    EXPECT_EQ(o == aiunit::Outcome::kAnswered, c.answered) << "line \"" << c.line << "\"";
  }
}

}  // namespace
