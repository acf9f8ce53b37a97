#include "driver/fatal.h"

#include <cstring>
#include <string>

#include "platform/platform.h"

namespace driver {

void FatalError(std::string_view what, int err, std::string_view hint) {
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
  // Statuses are one byte: an error number that would wrap to 0 must not look like success.
  platform::ExitProgram((err & 0xff) != 0 ? err : 1);
}

std::string MissingFileHint(std::string_view fileName) {
  return "a sample " + std::string(fileName) + " ships in the data/ folder";
}

}  // namespace driver
