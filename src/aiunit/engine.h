// The reply-rule engine: answers one line by ordered rule tables.
#pragma once

#include "text/text255.h"

namespace aiunit {

extern text::Text255 EngineUserName;  // the user's name as the engine knows it
extern text::Text255 EngineName;      // the persona's name
extern text::Text255 EngineInput;     // the line to answer (the engine rewrites it)
extern text::Text255 EngineReply;     // the answer, possibly empty

// Seeds the shared generator, empties EngineUserName, names the persona Kivo and writes the
// engine's banner line. Runs once, first.
void EngineInit();
// Answers EngineInput into EngineReply (possibly empty), rewriting EngineInput as it works.
// May change EngineUserName and EngineName, and writes the two lines of "TIME AND DATE" itself.
void EngineRespond();

// Puts the engine's state back as a fresh process has it (empty texts and reply history, no
// restart pending), for the tests and fuzz targets that hold many conversations in one process.
void ResetEngine();

}  // namespace aiunit
