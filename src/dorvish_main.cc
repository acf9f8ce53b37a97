/*
 * Exits with the command line's status, or holds the conversation first when that status is
 * negative.
 */
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/lifecycle.h"
#include "fatal/fatal.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  fatal::ReportOutOfMemory();
  const int status = driver::HandleCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  platform::ExitProgram(status >= 0 ? status : driver::RunProgram());
}
