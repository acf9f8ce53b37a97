// The hint of the fatal report for a missing Dorvish.Nam or Dorvish.dat.
#include "fatal/fatal.h"

#include "test_support.h"

namespace {

class MissingFileHintTest : public testing_support::FakePlatformTest {};

TEST_F(MissingFileHintTest, NamesTheInstalledTemplateFoundFromTheProgramsRealPath) {
  struct Case {
    const char* executable;
    const char* templatePresent;  // the file that exists, or nullptr
    const char* fileName;
    const char* expected;
  };
  const Case cases[] = {
      {"/usr/lib/dorvish/dorvish", "/usr/share/dorvish/Dorvish.dat", "Dorvish.dat",
       "copy the template /usr/share/dorvish/Dorvish.dat into this directory"},
      {"/tmp/p x/lib/dorvish/dorvish", "/tmp/p x/share/dorvish/Dorvish.Nam", "Dorvish.Nam",
       "copy the template /tmp/p x/share/dorvish/Dorvish.Nam into this directory"},
      // Installed program whose templates were removed: no path that does not exist.
      {"/usr/lib/dorvish/dorvish", nullptr, "Dorvish.dat", "a sample Dorvish.dat ships in the data/ folder"},
      // A build tree, and a directory that only ends in the same letters.
      {"/home/me/dorvish/build/dorvish", "/home/me/dorvish/share/dorvish/Dorvish.dat", "Dorvish.dat",
       "a sample Dorvish.dat ships in the data/ folder"},
      {"/opt/xlib/dorvish/dorvish", "/opt/share/dorvish/Dorvish.dat", "Dorvish.dat",
       "a sample Dorvish.dat ships in the data/ folder"},
      {"", nullptr, "Dorvish.Nam", "a sample Dorvish.Nam ships in the data/ folder"},
  };
  for (const Case& c : cases) {
    fake::Reset();
    fake::SetExecutablePath(c.executable);
    if (c.templatePresent) fake::Files()[c.templatePresent] = "Bob\r\n";
    EXPECT_EQ(fatal::MissingFileHint(c.fileName), c.expected) << c.executable;
  }
}

}  // namespace
