// One turn: where the answer to a typed line comes from.
#pragma once

namespace driver {

// Writes "- ", the answer to InputLine and a line break.
void TakeTurn();
// Fills ReplyLine (and may write pieces of its own) for InputLine; a line for which
// InputSpeaksOfCrisis is set gets the pointer to help.
void DispatchTurn();

}  // namespace driver
