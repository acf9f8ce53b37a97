// The remembered name of the last user, in Dorvish.Nam in the current directory, and the folder
// a guest conversation reads its templates from instead.
#pragma once

#include <string>

#include "text/text255.h"

namespace driver {

extern const char* const kNameFileName;  // "Dorvish.Nam"

// The first line of a name file's contents: the bytes before the first carriage return or byte
// 26, at most 255 of them. A lone line feed is an ordinary byte.
text::Text255 FirstNameLine(const std::string& contents);

// Where the conversation reads Dorvish.Nam and Dorvish.dat: empty for the working directory;
// in a guest conversation the folder of the templates, ending in '/' (the one --guest=DIR named,
// or the installed one). A guest conversation of a program that is not installed and names no
// folder is fatal, as a missing template is.
std::string DataFolder();

// The first line of Dorvish.Nam in the folder (ending in '/'), or in the working directory when
// folder is empty. A file that cannot be read is fatal.
text::Text255 LoadUserName(const std::string& folder = std::string());
// Replaces Dorvish.Nam by the name and CR LF; the file holds the old name or the new one, whole,
// at every moment. A failed write is fatal and leaves the old file in place.
void SaveUserName(const text::Text255& name);

}  // namespace driver
