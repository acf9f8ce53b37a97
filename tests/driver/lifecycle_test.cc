// The start-up's memory check, the first thing it does.
#include "driver/lifecycle.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

class StartUpTest : public testing_support::FakePlatformTest {};

TEST_F(StartUpTest, TooLittleMemoryIsRefusedBeforeAnythingElse) {
  const struct {
    uint64_t largest;
    int status;          // 2: the check passed and the missing keyword file ended the start
    const char* output;  // all it wrote, or nullptr for anything but the refusal
  } cases[] = {
      {0, 1, "Insufficient memory, need 40000 more bytes.\r\n"},
      {39999, 1, "Insufficient memory, need 1 more bytes.\r\n"},
      {40000, 2, nullptr},
  };
  for (const auto& c : cases) {
    fake::Reset();
    fake::SetExitMode(fake::ExitMode::kThrow);
    fake::SetLargestFreeBlock(c.largest);
    int status = -1;
    try {
      driver::StartUp();
    } catch (const fake::ProgramEnded& ended) {
      status = ended.status;
    }
    EXPECT_EQ(status, c.status) << c.largest;
    if (c.output) {
      EXPECT_EQ(fake::Output(), c.output) << c.largest;
    } else {
      EXPECT_EQ(fake::Output().find("Insufficient"), std::string::npos) << c.largest;
    }
  }
}

}  // namespace
