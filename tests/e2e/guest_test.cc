// The guest conversation of the real program over a pipe, as the doors run it: the templates
// read from the folder --guest=DIR names, or from the installed ones with --guest, from a working
// directory the program may not write to, and no file made or changed anywhere.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "case_name.h"
#include "e2e/session.h"

namespace {

namespace fs = std::filesystem;

// A scratch tree for one run, removed at the end:
//   cwd/         the working directory, empty and read-only
//   templates/   Dorvish.Nam (Bob) and Dorvish.dat, read-only
//   tmp/         the TMPDIR, empty and open to all
//   prefix/      an installed tree: bin/dorvish -> ../lib/dorvish/dorvish with its word file,
//                and the templates in share/dorvish/ (made by Install)
class GuestTree {
 public:
  GuestTree() {
    char tmpl[] = "/tmp/dorvish-guest-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
      ADD_FAILURE() << "cannot make a scratch directory: " << std::strerror(errno);
      return;
    }
    root_ = tmpl;
    chmod(root_.c_str(), 0755);
    fs::create_directory(Cwd());
    fs::create_directory(Tmp());
    chmod(Tmp().c_str(), 01777);  // as /tmp is: anyone may make a file there
    Templates(Path("templates"));
  }
  ~GuestTree() {
    if (root_.empty()) return;
    std::error_code err;
    for (const auto& entry : fs::recursive_directory_iterator(root_, err))
      if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, err);
    fs::remove_all(root_, err);
    if (err) ADD_FAILURE() << "cannot remove " << root_ << ": " << err.message();
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }
  std::string Cwd() const { return Path("cwd"); }
  std::string Tmp() const { return Path("tmp"); }

  // The installed layout under prefix/, the program linked (or copied) from the build; the
  // program to run.
  std::string Install() {
    const std::string program_dir = Path(std::string("prefix/") + DORVISH_PROGRAM_SUBDIR);
    fs::create_directories(program_dir);
    fs::create_directories(Path("prefix/bin"));
    std::error_code err;
    fs::create_hard_link(DORVISH_BINARY, program_dir + "/dorvish", err);
    if (err) fs::copy_file(DORVISH_BINARY, program_dir + "/dorvish");
    e2e::WriteFile(program_dir + "/ai_words.dat", e2e::ReadFile(std::string(DORVISH_DATA_DIR) + "/ai_words.dat"));
    fs::create_symlink(fs::relative(program_dir + "/dorvish", Path("prefix/bin")), Path("prefix/bin/dorvish"));
    fs::create_directories(Path(std::string("prefix/") + DORVISH_TEMPLATE_SUBDIR));
    Templates(Path(std::string("prefix/") + DORVISH_TEMPLATE_SUBDIR));
    return Path("prefix/bin/dorvish");
  }

  // Every file and folder of the tree with what each file holds: what a run must leave as it
  // found it.
  std::string Contents() const {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      std::string line = entry.path().string();
      if (entry.is_regular_file() && entry.path().filename() != "dorvish")
        line += " " + e2e::Visible(e2e::ReadFile(entry.path()));
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

 private:
  // A read-only folder of the two templates, the name file's naming Bob.
  static void Templates(const std::string& dir) {
    fs::create_directories(dir);
    e2e::WriteFile(dir + "/Dorvish.Nam", "Bob\r\n");
    e2e::WriteFile(dir + "/Dorvish.dat", e2e::ReadFile(std::string(DORVISH_DATA_DIR) + "/Dorvish.dat"));
    chmod((dir + "/Dorvish.Nam").c_str(), 0444);
    chmod((dir + "/Dorvish.dat").c_str(), 0444);
    chmod(dir.c_str(), 0555);
  }

  std::string root_;
};

struct Case {
  const char* name;
  bool installed;    // the installed tree's program rather than the build's
  const char* args;  // the argument; null: --guest= and the templates' absolute path
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

const Case kCases[] = {
    {"AbsoluteFolder", false, nullptr},
    {"RelativeFolder", false, "--guest=../templates"},
    {"Installed", true, "--guest"},
};

class Guest : public testing::TestWithParam<Case> {};

TEST_P(Guest, ConversesAndWritesNoFileFromAReadOnlyDirectory) {
  const Case& c = GetParam();
  GuestTree tree;
  const std::string binary = c.installed ? tree.Install() : DORVISH_BINARY;
  chmod(tree.Cwd().c_str(), 0555);
  const std::string before = tree.Contents();

  e2e::Session s;
  // Root may write into any folder whatever its mode: the program then runs as nobody, for
  // whom the working directory is really read-only (and someone else's).
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no unprivileged user to run as";
    s.RunAs(nobody->pw_uid, nobody->pw_gid);
  }
  s.Arguments({c.args ? c.args : "--guest=" + tree.Path("templates")});
  const std::string tmp = tree.Tmp();
  s.BeforeExec([tmp] { setenv("TMPDIR", tmp.c_str(), 1); });
  s.Start(tree.Cwd(), e2e::Session::Mode::kPipe, binary);
  ASSERT_TRUE(s.WaitFor("Are you Bob?")) << s.Transcript();
  ASSERT_TRUE(s.WaitFor(">>")) << s.Transcript();
  s.Type("no\n");
  ASSERT_TRUE(s.WaitFor("What is your name then?")) << s.Transcript();
  s.Type("Zed\n");
  ASSERT_TRUE(s.WaitFor("- Greetings, Zed!")) << s.Transcript();
  ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();
  s.Type("my sister never calls me\n");
  ASSERT_TRUE(s.WaitForPrompt()) << s.Transcript();
  s.Type("bye\nyes\nbye\n");
  EXPECT_EQ(s.Finish(), 0) << s.Transcript();
  EXPECT_NE(s.Output().find("- Goodbye! See you later!"), std::string::npos) << s.Transcript();
  EXPECT_EQ(tree.Contents(), before);
}

INSTANTIATE_TEST_SUITE_P(Folders, Guest, testing::ValuesIn(kCases), testing_support::RowName());

// A program that is not installed has no templates to fall back on: one line, status 2.
TEST(GuestOutsideAnInstall, NamesTheFolderToGive) {
  GuestTree tree;
  const e2e::CommandRun run = e2e::RunCommand(tree.Tmp(), DORVISH_BINARY, {"--guest"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out.find("Are you"), std::string::npos) << run.out;
  EXPECT_EQ(run.err,
            "dorvish: cannot read the installed Dorvish.Nam: No such file or directory (error 2); this dorvish is "
            "not installed: name the templates' folder with --guest=DIR\n");
}

}  // namespace
