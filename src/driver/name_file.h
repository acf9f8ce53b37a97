// The remembered name of the last user, in Dorvish.Nam in the current directory.
#pragma once

#include <string>

#include "text/text255.h"

namespace driver {

extern const char* const kNameFileName;  // "Dorvish.Nam"

// The first line of a name file's contents: the bytes before the first carriage return or byte
// 26, at most 255 of them. A lone line feed is an ordinary byte.
text::Text255 FirstNameLine(const std::string& contents);

// The first line of Dorvish.Nam. A file that cannot be read is fatal.
text::Text255 LoadUserName();
// Replaces Dorvish.Nam by the name and CR LF; the file holds the old name or the new one, whole,
// at every moment. A failed write is fatal and leaves the old file in place.
void SaveUserName(const text::Text255& name);

}  // namespace driver
