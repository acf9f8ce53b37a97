// The program's command line: the two usual options answer and end, every other argument but
// the guest conversation's is refused, and none of them reads or writes the data files or starts
// a conversation (the guest conversation itself is tests/e2e/guest_test.cc's).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "case_name.h"
#include "e2e/session.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* out;  // a pattern the whole standard output matches
  const char* err;  // standard error exactly
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

const char* const kHelp =
    "Usage: dorvish \\[OPTION\\]\n(.+\n)+\n      --guest\\[=DIR\\]  .+\n( {21}.+\n)*"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n";
const char* const kTryHelp = "; try 'dorvish --help' for more information\n";

const Case kCases[] = {
    {"Help", {"--help"}, 0, kHelp, ""},
    {"ShortHelp", {"-h"}, 0, kHelp, ""},
    {"Version", {"--version"}, 0, "dorvish \\(Dorvish\\) [0-9]+\\.[0-9]+\\.[0-9]+\n", ""},
    // The first argument decides, as with the usual commands.
    {"HelpBeforeAnother", {"--help", "--bogus"}, 0, kHelp, ""},
    {"UnknownOption", {"--bogus"}, 2, "", "dorvish: unrecognized option '--bogus'"},
    {"ShortVersionIsNotAnOption", {"-v"}, 2, "", "dorvish: unrecognized option '-v'"},
    {"UnambiguousPrefixIsNotAccepted", {"--vers"}, 2, "", "dorvish: unrecognized option '--vers'"},
    {"OptionWithAValue", {"--help=all"}, 2, "", "dorvish: unrecognized option '--help=all'"},
    {"EndOfOptions", {"--"}, 2, "", "dorvish: unrecognized option '--'"},
    {"FileName", {"Dorvish.dat"}, 2, "", "dorvish: unexpected argument 'Dorvish.dat'"},
    {"Empty", {""}, 2, "", "dorvish: unexpected argument ''"},
    {"UnknownBeforeHelp", {"-x", "--help"}, 2, "", "dorvish: unrecognized option '-x'"},
    // The guest conversation takes the whole command line, and a folder when it has the =.
    {"GuestWithAnotherArgument", {"--guest", "data"}, 2, "", "dorvish: unexpected argument 'data'"},
    {"GuestBeforeHelp", {"--guest=data", "--help"}, 2, "", "dorvish: unrecognized option '--help'"},
    {"GuestWithAnEmptyFolder", {"--guest="}, 2, "", "dorvish: option '--guest=' needs a folder"},
    {"GuestMisspelt", {"--guests"}, 2, "", "dorvish: unrecognized option '--guests'"},
    {"GuestAsAShortOption", {"-g"}, 2, "", "dorvish: unrecognized option '-g'"},
};

class CommandLine : public testing::TestWithParam<Case> {};

// Run from an empty directory: none of these needs the data files, and none is left behind.
TEST_P(CommandLine, AnswersOrRefusesWithoutConversing) {
  const Case& c = GetParam();
  e2e::WorkDir dir;
  unlink(dir.File("Dorvish.Nam").c_str());
  unlink(dir.File("Dorvish.dat").c_str());
  const e2e::CommandRun run = e2e::RunCommand(dir.Path(), DORVISH_BINARY, c.args);
  EXPECT_EQ(run.status, c.status) << run.out << run.err;
  EXPECT_TRUE(std::regex_match(run.out, std::regex(c.out))) << e2e::Visible(run.out);
  EXPECT_EQ(run.err, c.status == 0 ? std::string() : c.err + std::string(kTryHelp));
  EXPECT_TRUE(e2e::Listing(dir.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, testing::ValuesIn(kCases), testing_support::RowName());

}  // namespace
