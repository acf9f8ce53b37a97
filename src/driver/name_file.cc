/*
 * Carries the user's name between runs: LoadUserName keeps what FirstNameLine cuts from the file,
 * and SaveUserName writes a name back. DataFolder chooses the folder for reading only; saving goes
 * to the working directory. Failures end the program, so callers get no error to check.
 */
#include "driver/name_file.h"

#include <cerrno>

#include "driver/state.h"
#include "fatal/fatal.h"
#include "platform/platform.h"

namespace driver {

const char* const kNameFileName = "Dorvish.Nam";

text::Text255 FirstNameLine(const std::string& contents) {
  size_t end = contents.find_first_of(std::string_view("\r\x1a", 2));
  if (end == std::string::npos) end = contents.size();
  return text::Text255(std::string_view(contents).substr(0, end));
}

std::string DataFolder() {
  if (!GuestConversation) return std::string();
  // LoadUserName appends the file name directly, so "tpl" must become "tpl/".
  if (!GuestTemplates.empty()) return GuestTemplates.back() == '/' ? GuestTemplates : GuestTemplates + "/";
  const std::string installed = fatal::InstalledTemplateFolder();
  if (installed.empty()) {
    fatal::FatalError(std::string("cannot read the installed ") + kNameFileName, ENOENT,
                      "this dorvish is not installed: name the templates' folder with --guest=DIR");
  }
  return installed;
}

text::Text255 LoadUserName(const std::string& folder) {
  std::string contents;
  int err = platform::ReadWholeFile(folder + kNameFileName, contents);
  if (err != 0) fatal::FatalDataFileError(kNameFileName, err, folder);
  return FirstNameLine(contents);
}

void SaveUserName(const text::Text255& name) {
  // FirstNameLine stops at this CR: "Ann" is stored as five bytes and loads as "Ann" again.
  std::string contents = name.Str() + "\r\n";
  int err = platform::ReplaceFile(kNameFileName, contents);
  if (err != 0) fatal::FatalError(std::string("cannot write ") + kNameFileName, err);
}

}  // namespace driver
