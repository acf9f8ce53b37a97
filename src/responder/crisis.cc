#include "responder/crisis.h"

namespace responder {

bool SpeaksOfCrisis(const text::Text255& line) { return RowsSpeakOfCrisis(line); }

}  // namespace responder
