// The conversation state: one instance for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "text/text255.h"

namespace driver {

using text::Text255;

constexpr uint8_t NoQuestion = 0;     // nothing pending
constexpr uint8_t OpenQuestion = 1;   // any answer settles it
constexpr uint8_t YesNoQuestion = 2;  // the answer must hold the word YES or NO

extern Text255 InputLine;        // the user's latest line, trimmed, case as typed
extern Text255 ReplyLine;        // what the turn writes last
extern bool QuitRequested;       // the user is leaving
extern uint8_t PendingQuestion;  // NoQuestion, OpenQuestion or YesNoQuestion
extern Text255 QuestionText;     // the last question asked, without its trailing space

// A guest conversation (--guest): Dorvish.Nam and Dorvish.dat are read from a folder of templates
// instead of the working directory and the name is kept in memory only, so no file is written.
extern bool GuestConversation;
extern std::string GuestTemplates;  // the folder --guest=DIR named; empty: the installed templates

// Puts the state back as a fresh process has it (for tests and fuzz targets, which hold many
// conversations in one process).
void ResetConversationState();

}  // namespace driver
