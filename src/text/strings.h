// The text operations every subsystem matches and builds its texts with.
#pragma once

#include <cstddef>
#include <string_view>

#include "text/text255.h"

namespace text {

// Case rules cover only the unaccented letters a-z and A-Z; every other byte passes unchanged.
// Inline: the matchers call these once per byte they look at.
inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

Text255 UpperCase(Text255 s);
// UpperChar on every byte in place, eight at a time: for whole files read at start-up.
void UpperCaseBytes(char* bytes, size_t count);
Text255 LowerCase(Text255 s);
// Upper-cases the first byte only; a text starting with a blank or digit comes back unchanged.
Text255 Capitalize(Text255 s);
// A text of exactly n spaces.
Text255 Spaces(uint8_t n);
// The blanks trimmed are exactly the space and byte 8; tabs and other controls stay.
Text255 TrimLeft(Text255 s);
Text255 TrimRight(Text255 s);
Text255 Trim(Text255 s);
// Trim on bytes in place: the part of s between its leading and trailing blanks, not copied.
std::string_view TrimView(std::string_view s);
// The first (last) n bytes, the whole text when it is not longer than n, and the empty text
// when n is zero or negative. Callers compute n arithmetically and rely on that.
Text255 LeftStr(Text255 s, int n);
Text255 RightStr(Text255 s, int n);

}  // namespace text
