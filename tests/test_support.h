// Shared helpers for the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/fake_platform.h"
#include "text/text255.h"
#include "visible.h"
#include "words/random.h"

namespace text {
// Lets GoogleTest print texts in failure messages.
template <int N>
void PrintTo(const BoundedText<N>& t, std::ostream* os) {
  *os << '"' << t.View() << '"';
}
}  // namespace text

namespace testing_support {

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
