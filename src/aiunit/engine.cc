#include "aiunit/engine.h"

#include <string_view>

#include "aiunit/curse_clock_rules.h"
#include "aiunit/frame.h"
#include "aiunit/main_rules.h"
#include "aiunit/reflect.h"
#include "aiunit/rules.h"
#include "aiunit/statement_rules.h"
#include "console/engine_console.h"
#include "text/strings.h"
#include "words/random.h"

namespace aiunit {

text::Text255 EngineUserName;
text::Text255 EngineName;
text::Text255 EngineInput;
text::Text255 EngineReply;

text::Text255 EngineReflected;
// Five empty texts at first, so that five empty replies from the start count as a repetition.
std::array<text::Text255, 5> ReplyHistory;
bool RestartRequested = false;

namespace {

// Each word is tried in three forms, in this order: with a comma and a blank, with a comma,
// with a blank. The short texts of this file are arrays of characters, not pointers, so that
// the dynamic loader has nothing to relocate in them.
constexpr char InterjectionWords[][8] = {
    "NO", "YES", "NOW", "HEY", "GEE", "WOW", "OK", "OH", "PERHAPS", "MAYBE", "THEN",
};
constexpr char InterjectionEndings[][3] = {", ", ",", " "};

constexpr Reply ShortLineReplies[] = {
    Say("Well, tell me about life."),
    Say("Am I a human?"),
    Say("Tell me about yourself."),
    Say("What do you wish to discuss?"),
    Say("What do you enjoy doing?"),
    Say("Are you my friend?"),
    Say("Well, say something!"),
    Say("Gee, this is fun. (sarcasm)"),
    Say("Do you like computers?"),
    Say("Do you use computers often?"),
    Say("Ho, hum."),
    Say("This is getting boring."),
    Say("Can we talk about something interesting?"),
    Say("Come on, I don't have all day!"),
    Say("Let's get the show on the road!"),
    Say("What's your problem?"),
    Say("Is there anything, anything at all that you would like to talk about?"),
    Say("Maybe we could talk about me?"),
    Say("How's the weather?"),
    Say("Please get on with it."),
    Silence(70),
};
constexpr Rule ShortLineRule[] = {{{Always()}, Draw(ShortLineReplies)}};

constexpr char MonotonyReplies[][48] = {
    "This is getting monotonous.",
    "I'm bored.",
    "Are you bored?",
    "You are getting *very* <hypnotically> sleepy.",
    "I am tired of this.",
    "We seem to be repeating ourselves.",
    "Can we change the subject?",
    "I hate it when this happens.",
    "You are very monotonous.",
    "Stop making me repeat myself.",
};

// The length of the first interjection the line starts with, or 0.
int LeadingInterjection() {
  const std::string_view line = EngineInput.View();
  for (const char* spelt : InterjectionWords) {
    if (line.empty() || line.front() != spelt[0]) continue;  // most fail here, before it is measured
    const std::string_view word = spelt;
    if (!line.starts_with(word)) continue;
    const std::string_view rest = line.substr(word.size());
    for (const std::string_view ending : InterjectionEndings) {
      if (rest.starts_with(ending)) return static_cast<int>(word.size() + ending.size());
    }
  }
  return 0;
}

// Drops leading blanks, a final "." per round and, with even odds per round, the leading
// interjection, until no interjection is left. Returns false when the line was answered
// ("HELLO").
bool NormaliseLine() {
  while (true) {
    if (EngineInput.First() == ' ') EngineInput = text::TrimLeft(EngineInput);
    if (EngineInput.Last() == '.') EngineInput.Truncate(EngineInput.Length() - 1);
    if (EngineInput.StartsWith("HELLO")) {
      EngineReply = "HELLO " + EngineUserName;
      return false;
    }
    int length = LeadingInterjection();
    if (length == 0) return true;
    if (words::Random(2) == 1) EngineInput.Delete(1, length);
  }
}

void RememberReply() {
  for (size_t i = ReplyHistory.size() - 1; i > 0; --i) ReplyHistory[i] = ReplyHistory[i - 1];
  ReplyHistory[0] = text::UpperCase(EngineReply);
}

bool SameReplyFiveTimes() {
  for (const Text255& r : ReplyHistory) {
    if (!(r == ReplyHistory[0])) return false;
  }
  return true;
}

}  // namespace

void ResetEngine() {
  EngineUserName = "";
  EngineName = "";
  EngineInput = "";
  EngineReply = "";
  EngineReflected = "";
  ReplyHistory = {};
  RestartRequested = false;
}

void EngineInit() {
  words::SeedRandomFromClock();
  EngineUserName = "";
  EngineName = "Kivo";
  console::EngineWriteLine("KIVO ZU-Vure v1.01  reply-rule engine, free to share");
}

void EngineProcess() {
  EngineReply = "";
  // One round per pass. Every restart shortens the line or spells out "YOU'RE"/"I'M", which
  // nothing rewrites again, so the passes come to an end.
  while (true) {
    EngineInput = text::UpperCase(EngineInput);
    EngineReflected = EngineInput;
    EngineReflect();
    EngineReflected = text::LowerCase(EngineReflected);

    if (EngineInput.StartsWith("BYE")) {
      EngineReply = "Good-bye! I hope you've enjoyed talking with me!!";
      return;
    }
    if (!NormaliseLine()) return;
    if (EngineInput.Length() < 2) {
      RunRules(TableOf<ShortLineRule>());
      return;
    }

    CurseAndClockRules();
    if (!EngineReply.Empty()) return;

    Outcome o = MainRules();
    if (o == Outcome::kAnswered) return;
    if (o == Outcome::kRestart) continue;

    RestartRequested = false;
    StatementRules();
    if (!RestartRequested) return;
  }
}

void EngineRespond() {
  EngineProcess();
  // The history keeps the replies as made, so a sixth identical one is replaced again.
  RememberReply();
  if (SameReplyFiveTimes()) EngineReply = MonotonyReplies[words::Random(10)];
}

}  // namespace aiunit
