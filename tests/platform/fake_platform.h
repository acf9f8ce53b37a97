// The scripted platform the unit tests link instead of the real one: keys from a string, output
// into a buffer, a fixed clock, files in memory.
#pragma once

#include <map>
#include <string>

#include "platform/platform.h"

namespace fake {

// Puts everything back to a fresh state: no input, no output, no files, noon on 2026-12-22.
void Reset();

void SetInput(const std::string& keys);
// Once this many bytes of the input have been read, the next ReadInputByte gives
// platform::kResumedAfterStop, as after a stop and continue at the prompt (-1: never).
void ResumeAfterStopAt(long keys);
// Everything written to standard output so far.
const std::string& Output();
void ClearOutput();
// Everything written to standard error so far.
const std::string& ErrorOutput();

void SetClock(const platform::ClockReading& clock);
void SetVolatileByte(uint8_t value);
void SetExecutablePath(const std::string& path);
void SetLargestFreeBlock(uint64_t bytes);

// The in-memory file system: path -> contents.
std::map<std::string, std::string>& Files();
// Paths that exist but cannot be opened at all (no permission).
std::map<std::string, bool>& Unreadable();
// The next ReplaceFile fails with this error number (0: succeed).
void FailNextReplace(int err);
// Output writes fail with this error number once this many more bytes have been written
// (-1: never).
void FailOutputAfter(long bytes, int err);

}  // namespace fake
