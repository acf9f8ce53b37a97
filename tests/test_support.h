// Shared helpers for the unit tests.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <random>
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

// A fresh program on a fresh scripted platform before every test, with the generator at a
// fixed seed.
class FakePlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    words::SetRandomSeed(12345);
  }
};

// The shipped data file of that name, whole.
inline std::string ShippedFile(const std::string& name) {
  return fake::DiskFile(std::string(DORVISH_DATA_DIR) + "/" + name);
}

// Up to maxPieces pieces drawn from the list, now and then followed by a run of 250 to 269
// bytes, so that some lines pass the 255 bytes a line keeps.
template <size_t N>
std::string RandomFileOf(std::mt19937& rng, const char* const (&pieces)[N], int maxPieces) {
  std::string contents;
  const int count = static_cast<int>(rng() % static_cast<unsigned>(maxPieces));
  for (int i = 0; i < count; ++i) {
    contents += pieces[rng() % N];
    if (rng() % 50 == 0) contents += std::string(250 + rng() % 20, 'y');
  }
  return contents;
}

}  // namespace testing_support
