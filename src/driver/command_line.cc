#include "driver/command_line.h"

#include <string_view>

#include "driver/state.h"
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
    "      --guest[=DIR]  converse as a guest: read both files' templates from DIR\n"
    "                     (the installed ones by default), keep the name in memory\n"
    "                     only and write no file\n"
    "  -h, --help         display this help and exit\n"
    "      --version      output version information and exit\n";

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

// Refuses the command line with one line on standard error: what is wrong, then the pointer to
// the usage.
int Refuse(const std::string& what) {
  platform::WriteErrorLine("dorvish: " + what + "; try 'dorvish --help' for more information");
  return kUsageStatus;
}

int RefuseArgument(const std::string& arg) {
  return Refuse((arg.size() > 1 && arg[0] == '-' ? "unrecognized option '" : "unexpected argument '") + arg + "'");
}

}  // namespace

int HandleCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return -1;
  const std::string& arg = args.front();
  if (arg == "-h" || arg == "--help") return Print(kHelp);
  if (arg == "--version") return Print(kVersion);
  constexpr std::string_view kGuest = "--guest";
  if (arg.starts_with(kGuest) && (arg.size() == kGuest.size() || arg[kGuest.size()] == '=')) {
    // The guest conversation is the whole command line: an argument after it is not ignored.
    if (args.size() > 1) return RefuseArgument(args[1]);
    if (arg.size() == kGuest.size() + 1) return Refuse("option '--guest=' needs a folder");
    GuestConversation = true;
    GuestTemplates = arg.size() > kGuest.size() ? arg.substr(kGuest.size() + 1) : std::string();
    return -1;
  }
  return RefuseArgument(arg);
}

}  // namespace driver
