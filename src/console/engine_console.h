// The rule engine's own small console: its line writer and the clock and calendar texts.
// It writes to the same standard output as the main console but keeps no column.
#pragma once

#include <cstdint>

#include "text/text255.h"

namespace console {

using text::Text255;

// Writes the text unchanged, as WriteText does. The rule engine writes only through these two,
// never through the main console's functions, so its output (which keeps no column and never
// wraps) has one way out that can change without touching the engine.
void EngineWriteText(const Text255& s);
// The text and a line end, joined as one text: at 254 bytes the line feed is cut off, at 255
// both line-end bytes are.
void EngineWriteLine(const Text255& s);

Text255 IntToStr(int32_t n);
// The last two characters of a longer text, "0" + s for one character, s itself otherwise.
Text255 TwoDigits(const Text255& s);
// "HH:MM:SS AM" or "HH:MM:SS PM", the hour on the 24-hour clock.
Text255 TimeText();
// "MM/DD/YY".
Text255 DateText();

}  // namespace console
