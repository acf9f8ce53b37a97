// The word database ai_words.dat: twelve word categories loaded once at start-up.
#pragma once

#include <string>

#include "text/text255.h"

namespace words {

// Sets the word unit's fixed settings; runs once before anything else.
void InitWordUnit();
// Reads the word file from the program's own directory. A missing file ends the program with
// status 1 after its message.
void LoadWordFile();
// The directory part of a path, up to and including its last "/"; empty when there is none.
std::string DirectoryOf(const std::string& path);
// The directory of the running executable, or empty when the system does not tell.
std::string ProgramDirectory();

}  // namespace words
