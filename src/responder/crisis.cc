#include "responder/crisis.h"

#include "responder/crisis_scorer.h"

namespace responder {

// The rows catch what they were written for, exactly and with their exclusions; the scorer
// catches the ways of saying it that no row foresaw. Either one answering is enough: the check
// leans towards answering.
bool SpeaksOfCrisis(const text::Text255& line) { return RowsSpeakOfCrisis(line) || ScorerSpeaksOfCrisis(line); }

}  // namespace responder
