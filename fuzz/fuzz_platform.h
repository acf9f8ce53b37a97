// The platform the fuzz targets run the program on: keys from the fuzz input, output into a
// buffer, a clock set from the input, files in memory. Ending the program unwinds back to the
// target instead of ending the process, so one process can run millions of conversations.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/platform.h"

namespace fuzzplat {

// Thrown by ExitProgram; carries the exit status back to the fuzz target.
struct ProgramEnded {
  int status;
};

void Reset();
void SetInput(const uint8_t* data, size_t size);
const std::string& Output();
void SetClock(const platform::ClockReading& clock);
void SetVolatileByte(uint8_t value);
std::map<std::string, std::string>& Files();
// Reads a file of the source tree (the shipped data files) once; empty when it cannot be read.
std::string SourceFile(const std::string& path);

}  // namespace fuzzplat
