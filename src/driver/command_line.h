// The command line: the program converses when it is given no argument or --guest alone, and
// otherwise only answers the two usual questions about itself.
#pragma once

#include <string>
#include <vector>

namespace driver {

// Handles the arguments after the program name. With none, returns -1: the conversation is to
// start. Otherwise the first argument decides: -h or --help writes the usage to standard
// output, --version the version, and both return 0; --guest or --guest=DIR as the only argument
// sets the guest conversation (GuestConversation, GuestTemplates in driver/state.h) and returns
// -1; anything else is refused with one line on standard error and returns 2. Nothing is read
// or written besides.
int HandleCommandLine(const std::vector<std::string>& args);

}  // namespace driver
