// What a loader noticed while reading a data file: the program ignores these, the data-file
// checker and the tests print them.
#pragma once

#include <string>
#include <vector>

namespace text {

enum class Severity { kWarning, kError };

struct Diagnostic {
  std::string file;     // the file's name as the user knows it
  int line;             // 1-based line number, 0 for the file as a whole
  Severity severity;    // kError: the program would refuse the file
  std::string kind;     // a short stable tag, e.g. "keyword-cut"
  std::string message;  // one line for a person
};

using Diagnostics = std::vector<Diagnostic>;

}  // namespace text
