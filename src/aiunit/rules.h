// The rule tables of the engine and the one small interpreter that reads them.
//
// A rule group is an ordered constant table of Rules. A rule holds when any one of its
// triggers holds on the (upper-case) line and its optional condition is true; the first rule
// that holds acts. Its action is either a single reply or a list of replies drawn among with
// one draw ("draw n" is Random(n) + 1, n being the sum of the entries' value counts). A reply
// answers with a text built from fixed words and at most one middle piece, rewrites the line
// and asks the frame to start over, rewrites the line and goes on with the next rule, or
// passes the turn on to the next rule.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "text/text255.h"

namespace aiunit {

using text::Text255;

enum class Match : uint8_t {
  kNone,        // an unused trigger slot
  kIs,          // the whole line equals the phrase
  kStartsWith,  // the line begins with the phrase
  kEndsWith,    // the last character of the line is the phrase's one character
  kAsks,        // the line begins with the phrase and ends with "?"
  kHasNoBlank,  // no character of the line is a blank
  kHasAfter,    // the phrase occurs in the line with at least one character after it
  kAlways,
};

// The texts of the tables are string views that are empty by default: an empty one points
// nowhere, where "" would be a pointer for the dynamic loader to relocate at every start (one
// for every unused trigger slot and every reply without a text before or after its middle).
struct Trigger {
  Match match = Match::kNone;
  std::string_view phrase = {};  // measured when the table is compiled, not at every match
};

constexpr Trigger Is(const char* phrase) { return {Match::kIs, phrase}; }
constexpr Trigger StartsWith(const char* phrase) { return {Match::kStartsWith, phrase}; }
constexpr Trigger EndsWith(const char* mark) { return {Match::kEndsWith, mark}; }
constexpr Trigger Asks(const char* opening) { return {Match::kAsks, opening}; }
constexpr Trigger HasNoBlank() { return {Match::kHasNoBlank, {}}; }
constexpr Trigger HasAfter(const char* phrase) { return {Match::kHasAfter, phrase}; }
constexpr Trigger Always() { return {Match::kAlways, {}}; }

enum class Effect : uint8_t { kAnswer, kRestart, kContinue, kPass };

// Where the middle piece of an answer comes from.
enum class Source : uint8_t {
  kNone,
  kTail,      // EngineReflected from position `from` to its end
  kLine,      // EngineInput from position `from` to its end
  kUserName,  // EngineUserName
  kComputed,  // what `compute` returns (it may also change the engine's names)
};

using TextFn = Text255 (*)();
using RewriteFn = void (*)();

struct Reply {
  Effect effect = Effect::kAnswer;
  std::string_view before = {};
  Source source = Source::kNone;
  int from = 0;
  TextFn compute = nullptr;
  std::string_view after = {};
  int values = 1;  // how many consecutive draw values give this reply
  // Rewrites: cut `cut` characters off the front of the line (and of EngineReflected when
  // `cut_reflected`), then one leading blank when `then_blank`; or run `rewrite` instead.
  int cut = 0;
  bool then_blank = false;
  bool cut_reflected = false;
  RewriteFn rewrite = nullptr;
};

// Answers with the fixed text.
constexpr Reply Say(std::string_view text, int values = 1) { return {.before = text, .values = values}; }
// Answers with the empty text: the turn is answered, with nothing to say.
constexpr Reply Silence(int values) { return {.values = values}; }
// before + the tail of EngineReflected from position k + after.
constexpr Reply Echo(std::string_view before, int k, std::string_view after = {}) {
  return {.before = before, .source = Source::kTail, .from = k, .after = after};
}
// before + EngineInput from position k + after.
constexpr Reply EchoLine(std::string_view before, int k, std::string_view after = {}) {
  return {.before = before, .source = Source::kLine, .from = k, .after = after};
}
constexpr Reply WithUserName(std::string_view before, std::string_view after = {}) {
  return {.before = before, .source = Source::kUserName, .after = after};
}
constexpr Reply Compute(std::string_view before, TextFn fn, std::string_view after = {}, int values = 1) {
  return {.before = before, .source = Source::kComputed, .compute = fn, .after = after, .values = values};
}
// Cuts n characters off the front of the line, then one leading blank if asked, and starts over.
constexpr Reply CutAndRestart(int n, bool then_blank) {
  return {.effect = Effect::kRestart, .cut = n, .then_blank = then_blank};
}
// Cuts n characters off the front of both the line and EngineReflected; the next rule goes on.
constexpr Reply CutAndContinue(int n) { return {.effect = Effect::kContinue, .cut = n, .cut_reflected = true}; }
constexpr Reply RewriteAndRestart(RewriteFn fn, int values = 1) {
  return {.effect = Effect::kRestart, .values = values, .rewrite = fn};
}
// Gives up the turn: the rules after this one are tried.
constexpr Reply Pass(int values = 1) { return {.effect = Effect::kPass, .values = values}; }

struct Action {
  Reply single;
  std::span<const Reply> list;  // when not empty, drawn among; `single` is then unused
};

constexpr Action Answer(const Reply& reply) { return {reply, {}}; }
// The same for a reply that rewrites the line instead of answering.
constexpr Action Do(const Reply& reply) { return {reply, {}}; }
constexpr Action Answer(const char* text) { return {Say(text), {}}; }
constexpr Action Draw(std::span<const Reply> list) { return {{}, list}; }

// A set of bytes, one bit each.
struct ByteSet {
  uint64_t bits[4] = {};
  constexpr void Add(uint8_t b) { bits[b / 64] |= uint64_t{1} << (b % 64); }
  constexpr void AddAll() { bits[0] = bits[1] = bits[2] = bits[3] = ~uint64_t{0}; }
  constexpr bool Has(char c) const {
    const uint8_t b = static_cast<uint8_t>(c);
    return (bits[b / 64] >> (b % 64)) & 1;
  }
};

// The first bytes (At(1), '\0' for the empty line) a line can have for any of the triggers to
// hold. A trigger that does not look at the line's start allows every byte.
constexpr ByteSet FirstBytesOf(const Trigger (&triggers)[16]) {
  ByteSet set;
  for (const Trigger& t : triggers) {
    switch (t.match) {
      case Match::kNone: break;
      case Match::kIs: set.Add(t.phrase.empty() ? 0 : static_cast<uint8_t>(t.phrase.front())); break;
      case Match::kStartsWith:
      case Match::kAsks:
        if (t.phrase.empty()) set.AddAll();
        else set.Add(static_cast<uint8_t>(t.phrase.front()));
        break;
      default: set.AddAll(); break;
    }
  }
  return set;
}

struct Rule {
  Trigger triggers[16];  // any one suffices; the unused slots, all kNone, come last
  Action action;
  bool (*when)() = nullptr;  // an extra condition, when given (a plain test without effects)
  // Worked out from the triggers when the table is compiled, so that most rules are passed
  // over on the line's first byte alone.
  ByteSet first_bytes = FirstBytesOf(triggers);
};

enum class Outcome : uint8_t { kNoRule, kAnswered, kRestart };

// Tries the rules in order and acts on the first that holds (going on after a rewrite-and-
// continue or a pass).
Outcome RunRules(std::span<const Rule> rules);
// Carries out one action as if its rule had just been chosen.
Outcome Act(const Action& action);

// EngineReflected from position k to its end; empty when it is shorter than k.
Text255 Tail(int k);
// EngineInput from position k to its end; empty when it is shorter than k.
Text255 LineFrom(int k);
// A uniform integer from 1 to n.
int DrawNumber(int n);

}  // namespace aiunit
