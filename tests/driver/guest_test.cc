// The guest conversation (--guest, --guest=DIR): the name file's template and the keyword file
// read from a folder of templates, the name kept in memory, no file written, whatever is typed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/lifecycle.h"
#include "driver/state.h"
#include "test_support.h"

namespace {

using testing_support::ShippedFile;
using testing_support::Visible;

// The layout the build installs (lib/dorvish/ and share/dorvish/, or the games layout).
const std::string kInstalledProgram = std::string("/usr/") + DORVISH_PROGRAM_SUBDIR + "/dorvish";
const std::string kInstalledTemplates = std::string("/usr/") + DORVISH_TEMPLATE_SUBDIR + "/";
const std::string kBuildTree = "/home/me/dorvish/build/dorvish";

// What a run may have written: the names of the files there are (a new one, a temporary one)
// and what every name file holds.
std::string Written() {
  std::string written;
  for (const auto& [path, contents] : fake::Files()) {
    written += path + "\n";
    if (path.ends_with("Dorvish.Nam")) written += "  holds " + Visible(contents) + "\n";
  }
  return written;
}

class GuestTest : public testing_support::FakePlatformTest {
 protected:
  // A program at executable with its word file beside it and a working directory that holds
  // a conversation of its own (Eve's), which a guest must neither read nor touch.
  void SetUpProgram(const std::string& executable) {
    fake::Reset();
    fake::SetExitMode(fake::ExitMode::kThrow);
    fake::SetExecutablePath(executable);
    fake::Files()[executable.substr(0, executable.rfind('/') + 1) + "ai_words.dat"] = ShippedFile("ai_words.dat");
    fake::Files()["Dorvish.Nam"] = "Eve\r\n";
    fake::Files()["Dorvish.dat"] = "HMM\r\n!\r\nThe working directory's reply.\r\n.\r\n";
  }
  void SetUpTemplates(const std::string& folder) {
    fake::Files()[folder + "Dorvish.Nam"] = "Bob\r\n";
    fake::Files()[folder + "Dorvish.dat"] = ShippedFile("Dorvish.dat");
  }
  // Handles the command line, then runs the program on the keys; the exit status.
  int Run(const std::vector<std::string>& args, const std::string& keys) {
    EXPECT_EQ(driver::HandleCommandLine(args), -1) << fake::ErrorOutput();
    fake::SetInput(keys);
    try {
      return driver::RunProgram();
    } catch (const fake::ProgramEnded& ended) {
      return ended.status;
    }
  }
};

TEST_F(GuestTest, ConversesFromTheTemplatesAndKeepsTheNameInMemoryOnly) {
  struct Case {
    std::vector<std::string> args;
    std::string executable;
    std::string templates;  // the folder the name is read from ("" for the working directory)
    std::string answers;    // to the name questions
    const char* greeted;
  };
  const Case cases[] = {
      {{"--guest=/srv/guest"}, kBuildTree, "/srv/guest/", "yes\r", "Bob"},
      {{"--guest=/srv/guest/"}, kBuildTree, "/srv/guest/", "no\rZed\r", "Zed"},
      {{"--guest=data"}, kBuildTree, "data/", "no\rZed\r", "Zed"},
      {{"--guest"}, kInstalledProgram, kInstalledTemplates, "yes\r", "Bob"},
      {{"--guest"}, kInstalledProgram, kInstalledTemplates, "Nope\rZed\r", "Zed"},
      // Without the option the working directory's files are read and the new name is saved.
      {{}, kInstalledProgram, "", "no\rZed\r", "Zed"},
  };
  for (const Case& c : cases) {
    const std::string row = c.args.empty() ? "no option" : c.args[0] + " answering " + Visible(c.answers);
    SetUpProgram(c.executable);
    if (!c.templates.empty()) SetUpTemplates(c.templates);
    const std::string before = Written();

    EXPECT_EQ(Run(c.args, c.answers + "bye\r"), 0) << row << "\n" << fake::ErrorOutput();
    const std::string& out = fake::Output();
    EXPECT_NE(out.find(c.templates.empty() ? "- Are you Eve?" : "- Are you Bob?"), std::string::npos) << row;
    EXPECT_NE(out.find("- Greetings, " + std::string(c.greeted) + "!"), std::string::npos) << row;
    EXPECT_NE(out.find("- Goodbye! See you later!"), std::string::npos) << row;
    if (c.templates.empty()) {
      EXPECT_EQ(fake::Files()["Dorvish.Nam"], "Zed\r\n") << row;
    } else {
      EXPECT_EQ(Written(), before) << row;
    }
  }
}

// A guest ends as today's conversation ends when its files are missing: the same one line on
// standard error, but naming the template's whole path, and the same status; nothing written.
TEST_F(GuestTest, MissingOrUnreadableTemplatesAreOneLineNamingTheFile) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string executable;
    std::string missing;     // a template left out
    std::string unreadable;  // a template that may not be read
    int status;
    std::string error;
  };
  const Case cases[] = {
      {"no name template",
       {"--guest=/srv/guest"},
       kBuildTree,
       "/srv/guest/Dorvish.Nam",
       "",
       2,
       "dorvish: cannot read /srv/guest/Dorvish.Nam: No such file or directory (error 2)\n"},
      {"no keyword template",
       {"--guest=/srv/guest"},
       kBuildTree,
       "/srv/guest/Dorvish.dat",
       "",
       2,
       "dorvish: cannot read /srv/guest/Dorvish.dat: No such file or directory (error 2)\n"},
      {"unreadable name template",
       {"--guest=/srv/guest"},
       kBuildTree,
       "",
       "/srv/guest/Dorvish.Nam",
       13,
       "dorvish: cannot read /srv/guest/Dorvish.Nam: Permission denied (error 13)\n"},
      {"unreadable keyword template",
       {"--guest=/srv/guest"},
       kBuildTree,
       "",
       "/srv/guest/Dorvish.dat",
       13,
       "dorvish: cannot read /srv/guest/Dorvish.dat: Permission denied (error 13)\n"},
      {"installed templates removed",
       {"--guest"},
       kInstalledProgram,
       kInstalledTemplates + "Dorvish.Nam",
       "",
       2,
       "dorvish: cannot read " + kInstalledTemplates + "Dorvish.Nam: No such file or directory (error 2)\n"},
      {"no installed templates to find",
       {"--guest"},
       kBuildTree,
       "",
       "",
       2,
       "dorvish: cannot read the installed Dorvish.Nam: No such file or directory (error 2); this dorvish is "
       "not installed: name the templates' folder with --guest=DIR\n"},
  };
  for (const Case& c : cases) {
    SetUpProgram(c.executable);
    SetUpTemplates(c.args[0] == "--guest" ? kInstalledTemplates : "/srv/guest/");
    fake::Files().erase(c.missing);
    if (!c.unreadable.empty()) fake::Unreadable()[c.unreadable] = true;
    const std::string before = Written();

    EXPECT_EQ(Run(c.args, "no\rZed\rbye\r"), c.status) << c.what;
    EXPECT_EQ(fake::ErrorOutput(), c.error) << c.what;
    EXPECT_EQ(fake::Output().find("Greetings"), std::string::npos) << c.what;
    EXPECT_EQ(Written(), before) << c.what;
  }
}

// The option is forgotten with the rest of the conversation's state.
TEST_F(GuestTest, ResetForgetsTheGuest) {
  EXPECT_EQ(driver::HandleCommandLine({"--guest=/srv/guest"}), -1);
  EXPECT_TRUE(driver::GuestConversation);
  fake::Reset();
  EXPECT_FALSE(driver::GuestConversation);
  EXPECT_EQ(driver::GuestTemplates, "");
}

}  // namespace
