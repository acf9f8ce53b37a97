// The program's one fatal path, at the bottom so that every layer may end the program through it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fatal {

// Restores the terminal, ends a started line of standard output with CR LF (unless a write to
// standard output has failed) and writes "dorvish: <what>: <reason> (error <err>)" and any hint
// on one line to standard error.
void WriteFatalReport(std::string_view what, int err, std::string_view hint = {});
// WriteFatalReport, then ends the program with status err. Nothing is saved.
[[noreturn]] void FatalError(std::string_view what, int err, std::string_view hint = {});

// The fatal report for a data file (Dorvish.Nam, Dorvish.dat) that cannot be read. One of the
// working directory (folder empty) is named alone and, when missing, gets the hint on where a
// copy can be had; one read from a folder (ending in '/') is named by its whole path.
[[noreturn]] void FatalDataFileError(std::string_view fileName, int err, std::string_view folder = {});

// The folder of the installed templates of Dorvish.Nam and Dorvish.dat, ending in '/', found
// from the running program's real path and the layout it was built for (PREFIX/lib/dorvish/
// -> PREFIX/share/dorvish/); empty when the program does not run from an installed layout.
// Whether the templates are there is not looked at.
std::string InstalledTemplateFolder();

// The hint added to the report when one of the data files of the working directory
// (Dorvish.Nam, Dorvish.dat) cannot be read: where a copy of it can be had.
std::string MissingFileHint(std::string_view fileName);

// The console tells of every byte it writes to standard output and of the write's result (0 or
// the error number), so that a report can start on a line of its own and leaves a failed output
// alone.
void NoteOutputByte(uint8_t byte, int err);

// From now on a failed allocation anywhere ends the program with the fatal report "out of
// memory" and status ENOMEM instead of aborting it; the report needs no memory of its own.
// Call once, first thing in main.
void ReportOutOfMemory();

// Forgets what NoteOutputByte was told, as in a fresh process: no line open, no failed output
// (for tests and fuzz targets, which hold many conversations in one process).
void ResetFatal();

}  // namespace fatal
