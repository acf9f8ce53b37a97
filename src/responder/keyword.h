// The keyword responder: replies from the knowledge file with the user's words quoted back.
#pragma once

#include <cstdint>

#include "text/text255.h"

namespace responder {

// Fills reply with an answer built from the knowledge file for the user's line, whose trailing
// punctuation it strips (the driver passes its InputLine, which the turn keeps shortened).
void KeywordReply(text::Text255& input, text::Text255& reply);
// Indexes the keyword table for the search; the loader calls it after every load.
void BuildKeywordIndex();
// The number of the first keyword in file order that stands in line as a whole word or phrase
// (case ignored), with its position in pos: the same as trying KeywordPos with every keyword in
// turn. A line without any gives the last keyword's number and pos 0.
int FirstKeyword(const text::Text255& line, int16_t& pos);
// 1-based position where keyword stands in line as a whole word or phrase (case ignored), or 0.
int16_t KeywordPos(const text::Text255& keyword, const text::Text255& line);
// True when word occurs in line as a whole word, ignoring case and surrounding blanks.
bool ContainsWord(const text::Text255& line, const text::Text255& word);
// Appends "." unless the reply ends in ! . or ?, then one space.
void PunctuateReply(text::Text255& reply);

}  // namespace responder
