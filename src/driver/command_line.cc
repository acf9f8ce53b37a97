/*
 * Decides from the first argument alone whether the program converses or prints something and
 * ends. A result of 0 or more is an exit status; -1 sends main on to the conversation.
 */
#include "driver/command_line.h"

#include <string_view>

#include "fatal/fatal.h"
#include "platform/platform.h"

#ifndef DORVISH_VERSION
#define DORVISH_VERSION "unknown"
#endif

namespace driver {

namespace {

constexpr int kUsageStatus = 2;

// For the shell, not the conversation: plain LF line ends, as other commands print them.
constexpr std::string_view kHelp =
    "Usage: dorvish [OPTION]\n"
    "Chat with a moody, sarcastic, gossiping therapist. Run without arguments from a\n"
    "directory holding Dorvish.Nam (the last user's name) and Dorvish.dat (the keyword\n"
    "replies); type BYE to leave. dorvish(6) says where templates of both files are.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n";

// DORVISH_VERSION must be defined as a quoted string, because it is joined to the literals on
// either side.
constexpr std::string_view kVersion = "dorvish (Dorvish) " DORVISH_VERSION "\n";

// Writes past the console, so neither the column nor NoteOutputByte learns of these bytes.
int Print(std::string_view text) {
  for (char c : text) {
    const int err = platform::WriteOutputByte(static_cast<uint8_t>(c));
    if (err != 0) fatal::FatalError("cannot write to standard output", err);
  }
  return 0;
}

}  // namespace

int HandleCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  const std::string& arg = args.front();
  if (arg == "-h" || arg == "--help") return Print(kHelp);
  if (arg == "--version") return Print(kVersion);
  // A lone "-" is too short to be an option and is reported as an unexpected argument.
  const std::string what = arg.size() > 1 && arg[0] == '-' ? "unrecognized option '" : "unexpected argument '";
  platform::WriteErrorLine("dorvish: " + what + arg + "'; try 'dorvish --help' for more information");
  return kUsageStatus;
}

}  // namespace driver
