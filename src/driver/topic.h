// The program's own questions.
#pragma once

namespace driver {

// Writes the answer so far (after a story chance), then puts a new question in ReplyLine and
// marks it pending in PendingQuestion and QuestionText.
void AskTopicQuestion();

}  // namespace driver
