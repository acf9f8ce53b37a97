// What the keyboard's bytes mean to the line editor. Terminals send some keys as several bytes
// (cursor and function keys, Alt with a key) and a UTF-8 terminal sends typographic punctuation
// as several bytes too; the line editor acts on single bytes. Here each key becomes what the
// person typing means by it: a key that means nothing to the line editor gives nothing at all,
// a typographic mark gives its plain characters, and every other byte comes as it is.
#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// A typographic mark, as phone keyboards, word processors and "smart quotes" type it, and the
// plain characters the program reads in its place.
struct PlainMark {
  char32_t codePoint;
  std::string_view plain;
};

// Every mark read as plain, in code point order. The page sends its keys as typed, as UTF-8, and
// relies on this being the whole table.
inline constexpr PlainMark kPlainMarks[] = {
    {U'\u00A0', " "},    // no-break space
    {U'\u2013', "-"},    // en dash
    {U'\u2014', "-"},    // em dash
    {U'\u2018', "'"},    // left single quotation mark
    {U'\u2019', "'"},    // right single quotation mark, the apostrophe of "don't"
    {U'\u201A', "'"},    // single low-9 quotation mark
    {U'\u201C', "\""},   // left double quotation mark
    {U'\u201D', "\""},   // right double quotation mark
    {U'\u201E', "\""},   // double low-9 quotation mark
    {U'\u2026', "..."},  // horizontal ellipsis: three characters, each one of the line's
    {U'\u2032', "'"},    // prime
    {U'\u2033', "\""},   // double prime
    {U'\u2212', "-"},    // minus sign
};

// The longest escape sequence read as one key, ESC included. Terminals send at most about 20
// bytes for a key (a mouse report, a key with modifiers); what comes after this many is read
// as typed, so a stray ESC [ cannot swallow much of a paste.
inline constexpr int kLongestEscapeSequence = 32;

// What one key gives the line editor: one to three bytes, or instead the news that the program
// was stopped and continued (platform::kResumedAfterStop).
struct Keystroke {
  bool resumed = false;
  int length = 0;
  char bytes[3] = {};
};

// Reads the next key, waiting for it, and passes over every key that gives nothing:
// - ESC starts an escape sequence when more bytes arrive with it (platform::InputByteWaiting):
//   ESC [ with parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F) and a final byte
//   (0x40-0x7E); ESC O the same way (mostly one final byte); the Linux console's ESC [ [ and
//   a letter; ESC and any other printable or non-ASCII byte (Alt with a key). Each is dropped
//   whole. A byte that cannot continue the sequence ends it and is read as a key of its own,
//   so Enter or Backspace is never lost; ESC ESC drops the first and reads on from the second.
//   Only bytes that have already arrived are taken into a sequence, never more than
//   kLongestEscapeSequence, and Escape pressed alone gives nothing: the key after it counts.
// - A byte from 0x80 up starts a UTF-8 character: a mark of kPlainMarks gives its plain
//   characters, any other character nothing. A malformed or cut-off sequence gives nothing
//   and the byte that broke it is read as a key of its own.
// - Every other byte comes as it is: the line editor decides what it means.
// The end of the input ends the program as the interrupt key does (status 255, nothing saved).
Keystroke ReadKeystroke();

}  // namespace console
