#include "aiunit/rules.h"

#include <string_view>

#include "aiunit/engine.h"
#include "aiunit/frame.h"
#include "words/random.h"

namespace aiunit {

namespace {

// StartsWith with the first byte compared in line: most phrases fail on it.
bool BeginsWith(const Text255& line, std::string_view phrase) {
  return phrase.empty() || (line.First() == phrase.front() && line.StartsWith(phrase));
}

bool Holds(const Trigger& t) {
  const Text255& line = EngineInput;
  const std::string_view phrase = t.phrase;
  switch (t.match) {
    case Match::kNone: return false;
    case Match::kIs: return line.Length() == static_cast<int>(phrase.size()) && BeginsWith(line, phrase);
    case Match::kStartsWith: return BeginsWith(line, phrase);
    case Match::kEndsWith: return !line.Empty() && line.Last() == phrase.front();
    case Match::kAsks: return BeginsWith(line, phrase) && line.Last() == '?';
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

bool RuleHolds(const Rule& rule) {
  if (!rule.first_bytes.Has(EngineInput.First())) return false;
  if (rule.when != nullptr && !rule.when()) return false;
  for (const Trigger& t : rule.triggers) {
    if (t.match == Match::kNone) break;  // the rest are unused slots too
    if (Holds(t)) return true;
  }
  return false;
}

const Reply& Choose(const Action& action) {
  if (action.list.empty()) return action.single;
  int total = 0;
  for (const Reply& r : action.list) total += r.values;
  // A list of one value needs no draw; every other list takes exactly one.
  int value = total > 1 ? DrawNumber(total) : 1;
  for (const Reply& r : action.list) {
    if (value <= r.values) return r;
    value -= r.values;
  }
  return action.list.back();
}

Text255 Middle(const Reply& r) {
  switch (r.source) {
    case Source::kNone: return Text255();
    case Source::kTail: return Tail(r.from);
    case Source::kLine: return LineFrom(r.from);
    case Source::kUserName: return EngineUserName;
    case Source::kComputed: return r.compute();
  }
  return Text255();
}

void CutFront(Text255& s, int n, bool then_blank) {
  s.Delete(1, n);
  if (then_blank && s.First() == ' ') s.Delete(1, 1);
}

void Rewrite(const Reply& r) {
  if (r.rewrite != nullptr) {
    r.rewrite();
    return;
  }
  CutFront(EngineInput, r.cut, r.then_blank);
  if (r.cut_reflected) CutFront(EngineReflected, r.cut, r.then_blank);
}

}  // namespace

Text255 Tail(int k) { return EngineReflected.From(k); }
Text255 LineFrom(int k) { return EngineInput.From(k); }

int DrawNumber(int n) { return static_cast<int>(words::Random(static_cast<uint32_t>(n))) + 1; }

Outcome Act(const Action& action) {
  const Reply& r = Choose(action);
  switch (r.effect) {
    case Effect::kAnswer: {
      Text255 middle = Middle(r);
      EngineReply = r.before + middle + r.after;
      return Outcome::kAnswered;
    }
    case Effect::kRestart: Rewrite(r); return Outcome::kRestart;
    case Effect::kContinue: Rewrite(r); return Outcome::kNoRule;
    case Effect::kPass: return Outcome::kNoRule;
  }
  return Outcome::kNoRule;
}

Outcome RunRules(std::span<const Rule> rules) {
  for (const Rule& rule : rules) {
    if (!RuleHolds(rule)) continue;
    Outcome o = Act(rule.action);
    if (o != Outcome::kNoRule) return o;
  }
  return Outcome::kNoRule;
}

}  // namespace aiunit
