// The interpreter's first-byte filter: a rule is passed over on the line's first byte only when
// none of its triggers could hold on such a line.
#include "aiunit/rules.h"

#include <gtest/gtest.h>

#include "aiunit/engine.h"

namespace {

using aiunit::Rule;

TEST(RuleFirstBytes, PassesOverOnlyLinesNoTriggerCouldHoldOn) {
  struct Case {
    Rule rule;
    const char* line;
    bool answered;
  };
  const Case cases[] = {
      {{{aiunit::Is("WHY")}, aiunit::Answer("A")}, "WHY", true},
      {{{aiunit::Is("WHY")}, aiunit::Answer("A")}, "HOW", false},
      {{{aiunit::Is("")}, aiunit::Answer("A")}, "", true},  // the empty line's "first byte" is '\0'
      {{{aiunit::Is("")}, aiunit::Answer("A")}, "X", false},
      {{{aiunit::StartsWith("")}, aiunit::Answer("A")}, "ANY", true},
      {{{aiunit::StartsWith("")}, aiunit::Answer("A")}, "", true},
      {{{aiunit::Asks("")}, aiunit::Answer("A")}, "OK?", true},
      {{{aiunit::StartsWith("I "), aiunit::Asks("DO ")}, aiunit::Answer("A")}, "DO YOU?", true},
      {{{aiunit::StartsWith("I "), aiunit::Asks("DO ")}, aiunit::Answer("A")}, "I AM", true},
      {{{aiunit::StartsWith("I "), aiunit::Asks("DO ")}, aiunit::Answer("A")}, "YOU", false},
      // Triggers that look elsewhere in the line let every first byte through.
      {{{aiunit::Is("NO"), aiunit::EndsWith("?")}, aiunit::Answer("A")}, "WHO?", true},
      {{{aiunit::HasAfter("CAT")}, aiunit::Answer("A")}, "MY CAT IS", true},
      {{{aiunit::HasNoBlank()}, aiunit::Answer("A")}, "ZZZ", true},
      {{{aiunit::Always()}, aiunit::Answer("A")}, "", true},
      {{{}, aiunit::Answer("A")}, "ANY", false},  // no triggers at all
  };
  for (const Case& c : cases) {
    aiunit::EngineInput = c.line;
    aiunit::EngineReply = "";
    const aiunit::Outcome o = aiunit::RunRules({&c.rule, 1});
    EXPECT_EQ(o == aiunit::Outcome::kAnswered, c.answered) << "line \"" << c.line << "\"";
  }
}

}  // namespace
