#include "fatal/fatal.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"

// Where an installed copy keeps its pieces, relative to the install prefix. The install rules
// pass the layout they use; these defaults match them.
#ifndef DORVISH_PROGRAM_SUBDIR
#define DORVISH_PROGRAM_SUBDIR "lib/dorvish"
#endif
#ifndef DORVISH_TEMPLATE_SUBDIR
#define DORVISH_TEMPLATE_SUBDIR "share/dorvish"
#endif

namespace fatal {

namespace {

bool outputLineOpen = false;  // standard output holds bytes after its last line feed
bool outputFailed = false;    // a write to standard output has failed: write nothing more there

// The installed template of fileName, or empty when the program does not run from an installed
// layout or the template is not there.
std::string InstalledTemplate(std::string_view fileName) {
  const std::string folder = InstalledTemplateFolder();
  if (folder.empty()) return std::string();
  const std::string path = folder + std::string(fileName);
  std::string contents;
  return platform::ReadWholeFile(path, contents) == 0 ? path : std::string();
}

}  // namespace

std::string InstalledTemplateFolder() {
  const std::string program = platform::ExecutablePath();
  const std::string programDir = program.substr(0, program.rfind('/') + 1);
  const std::string suffix = std::string(DORVISH_PROGRAM_SUBDIR) + "/";
  if (programDir.size() <= suffix.size() ||
      programDir.compare(programDir.size() - suffix.size(), suffix.size(), suffix) != 0 ||
      programDir[programDir.size() - suffix.size() - 1] != '/') {
    return std::string();
  }
  return programDir.substr(0, programDir.size() - suffix.size()) + DORVISH_TEMPLATE_SUBDIR + "/";
}

void WriteFatalReport(std::string_view what, int err, std::string_view hint) {
  // Back to the terminal's own settings first, so that the report's line feed also returns the
  // carriage and the shell's next prompt starts at the left.
  platform::RestoreConsole();
  if (outputLineOpen && !outputFailed) {
    outputLineOpen = false;
    // Straight to the platform: a failure here has nowhere left to be reported.
    if (platform::WriteOutputByte('\r') == 0) platform::WriteOutputByte('\n');
  }
  std::string line = "dorvish: ";
  line += what;
  line += ": ";
  line += std::strerror(err);
  line += " (error " + std::to_string(err) + ")";
  if (!hint.empty()) {
    line += "; ";
    line += hint;
  }
  platform::WriteErrorLine(line);
}

void FatalError(std::string_view what, int err, std::string_view hint) {
  WriteFatalReport(what, err, hint);
  // Statuses are one byte: an error number that would wrap to 0 must not look like success.
  platform::ExitProgram((err & 0xff) != 0 ? err : 1);
}

namespace {

// The report of a failed allocation is made without allocating: the terminal put back, a line
// of standard output that was begun ended, and a fixed line.
void OutOfMemory() {
  platform::RestoreConsole();
  if (outputLineOpen && !outputFailed && platform::WriteOutputByte('\r') == 0) platform::WriteOutputByte('\n');
  platform::WriteErrorLine("dorvish: out of memory: Cannot allocate memory (error 12)");
  platform::ExitProgram(ENOMEM);
}

}  // namespace

void ReportOutOfMemory() { std::set_new_handler(OutOfMemory); }

void FatalDataFileError(std::string_view fileName, int err, std::string_view folder) {
  if (!folder.empty()) FatalError("cannot read " + std::string(folder) + std::string(fileName), err);
  FatalError("cannot read " + std::string(fileName), err, err == ENOENT ? MissingFileHint(fileName) : std::string());
}

std::string MissingFileHint(std::string_view fileName) {
  std::string installed = InstalledTemplate(fileName);
  if (!installed.empty()) return "copy the template " + installed + " into this directory";
  return "a sample " + std::string(fileName) + " ships in the data/ folder";
}

void NoteOutputByte(uint8_t byte, int err) {
  if (err != 0) outputFailed = true;
  else outputLineOpen = byte != '\n';
}

void ResetFatal() {
  outputLineOpen = false;
  outputFailed = false;
}

}  // namespace fatal
