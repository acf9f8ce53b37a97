// dorvish-check: reads the keyword file and the word file with the program's own loaders and
// reports, line by line, everything the program would make of them other than what they say.
#pragma once

#include <string>
#include <vector>

#include "text/diagnostics.h"

namespace checker {

// Loads the contents of a keyword file into the responder's tables and gives the loader's
// notes followed by the checker's own: keywords that can never win, replies without a letter
// or digit, a last group that is not a general one, general replies that quote the user, a file
// without keywords. In line order.
text::Diagnostics CheckKnowledge(const std::string& contents);
// Loads the contents of a word file into the word tables and gives the loader's notes followed
// by the checker's own: placeholder characters that look meant as plain text, and "[" marks
// that stand before no placeholder. In line order.
text::Diagnostics CheckWords(const std::string& contents);

// One diagnostic in the GNU form "FILE:LINE: warning: message"; a note on the whole file
// (line 0) as "FILE: error: message".
std::string FormatDiagnostic(const text::Diagnostic& d);

// The word file the program itself reads: ai_words.dat beside this executable, or, when there
// is none there, in the program's directory of an installed tree (bin/../lib/dorvish/).
std::string DefaultWordFilePath();

// The whole command: arguments without the program name. Writes the report to standard output
// (usage errors to standard error) and gives the exit status: 0 clean, 1 only warnings, 2
// errors or a wrong command line.
int RunChecker(const std::vector<std::string>& args);

}  // namespace checker
