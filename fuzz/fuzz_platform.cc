/*
 * Holds one run's state in file-level variables, which a fuzz target sets through fuzzplat and the
 * program reads and changes through the platform functions. They outlive a run, even one cut short
 * by ExitProgram's exception. So Reset comes first, as it also empties the files, then the setters
 * and Files, then the run.
 */
#include "fuzz_platform.h"

#include <fstream>
#include <sstream>

namespace {

const uint8_t* input = nullptr;
size_t input_size = 0;
size_t input_next = 0;
std::string output;
platform::ClockReading clock_now{2026, 12, 22, 12, 0, 0, 0};
uint8_t volatile_byte = 0;
std::map<std::string, std::string> files;

}  // namespace

namespace fuzzplat {

void Reset() {
  input = nullptr;
  input_size = input_next = 0;
  output.clear();
  clock_now = {2026, 12, 22, 12, 0, 0, 0};
  volatile_byte = 0;
  files.clear();
}

// Keeps the pointer without copying, so the bytes must stay alive until the run ends.
void SetInput(const uint8_t* data, size_t size) {
  input = data;
  input_size = size;
  input_next = 0;
}
const std::string& Output() { return output; }
void SetClock(const platform::ClockReading& clock) { clock_now = clock; }
void SetVolatileByte(uint8_t value) { volatile_byte = value; }
std::map<std::string, std::string>& Files() { return files; }

std::string SourceFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace fuzzplat

namespace platform {

ClockReading ReadClock() { return clock_now; }
uint8_t VolatileByte() { return volatile_byte; }
void EnterConsoleMode() {}
void RestoreConsole() {}
void ExitProgram(int status) { throw fuzzplat::ProgramEnded{status}; }

// Bytes are unsigned, so a 0xFF key returns 255 and -1 can only mean the end, repeated on each
// further call.
int ReadInputByte() {
  if (input_next >= input_size) return -1;
  return input[input_next++];
}

int WriteOutputByte(uint8_t byte) {
  output += static_cast<char>(byte);
  return 0;
}

void WriteErrorLine(std::string_view) {}
std::string ExecutablePath() { return "/fuzz/dorvish"; }
uint64_t FreeMemoryBytes() { return 1u << 30; }
uint64_t LargestFreeBlockBytes() { return 1u << 30; }

// A missing path leaves contents as it was.
int ReadWholeFile(const std::string& path, std::string& contents) {
  auto it = files.find(path);
  if (it == files.end()) return 2;
  contents = it->second;
  return 0;
}

bool CanOpenForReading(const std::string& path) { return files.count(path) != 0; }

// Adds the path when it is new; later reads see the new contents until Reset.
int ReplaceFile(const std::string& path, std::string_view contents) {
  files[path] = std::string(contents);
  return 0;
}

}  // namespace platform
