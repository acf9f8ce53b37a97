/*
 * Loads and saves the user's name as a single line, ending the program when either fails.
 */
#include "driver/name_file.h"

#include "fatal/fatal.h"
#include "platform/platform.h"

namespace driver {

const char* const kNameFileName = "Dorvish.Nam";

text::Text255 FirstNameLine(const std::string& contents) {
  size_t end = contents.find_first_of(std::string_view("\r\x1a", 2));
  // With neither end byte present the whole contents are the name, so an empty file gives an empty
  // name.
  if (end == std::string::npos) end = contents.size();
  return text::Text255(std::string_view(contents).substr(0, end));
}

text::Text255 LoadUserName() {
  std::string contents;
  int err = platform::ReadWholeFile(kNameFileName, contents);
  if (err != 0) fatal::FatalDataFileError(kNameFileName, err);
  return FirstNameLine(contents);
}

void SaveUserName(const text::Text255& name) {
  // Joined as a std::string, since a Text255 would cut the line end off a 255-byte name.
  std::string contents = name.Str() + "\r\n";
  int err = platform::ReplaceFile(kNameFileName, contents);
  if (err != 0) fatal::FatalError(std::string("cannot write ") + kNameFileName, err);
}

}  // namespace driver
