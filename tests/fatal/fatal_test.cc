// The fatal report: where it starts on the screen, and its hint for a missing Dorvish.Nam or
// Dorvish.dat.
#include "fatal/fatal.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "test_support.h"

namespace {

class FatalReportTest : public testing_support::FakePlatformTest {
 protected:
  void SetUp() override {
    FakePlatformTest::SetUp();
    fatal::NoteOutputByte('\n', 0);  // whatever an earlier test left on the line
  }
};

constexpr const char* kReport = "dorvish: cannot read Dorvish.dat: No such file or directory (error 2)\n";

TEST_F(FatalReportTest, EndsAStartedOutputLineBeforeTheReport) {
  struct Case {
    const char* name;
    const char* before;    // what the console wrote before the report
    const char* expected;  // standard output after it
  };
  const Case cases[] = {
      {"mid-line", "Hold on one moment while I do something. I'll be\r\nright back. ",
       "Hold on one moment while I do something. I'll be\r\nright back. \r\n"},
      {"prompt only", ">", ">\r\n"},
      {"at a line start", "KIVO\r\n", "KIVO\r\n"},
      {"after an empty line", "\r\n\r\n", "\r\n\r\n"},
      {"nothing written", "", ""},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fatal::NoteOutputByte('\n', 0);
    console::WriteText(c.before);
    fatal::WriteFatalReport("cannot read Dorvish.dat", ENOENT);
    EXPECT_EQ(fake::Output(), c.expected) << c.name;
    EXPECT_EQ(fake::ErrorOutput(), kReport) << c.name;
  }
}

// A failed write marks standard output as gone for the rest of the run, so this runs in a child.
TEST_F(FatalReportTest, WritesNothingMoreToAFailedOutput) {
  EXPECT_EXIT(
      {
        console::WriteText("right");
        fatal::NoteOutputByte(' ', EPIPE);  // as the console notes a write that failed
        fatal::WriteFatalReport("cannot write to standard output", EPIPE);
        std::exit(fake::Output() == "right" && fake::ErrorOutput().find("(error 32)") != std::string::npos ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

class MissingFileHintTest : public testing_support::FakePlatformTest {};

// The layout the build installs (bin/, lib/dorvish/, share/dorvish/ or the games layout).
const std::string kProgram = std::string("/") + DORVISH_PROGRAM_SUBDIR + "/dorvish";
const std::string kTemplates = std::string("/") + DORVISH_TEMPLATE_SUBDIR + "/";

TEST_F(MissingFileHintTest, NamesTheInstalledTemplateFoundFromTheProgramsRealPath) {
  struct Case {
    std::string executable;
    std::string templatePresent;  // the file that exists, or empty
    const char* fileName;
    std::string expected;
  };
  const Case cases[] = {
      {"/usr" + kProgram, "/usr" + kTemplates + "Dorvish.dat", "Dorvish.dat",
       "copy the template /usr" + kTemplates + "Dorvish.dat into this directory"},
      {"/tmp/p x" + kProgram, "/tmp/p x" + kTemplates + "Dorvish.Nam", "Dorvish.Nam",
       "copy the template /tmp/p x" + kTemplates + "Dorvish.Nam into this directory"},
      // Installed program whose templates were removed: no path that does not exist.
      {"/usr" + kProgram, "", "Dorvish.dat", "a sample Dorvish.dat ships in the data/ folder"},
      // A build tree, and a directory that only ends in the same letters.
      {"/home/me/dorvish/build/dorvish", "/home/me/dorvish" + kTemplates + "Dorvish.dat", "Dorvish.dat",
       "a sample Dorvish.dat ships in the data/ folder"},
      {"/opt/x" + kProgram.substr(1), "/opt" + kTemplates + "Dorvish.dat", "Dorvish.dat",
       "a sample Dorvish.dat ships in the data/ folder"},
      {"", "", "Dorvish.Nam", "a sample Dorvish.Nam ships in the data/ folder"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::SetExecutablePath(c.executable);
    if (!c.templatePresent.empty()) fake::Files()[c.templatePresent] = "Bob\r\n";
    EXPECT_EQ(fatal::MissingFileHint(c.fileName), c.expected) << c.executable;
  }
}

}  // namespace
