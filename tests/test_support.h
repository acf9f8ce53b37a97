// Shared helpers for the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/fake_platform.h"
#include "text/text255.h"
#include "words/random.h"

namespace text {
// Lets GoogleTest print texts in failure messages.
template <int N>
void PrintTo(const BoundedText<N>& t, std::ostream* os) {
  *os << '"' << t.View() << '"';
}
}  // namespace text

namespace testing_support {

// Control bytes made visible, for readable failure messages.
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

// A fresh fake platform and no scripted draws before every test.
class FakePlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    words::ClearScriptedDraws();
    words::SetRandomSeed(12345);
  }
};

}  // namespace testing_support
