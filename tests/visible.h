// Control bytes made visible, for readable failure messages of the tests.
#pragma once

#include <string>

namespace testing_support {

inline std::string Visible(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '\r') out += "<CR>";
    else if (c == '\n') out += "<LF>\n";
    else if (c == 8) out += "<BS>";
    else if (c < 32 || c >= 127) out += "<" + std::to_string(c) + ">";
    else out += static_cast<char>(c);
  }
  return out;
}

}  // namespace testing_support
