// The character console: unbuffered output, one byte per write, and keyboard line entry with
// the program's own echo and editing.
#pragma once

#include <cstdint>

#include "text/text255.h"

namespace console {

using text::Text255;

// Writes one byte unchanged, at once. A failed write is fatal.
void WriteByte(uint8_t b);
// Writes the bytes unchanged, each on its own at once.
void WriteText(const Text255& s);
// Carriage return and line feed.
void NewLine();
// WriteText of the line, then NewLine: the whole-line writes of start-up and shut-down.
void WriteLine(const Text255& s);

// One byte from the keyboard, unechoed, waiting for it. When the input has ended the program
// ends as the interrupt key ends it: at once, status 255, nothing saved. The console's read of
// a single key, kept beside ReadLine for a caller that wants one key (a pause, a one-key
// answer); the program itself reads only whole lines, and ReadLine takes its keys one level
// lower, because it must also see the return from a stop, which ReadKey passes over.
uint8_t ReadKey();
// One typed line of at most maxLength printable bytes, echoed and edited (backspace, Ctrl-X),
// ended by carriage return or Ctrl-N, which is neither stored nor echoed. Its keys come through
// ReadKeystroke (console/keyboard.h): escape sequences give nothing, typographic punctuation its
// plain characters, each one of the line's. Back from a stop (Ctrl-Z) while it waits, it writes a
// line break, the prompt that stood before the line and the characters typed so far, and reads
// on.
Text255 ReadLine(int maxLength);
// The same, and typed receives all that was typed of the line, up to Text255's 255 bytes: the
// line, then what was typed past maxLength, which is neither stored nor echoed. An erase works
// on the line as shown and also forgets what was typed past it: after Backspace or Ctrl-X,
// typed is the line as the screen shows it, and what the person types next follows it.
Text255 ReadLine(int maxLength, Text255& typed);

// Puts the console's state back as a fresh process has it: no bytes on the current line, the
// wrapped output at column 1 of a 60-column line with nothing written. The tests and fuzz
// targets hold many conversations in one process; a line left by one must not come back as
// the prompt of the next.
void ResetConsole();

}  // namespace console
