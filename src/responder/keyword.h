// The keyword responder: replies from the knowledge file with the user's words quoted back.
#pragma once

#include <cstdint>

#include "text/text255.h"

namespace responder {

// Fills reply with an answer built from the knowledge file for driver::InputLine, whose trailing
// punctuation it strips.
void KeywordReply(text::Text255& reply);
// 1-based position where keyword stands in line as a whole word or phrase (case ignored), or 0.
int16_t KeywordPos(const text::Text255& keyword, const text::Text255& line);
// True when word occurs in line as a whole word, ignoring case and surrounding blanks.
bool ContainsWord(const text::Text255& line, const text::Text255& word);
// Appends "." unless the reply ends in ! . or ?, then one space.
void PunctuateReply(text::Text255& reply);

}  // namespace responder
