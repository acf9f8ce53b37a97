/*
 * Ends a turn with a question drawn from a table, filled with words by the story code. What it
 * leaves in the conversation state makes the next typed line count as an answer.
 */
#include "driver/topic.h"

#include "console/wrap.h"
#include "driver/state.h"
#include "stories/pieces.h"
#include "stories/story.h"
#include "text/strings.h"
#include "words/random.h"

namespace driver {

namespace {

using enum stories::Piece;

struct TopicQuestion {
  stories::Row question;
  uint8_t pending;  // the kind of question it leaves pending
};

// The nine questions in draw order.
constexpr TopicQuestion kTopicQuestions[9] = {
    {{"What are you afraid of? "}, OpenQuestion},
    {{"Do you like ", Adjective, " ", Plural, "? "}, YesNoQuestion},
    {{"Have you ever seen ", NounWithArticle, "? "}, YesNoQuestion},
    {{"Have you ever met ", FreshPersonName, "? "}, YesNoQuestion},
    {{"Are you ", AdjectiveWithArticle, " ", Noun, "? "}, YesNoQuestion},
    {{"Are you ", PastVerb, " by ", Adjective, " ", Plural, "? "}, YesNoQuestion},
    {{"Are you afraid of ", Plural, "? "}, YesNoQuestion},
    {{"I hate it when ", Adjective, " ", Plural, " ", Verb, " me. Don't you? "}, YesNoQuestion},
    {{"Do you like ", FreshPersonName, "? "}, YesNoQuestion},
};

}  // namespace

// The answer must be written before ReplyLine is cleared, or it would be lost; the question itself
// is written later by TakeTurn.
void AskTopicQuestion() {
  stories::TellStory(ReplyLine, 2);
  console::WriteWrapped(ReplyLine);
  const TopicQuestion& question = kTopicQuestions[words::Random(9)];
  ReplyLine = "";
  stories::AppendRow(ReplyLine, question.question, stories::Cast());
  PendingQuestion = question.pending;
  // Each table row ends in a space, dropped here so that a reminder can close its quotes right
  // after the question mark.
  QuestionText = text::LeftStr(ReplyLine, ReplyLine.Length() - 1);
}

}  // namespace driver
