// The scripted platform: keys from a string, output into a buffer, a scripted clock, files in
// memory. The unit tests, the fuzz targets and the benchmarks all run the program on it, each
// setting after Reset the options it needs:
//   unit tests   the defaults; death tests see standard error on the real one
//   fuzz targets SetExitMode(ExitMode::kThrow), so that one process runs millions of
//                conversations
//   benchmarks   KeepOutput(false), the data files read from disk with DiskFile, and the real
//                clock: they link src/platform/posix_clock.cc instead of fake_clock.cc
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/platform.h"

namespace fake {

// Puts everything back as a fresh process has it: the platform's script (no input, no output,
// no files, noon on 2026-12-22 and the defaults of every option below) and the state of every
// module of the program, so that no test or fuzz run sees what an earlier one left behind.
void Reset();

void SetInput(const std::string& keys);
// Once this many bytes of the input have been read, the next ReadInputByte gives
// platform::kResumedAfterStop, as after a stop and continue at the prompt (-1: never).
void ResumeAfterStopAt(long keys);
// Everything written to standard output so far (while KeepOutput is on).
const std::string& Output();
void ClearOutput();
// Bytes written to standard output so far, kept or not.
uint64_t OutputBytes();
// Whether standard output is kept for Output() (the default) or only counted, for runs that
// write far more than is worth keeping.
void KeepOutput(bool keep);
// Everything written to standard error so far.
const std::string& ErrorOutput();

// How ExitProgram ends the program. kEndProcess (the default) copies ErrorOutput() to the real
// standard error, for death tests to look at, and ends the process with the status; kThrow
// throws ProgramEnded, so that the caller gets control back.
enum class ExitMode { kEndProcess, kThrow };
void SetExitMode(ExitMode mode);
struct ProgramEnded {
  int status;
};

// The scripted clock (fake_clock.cc reads it).
void SetClock(const platform::ClockReading& clock);
void SetVolatileByte(uint8_t value);
platform::ClockReading ScriptedClock();
uint8_t ScriptedVolatileByte();

// Default "/opt/dorvish/dorvish", so the word file is looked for at /opt/dorvish/ai_words.dat.
void SetExecutablePath(const std::string& path);
void SetLargestFreeBlock(uint64_t bytes);

// The in-memory file system: path -> contents.
std::map<std::string, std::string>& Files();
// Paths that exist but cannot be opened at all (no permission): reading them fails with EACCES.
std::map<std::string, bool>& Unreadable();
// The next ReplaceFile fails with this error number (0: succeed).
void FailNextReplace(int err);
// Output writes fail with this error number once this many more bytes have been written
// (-1: never).
void FailOutputAfter(long bytes, int err);

// The bytes of a real file on disk, whole (a shipped data file, a fixture); empty when it
// cannot be read.
std::string DiskFile(const std::string& path);

}  // namespace fake
