// The program's one fatal path, at the bottom so that every layer may end the program through it.
#pragma once

#include <string>
#include <string_view>

namespace fatal {

// Writes "dorvish: <what>: <reason> (error <err>)" and any hint on one line to standard error,
// restores the terminal and ends the program with status err. Nothing is saved.
[[noreturn]] void FatalError(std::string_view what, int err, std::string_view hint = {});

// The fatal report for a data file of the working directory (Dorvish.Nam, Dorvish.dat) that
// cannot be read; a missing one gets the hint on where a copy can be had.
[[noreturn]] void FatalDataFileError(std::string_view fileName, int err);

// The hint added to the report when one of the data files of the working directory
// (Dorvish.Nam, Dorvish.dat) cannot be read: where a copy of it can be had.
std::string MissingFileHint(std::string_view fileName);

}  // namespace fatal
