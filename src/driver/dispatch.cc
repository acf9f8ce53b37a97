#include "driver/dispatch.h"

#include <iterator>
#include <string_view>

#include "aiunit/engine.h"
#include "console/console.h"
#include "console/wrap.h"
#include "driver/state.h"
#include "driver/topic.h"
#include "responder/crisis.h"
#include "responder/keyword.h"
#include "stories/story.h"
#include "text/strings.h"
#include "words/random.h"

namespace driver {

namespace {

enum SentenceKind { kStatement = 1, kQuestion = 2, kExclamation = 3 };

// The final marks, looked at in this order; each takes off at most one character of what the
// earlier ones left, and the last one that matched decides the kind.
struct FinalMark {
  char mark;
  SentenceKind kind;
};
constexpr FinalMark kFinalMarks[] = {
    {'.', kStatement},
    {'?', kQuestion},
    {'!', kExclamation},
    {',', kStatement},
};

// The settling answers by the draw r in 0..4, each with its trailing space.
struct SettlingAnswers {
  std::string_view openAnswered;
  std::string_view yes;
  std::string_view no;
  std::string_view nag;
};
constexpr SettlingAnswers kSettlingAnswers[] = {
    {"Really? Is that so. ", "Me too. ", "Me neither. ", "You didn't answer my question. "},
    {"How interesting! ", "You too eh? ", "I didn't think so. ", "Can you answer my question please? "},
    {"I thought so. ", "I thought so. ", "I agree. ", "Please answer my question. "},
    {"Very interesting. ", "I agree. ", "Very interesting. ", "Answer the question. "},
    {"That's nice. ", "Interesting. ", "I knew you'd say that. ", "My question was simple, please answer. "},
};
constexpr uint32_t kSettlingDraw = std::size(kSettlingAnswers);

constexpr const char* kDefaultAnswer = "I don't fully understand. ";
constexpr const char* kSpeakUp = "Speak up.";
constexpr const char* kAnswerFirst = "I asked you a question. Please answer it.";
// A story follows a settled question or an ordinary answer one time in this many.
constexpr uint16_t kStoryOdds = 2;

void SettlePendingQuestion() {
  const uint8_t q = PendingQuestion;
  PendingQuestion = NoQuestion;
  const SettlingAnswers& answers = kSettlingAnswers[words::Random(kSettlingDraw)];
  if (q == OpenQuestion) {
    ReplyLine = answers.openAnswered;
  } else if (responder::ContainsWord(InputLine, "YES")) {
    ReplyLine = answers.yes;  // a line with both words counts as YES
  } else if (responder::ContainsWord(InputLine, "NO")) {
    ReplyLine = answers.no;
  } else {
    PendingQuestion = YesNoQuestion;
    ReplyLine = answers.nag;
    console::WriteWrapped(ReplyLine);
    ReplyLine = "I asked you \"" + QuestionText + "\"";
    return;
  }
  stories::TellStory(ReplyLine, kStoryOdds);
}

void AnswerOrdinaryLine() {
  if (words::Random(2) == 0) {
    responder::KeywordReply(InputLine, ReplyLine);
  } else {
    aiunit::EngineInput = InputLine;
    aiunit::EngineRespond();
    ReplyLine = aiunit::EngineReply;
  }
  responder::PunctuateReply(ReplyLine);
  if (words::Random(3) == 0) {
    AskTopicQuestion();
  } else {
    stories::TellStory(ReplyLine, kStoryOdds);
  }
}

}  // namespace

void TakeTurn() {
  console::WriteText("- ");
  DispatchTurn();
  console::WriteWrapped(ReplyLine);
  console::NewLine();
}

void DispatchTurn() {
  // The "- " just written is not counted: a reply's first line may run two columns longer.
  console::OutColumn = 1;
  ReplyLine = kDefaultAnswer;

  // Someone who speaks of suicide, self-harm or wanting to die gets the plain pointer to help
  // before anything else: no draw, no story, no question, no nag. A pending question is dropped
  // so that nothing stands between them and leaving or simply talking. The check was made once,
  // as the line was read (ReadUserLine).
  if (InputSpeaksOfCrisis) {
    ReplyLine = responder::kCrisisReply;
    PendingQuestion = NoQuestion;
    return;
  }

  Text255 u = text::UpperCase(InputLine);
  SentenceKind kind = kStatement;
  for (const FinalMark& m : kFinalMarks) {
    if (u.Last() == m.mark) {
      u.Truncate(u.Length() - 1);
      kind = m.kind;
    }
  }

  if (u.Empty()) {
    ReplyLine = kSpeakUp;
    return;
  }
  if (PendingQuestion != NoQuestion && kind == kQuestion) {
    ReplyLine = kAnswerFirst;
    return;
  }
  // Drawn on every turn that gets here, whatever the kind, so the draws line up the same way.
  if (words::Random(4) == 0 && kind == kQuestion) {
    ReplyLine = "";
    stories::TellStory(ReplyLine, 0);
    return;
  }
  if (PendingQuestion != NoQuestion) {
    SettlePendingQuestion();
    return;
  }
  AnswerOrdinaryLine();
}

}  // namespace driver
