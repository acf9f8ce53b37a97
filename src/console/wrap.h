// Wrapped output of the program's own sentences: pieces written one after another flow on as
// one paragraph, wrapped at word boundaries.
#pragma once

#include <cstdint>

#include "text/text255.h"

namespace console {

extern int16_t OutColumn;  // the counted column (from 1) the next wrapped character takes
extern uint8_t WrapWidth;  // the line width for wrapping
extern char LastOutChar;   // the last non-space character WriteWrapped wrote; '\0' for none yet

// Writes the text wrapped at WrapWidth, then one space. A lower-case first letter is raised
// when the previous piece ended with one of ! , - . : ; ?
void WriteWrapped(const text::Text255& s);

}  // namespace console
