/*
 * Reads and saves the user name through the fake platform's file map, then checks the two failures
 * that end the program. The EXPECT_EXIT cases run the call in a child process, so the test itself
 * survives the exit.
 */
#include "driver/name_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "test_support.h"

namespace {

using testing_support::FakePlatformTest;

class NameFileTest : public FakePlatformTest {};

TEST_F(NameFileTest, FirstLineOfTheFile) {
  struct Case {
    std::string contents;
    std::string name;
  };
  // An empty file gives an empty name, not an error. The 300-byte line is cut to 255, and spaces
  // at both ends stay part of the name.
  const Case cases[] = {
      {"Bob\r\n", "Bob"},
      {"Bob", "Bob"},
      {"Bob\r\nAnn\r\n", "Bob"},
      {"", ""},
      {std::string(300, 'n') + "\r\n", std::string(255, 'n')},
      // A lone line feed is an ordinary byte; only a carriage return or byte 26 ends the line.
      {"Bob\nAnn\nEve", "Bob\nAnn\nEve"},
      {"Bob\x1a"
       "Ann\r\n",
       "Bob"},
      {"  Ann \r\n", "  Ann "},
  };
  for (const Case& c : cases) {
    fake::Files()["Dorvish.Nam"] = c.contents;
    EXPECT_EQ(driver::LoadUserName().Str(), c.name) << testing_support::Visible(c.contents);
  }
}

TEST_F(NameFileTest, SaveWritesTheNameAndALineEnd) {
  // The second line is there to show that a save replaces the whole file, not just its first line.
  fake::Files()["Dorvish.Nam"] = "Old\r\nsecond line\r\n";
  driver::SaveUserName("  Ann ");
  EXPECT_EQ(fake::Files()["Dorvish.Nam"], "  Ann \r\n");
}

TEST_F(NameFileTest, MissingFileIsFatalWithStatusTwo) {
  EXPECT_EXIT(driver::LoadUserName(), ::testing::ExitedWithCode(2),
              "dorvish: cannot read Dorvish\\.Nam: No such file or directory \\(error 2\\)");
}

TEST_F(NameFileTest, FailedSaveIsFatalAndKeepsTheOldName) {
  fake::Files()["Dorvish.Nam"] = "Old\r\n";
  fake::FailNextReplace(ENOSPC);
  // The exit status is the error number itself, here ENOSPC.
  EXPECT_EXIT(driver::SaveUserName("New"), ::testing::ExitedWithCode(ENOSPC),
              "cannot write Dorvish\\.Nam: No space left on device \\(error 28\\)");
  EXPECT_EQ(fake::Files()["Dorvish.Nam"], "Old\r\n");
}

}  // namespace
