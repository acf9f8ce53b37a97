// The rule tables of the engine and the one small interpreter that reads them.
//
// A rule group is an ordered constant table of Rules. A rule holds when any one of its
// triggers holds on the (upper-case) line and its optional condition is true; the first rule
// that holds acts. Its action is either a single reply or a list of replies drawn among with
// one draw ("draw n" is Random(n) + 1, n being the sum of the entries' value counts). A reply
// answers with a text built from fixed words and at most one middle piece, rewrites the line
// and asks the frame to start over, rewrites the line and goes on with the next rule, or
// passes the turn on to the next rule.
//
// The tables are written as below, rows of Rules with their reply lists, and compiled while
// the program is built (CompileRules) into plain numbers and one block of text: a pointer in a
// constant table is a relocation the dynamic loader applies, writing the page it is on, at
// every start, and the written tables held about a thousand of them over twenty pages. The
// few functions the rows name are gathered into a small table of their own (CompileFunctions),
// the tables' only pointers. A row names only functions defined in its table's own file: the
// compilation compares them, with null and with each other, which GCC's sanitizer builds can
// do only for functions it has seen defined.
#pragma once

#include <array>
#include <cstddef>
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

// The written forms, read only while the tables are compiled.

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

using Condition = bool (*)();

struct Rule {
  Trigger triggers[16];  // any one suffices; the unused slots, all kNone, come last
  Action action;
  Condition when = nullptr;  // an extra condition, when given (a plain test without effects)
};

// ---------------------------------------------------------------------------------------------
// The compiled tables.

// Never defined: a call to it in a table's compilation stops the build, at a table whose text
// or counts outgrow their fields below.
void RuleTableTooLarge();

struct TextSpan {
  uint16_t at = 0;  // into the table's text
  uint8_t size = 0;
};

struct CompiledTrigger {
  Match match = Match::kNone;
  TextSpan phrase;
};

struct CompiledReply {
  Effect effect = Effect::kAnswer;
  Source source = Source::kNone;
  uint8_t from = 0;
  uint8_t values = 1;
  uint8_t cut = 0;
  bool then_blank = false;
  bool cut_reflected = false;
  uint8_t compute = 0;  // 1 + the index of the function in the table's computes, 0 for none
  uint8_t rewrite = 0;  // the same in its rewrites
  TextSpan before;
  TextSpan after;
};

struct CompiledRule {
  // Worked out from the triggers, so that most rules are passed over on the line's first byte.
  ByteSet first_bytes;
  uint16_t first_trigger = 0;
  uint16_t first_reply = 0;
  uint8_t triggers = 0;
  uint8_t replies = 0;  // a single reply is a list of one, which takes no draw
  uint8_t when = 0;     // 1 + the index of the condition in the table's conditions, 0 for none
};

struct RuleSizes {
  size_t rules = 0;
  size_t triggers = 0;
  size_t replies = 0;
  size_t chars = 0;
  size_t computes = 0;  // distinct functions of each kind
  size_t rewrites = 0;
  size_t conditions = 0;
};

template <RuleSizes S>
struct RuleTable {
  std::array<CompiledRule, S.rules> rules{};
  std::array<CompiledTrigger, S.triggers> triggers{};
  std::array<CompiledReply, S.replies> replies{};
  std::array<char, S.chars + 1> text{};
};

template <RuleSizes S>
struct RuleFunctions {
  std::array<TextFn, S.computes> computes{};
  std::array<RewriteFn, S.rewrites> rewrites{};
  std::array<Condition, S.conditions> conditions{};
};

// The replies a rule's action draws among, a single reply being a list of one.
constexpr std::span<const Reply> RepliesOf(const Action& action) {
  return action.list.empty() ? std::span<const Reply>(&action.single, 1) : action.list;
}

constexpr size_t TriggerCount(const Rule& rule) {
  size_t n = 0;
  while (n < std::size(rule.triggers) && rule.triggers[n].match != Match::kNone) ++n;
  return n;
}

// Adds fn to fns[0..n) unless it is there; returns 1 + its index, 0 for no function.
template <typename Fn, size_t N>
constexpr uint8_t FunctionIndex(std::array<Fn, N>& fns, size_t& n, Fn fn) {
  if (fn == nullptr) return 0;
  for (size_t i = 0; i < n; ++i) {
    if (fns[i] == fn) return static_cast<uint8_t>(i + 1);
  }
  if (n >= N || n >= 255) RuleTableTooLarge();
  fns[n++] = fn;
  return static_cast<uint8_t>(n);
}

// The distinct functions of a table, in the order they are first named.
template <size_t C, size_t W, size_t K>
struct FunctionLists {
  std::array<TextFn, C> computes{};
  std::array<RewriteFn, W> rewrites{};
  std::array<Condition, K> conditions{};
  size_t c = 0, w = 0, k = 0;
};

template <size_t C, size_t W, size_t K, size_t N>
constexpr FunctionLists<C, W, K> ListFunctions(const Rule (&rules)[N]) {
  FunctionLists<C, W, K> lists;
  for (const Rule& rule : rules) {
    FunctionIndex(lists.conditions, lists.k, rule.when);
    for (const Reply& r : RepliesOf(rule.action)) {
      FunctionIndex(lists.computes, lists.c, r.compute);
      FunctionIndex(lists.rewrites, lists.w, r.rewrite);
    }
  }
  return lists;
}

