#include "responder/keyword.h"

namespace responder {

// Placeholder until the keyword responder lands: the dispatcher's default answer stays.
void KeywordReply(text::Text255&) {}
int16_t KeywordPos(const text::Text255&, const text::Text255&) { return 0; }
bool ContainsWord(const text::Text255&, const text::Text255&) { return false; }
void PunctuateReply(text::Text255&) {}

}  // namespace responder
