/*
 * Interprets the compiled rule tables against the line in EngineInput. RunRules walks a table in
 * order; for each rule, RuleHolds tests the line, then Act picks a reply through Choose and either
 * builds EngineReply or rewrites the line. The functions share their state through the engine's
 * global texts, so a rewrite made by one rule is what the following rules test. Positions in these
 * texts count from 1.
 */
#include "aiunit/rules.h"

#include <string_view>

#include "aiunit/engine.h"
#include "aiunit/frame.h"
#include "words/random.h"

namespace aiunit {

namespace {

// StartsWith with the first byte compared in line: most phrases fail on it.
bool BeginsWith(const Text255& line, std::string_view phrase) {
  // An empty phrase matches every line; testing for it first also keeps front() from being called
  // on an empty view, which is undefined.
  return phrase.empty() || (line.First() == phrase.front() && line.StartsWith(phrase));
}

bool Holds(const RuleTableView& table, const CompiledTrigger& t) {
  const Text255& line = EngineInput;
  const std::string_view phrase(table.text + t.phrase.at, t.phrase.size);
  switch (t.match) {
    case Match::kNone: return false;
    case Match::kIs: return line.Length() == static_cast<int>(phrase.size()) && BeginsWith(line, phrase);
    case Match::kStartsWith: return BeginsWith(line, phrase);
    case Match::kEndsWith: return !line.Empty() && line.Last() == phrase.front();
    case Match::kAsks: return BeginsWith(line, phrase) && line.Last() == '?';
    // An empty line has no blank either, so it holds here.
    case Match::kHasNoBlank: return line.View().find(' ') == std::string_view::npos;
    case Match::kHasAfter: {
      // The first occurrence decides: a later one has even less after it.
      size_t at = line.View().find(phrase);
      return at != std::string_view::npos && at + phrase.size() < static_cast<size_t>(line.Length());
    }
    case Match::kAlways: return true;
  }
  return false;
}

bool RuleHolds(const RuleTableView& table, const CompiledRule& rule) {
  if (!rule.first_bytes.Has(EngineInput.First())) return false;
  // The condition runs before the triggers are tried, so it may be called for a rule that then
  // does not hold; it must have no effects.
  if (rule.when != 0 && !table.conditions[rule.when - 1]()) return false;
  for (int i = 0; i < rule.triggers; ++i) {
    if (Holds(table, table.triggers[rule.first_trigger + i])) return true;
  }
  return false;
}

// Walks the list, using up the drawn value. With value counts 5, 1, 1 and a draw of 7, the first
// entry leaves 2, the second leaves 1, and the third is returned.
const CompiledReply& Choose(const RuleTableView& table, const CompiledRule& rule) {
  const std::span<const CompiledReply> list(table.replies + rule.first_reply, rule.replies);
  int total = 0;
  for (const CompiledReply& r : list) total += r.values;
  // A list of one value needs no draw; every other list takes exactly one.
  int value = total > 1 ? DrawNumber(total) : 1;
  for (const CompiledReply& r : list) {
    if (value <= r.values) return r;
    value -= r.values;
  }
  return list.back();
}

std::string_view TextOf(const RuleTableView& table, TextSpan span) { return {table.text + span.at, span.size}; }

Text255 Middle(const RuleTableView& table, const CompiledReply& r) {
  switch (r.source) {
    case Source::kNone: return Text255();
    case Source::kTail: return Tail(r.from);
    case Source::kLine: return LineFrom(r.from);
    case Source::kUserName: return EngineUserName;
    case Source::kComputed: return table.computes[r.compute - 1]();
  }
  return Text255();
}

void CutFront(Text255& s, int n, bool then_blank) {
  s.Delete(1, n);
  if (then_blank && s.First() == ' ') s.Delete(1, 1);
}

void Rewrite(const RuleTableView& table, const CompiledReply& r) {
  if (r.rewrite != 0) {
    table.rewrites[r.rewrite - 1]();
    return;
  }
  CutFront(EngineInput, r.cut, r.then_blank);
  if (r.cut_reflected) CutFront(EngineReflected, r.cut, r.then_blank);
}

// Carries out the action of a rule that holds.
Outcome Act(const RuleTableView& table, const CompiledRule& rule) {
  const CompiledReply& r = Choose(table, rule);
  switch (r.effect) {
    case Effect::kAnswer: {
      Text255 middle = Middle(table, r);
      EngineReply = TextOf(table, r.before) + middle + TextOf(table, r.after);
      return Outcome::kAnswered;
    }
    case Effect::kRestart: Rewrite(table, r); return Outcome::kRestart;
    case Effect::kContinue: Rewrite(table, r); return Outcome::kNoRule;
    case Effect::kPass: return Outcome::kNoRule;
  }
  return Outcome::kNoRule;
}

}  // namespace

Text255 Tail(int k) { return EngineReflected.From(k); }
Text255 LineFrom(int k) { return EngineInput.From(k); }

int DrawNumber(int n) { return static_cast<int>(words::Random(static_cast<uint32_t>(n))) + 1; }

Outcome RunRules(const RuleTableView& table) {
  for (const CompiledRule& rule : table.rules) {
    if (!RuleHolds(table, rule)) continue;
    Outcome o = Act(table, rule);
    // kNoRule also comes back after a pass or a rewrite-and-continue, so the loop goes on. A
    // caller that gets kNoRule from the whole table may therefore find the line already shortened.
    if (o != Outcome::kNoRule) return o;
  }
  return Outcome::kNoRule;
}

}  // namespace aiunit
