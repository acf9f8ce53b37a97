// The engine's working state behind its four shared texts, and the frame that answers one
// line. Only the engine's own files and its tests use this header.
#pragma once

#include <array>

#include "text/text255.h"

namespace aiunit {

extern text::Text255 EngineReflected;              // lower-case copy of the line, pronouns reflected
extern std::array<text::Text255, 5> ReplyHistory;  // last five replies, upper-cased, newest first
extern bool RestartRequested;                      // StatementRules rewrote the line and wants a new pass

// Answers EngineInput into EngineReply by the rule groups, pass after pass until a rule answers.
void EngineProcess();

}  // namespace aiunit
