/*
 * Defines the globals the driver's functions share; ResetConversationState must repeat each
 * starting value, or one conversation leaks into the next.
 */
#include "driver/state.h"

namespace driver {

Text255 InputLine;
Text255 ReplyLine;
bool QuitRequested = false;
uint8_t PendingQuestion = NoQuestion;
Text255 QuestionText;
bool GuestConversation = false;
std::string GuestTemplates;

void ResetConversationState() {
  InputLine = "";
  ReplyLine = "";
  QuitRequested = false;
  PendingQuestion = NoQuestion;
  QuestionText = "";
  GuestConversation = false;
  GuestTemplates.clear();
}

}  // namespace driver
