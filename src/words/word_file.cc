#include "words/word_file.h"

#include "console/console.h"
#include "platform/platform.h"

namespace words {

void InitWordUnit() {}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProgramDirectory() { return DirectoryOf(platform::ExecutablePath()); }

// Placeholder until the word database lands: only the missing-file check.
void LoadWordFile() {
  if (!platform::CanOpenReadWrite(ProgramDirectory() + "ai_words.dat")) {
    console::NewLine();
    console::WriteLine("\"AI_WORDS.DAT\" word file missing!");
    console::NewLine();
    platform::ExitProgram(1);
  }
}

}  // namespace words