template <size_t N>
constexpr RuleSizes RuleSizesOf(const Rule (&rules)[N]) {
  RuleSizes sizes;
  sizes.rules = N;
  for (const Rule& rule : rules) {
    sizes.triggers += TriggerCount(rule);
    for (size_t t = 0; t < TriggerCount(rule); ++t) sizes.chars += rule.triggers[t].phrase.size();
    for (const Reply& r : RepliesOf(rule.action)) {
      ++sizes.replies;
      sizes.chars += r.before.size() + r.after.size();
    }
  }
  // Room for 64 distinct functions of each kind, more than any table names.
  constexpr size_t kRoom = 64;
  const auto lists = ListFunctions<kRoom, kRoom, kRoom>(rules);
  sizes.computes = lists.c;
  sizes.rewrites = lists.w;
  sizes.conditions = lists.k;
  return sizes;
}

template <size_t N>
constexpr TextSpan AddText(std::array<char, N>& text, size_t& used, std::string_view s) {
  if (used + s.size() > UINT16_MAX || s.size() > UINT8_MAX) RuleTableTooLarge();
  const TextSpan span{static_cast<uint16_t>(used), static_cast<uint8_t>(s.size())};
  for (char c : s) text[used++] = c;
  return span;
}

constexpr uint8_t Small(int n) {
  if (n < 0 || n > UINT8_MAX) RuleTableTooLarge();
  return static_cast<uint8_t>(n);
}

template <RuleSizes S, size_t N>
constexpr RuleTable<S> CompileRules(const Rule (&rules)[N]) {
  static_assert(S.triggers <= UINT16_MAX && S.replies <= UINT16_MAX);
  const auto fns = ListFunctions<S.computes, S.rewrites, S.conditions>(rules);
  auto index = [](const auto& list, auto fn) -> uint8_t {
    if (fn == nullptr) return 0;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i] == fn) return static_cast<uint8_t>(i + 1);
    }
    return 0;
  };
  RuleTable<S> table;
  size_t t = 0, r = 0, chars = 0;
  for (size_t i = 0; i < N; ++i) {
    const Rule& rule = rules[i];
    CompiledRule& out = table.rules[i];
    out.first_bytes = FirstBytesOf(rule.triggers);
    out.when = index(fns.conditions, rule.when);
    out.first_trigger = static_cast<uint16_t>(t);
    out.triggers = Small(static_cast<int>(TriggerCount(rule)));
    for (size_t k = 0; k < TriggerCount(rule); ++k) {
      table.triggers[t++] = {rule.triggers[k].match, AddText(table.text, chars, rule.triggers[k].phrase)};
    }
    const std::span<const Reply> replies = RepliesOf(rule.action);
    out.first_reply = static_cast<uint16_t>(r);
    out.replies = Small(static_cast<int>(replies.size()));
    for (const Reply& in : replies) {
      CompiledReply& reply = table.replies[r++];
      reply.effect = in.effect;
      reply.source = in.source;
      reply.from = Small(in.from);
      reply.values = rule.action.list.empty() ? 1 : Small(in.values);
      reply.cut = Small(in.cut);
      reply.then_blank = in.then_blank;
      reply.cut_reflected = in.cut_reflected;
      reply.compute = index(fns.computes, in.compute);
      reply.rewrite = index(fns.rewrites, in.rewrite);
      reply.before = AddText(table.text, chars, in.before);
      reply.after = AddText(table.text, chars, in.after);
    }
  }
  return table;
}

template <RuleSizes S, size_t N>
constexpr RuleFunctions<S> CompileFunctions(const Rule (&rules)[N]) {
  const auto lists = ListFunctions<S.computes, S.rewrites, S.conditions>(rules);
  return {lists.computes, lists.rewrites, lists.conditions};
}

// ---------------------------------------------------------------------------------------------
// The interpreter, at run time, over a view of a table made where it is used (made in a
// function, the addresses are computed in the code and need no relocation).

struct RuleTableView {
  std::span<const CompiledRule> rules;
  const CompiledTrigger* triggers;
  const CompiledReply* replies;
  const char* text;
  const TextFn* computes;
  const RewriteFn* rewrites;
  const Condition* conditions;
};

template <RuleSizes S>
RuleTableView ViewOf(const RuleTable<S>& table, const RuleFunctions<S>& fns) {
  return {table.rules,         table.triggers.data(), table.replies.data(), table.text.data(),
          fns.computes.data(), fns.rewrites.data(),   fns.conditions.data()};
}

// A written table, compiled once while the program is built, and a view of it.
template <const auto& Rules>
struct Compiled {
  static constexpr RuleSizes kSizes = RuleSizesOf(Rules);
  static constexpr RuleTable<kSizes> kTable = CompileRules<kSizes>(Rules);
  static constexpr RuleFunctions<kSizes> kFunctions = CompileFunctions<kSizes>(Rules);
};

template <const auto& Rules>
RuleTableView TableOf() {
  return ViewOf(Compiled<Rules>::kTable, Compiled<Rules>::kFunctions);
}

enum class Outcome : uint8_t { kNoRule, kAnswered, kRestart };

// Tries the rules in order and acts on the first that holds (going on after a rewrite-and-
// continue or a pass).
Outcome RunRules(const RuleTableView& table);

// EngineReflected from position k to its end; empty when it is shorter than k.
Text255 Tail(int k);
// EngineInput from position k to its end; empty when it is shorter than k.
Text255 LineFrom(int k);
// A uniform integer from 1 to n.
int DrawNumber(int n);

}  // namespace aiunit
