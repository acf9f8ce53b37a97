// The hint of the fatal report for a missing Dorvish.Nam or Dorvish.dat.
#include "driver/fatal.h"

#include <string>

#include "test_support.h"

namespace {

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
    EXPECT_EQ(driver::MissingFileHint(c.fileName), c.expected) << c.executable;
  }
}

}  // namespace
