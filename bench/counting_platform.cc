#include "counting_platform.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace {

std::string input;
size_t input_next = 0;
uint64_t output_bytes = 0;

// Relative names (the working directory's Dorvish.Nam and Dorvish.dat) are the shipped data.
std::string DataPath(const std::string& path) {
  return path.empty() || path[0] == '/' ? path : std::string(DORVISH_DATA_DIR) + "/" + path;
}

}  // namespace

namespace bench {

void SetInput(const std::string& keys) {
  input = keys;
  input_next = 0;
}

uint64_t OutputBytes() { return output_bytes; }

}  // namespace bench

namespace platform {

// The clock is the real one (src/platform/posix_clock.cc), because its cost is part of what
// the benchmarks measure.

void EnterConsoleMode() {}
void RestoreConsole() {}
void ExitProgram(int status) { std::_Exit(status & 0xff); }

int ReadInputByte() {
  if (input_next >= input.size()) return -1;
  return static_cast<unsigned char>(input[input_next++]);
}

int WriteOutputByte(uint8_t) {
  ++output_bytes;
  return 0;
}

void WriteErrorLine(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

// The word file is found beside the "executable", in the shipped data folder.
std::string ExecutablePath() { return std::string(DORVISH_DATA_DIR) + "/dorvish"; }

uint64_t FreeMemoryBytes() { return 1u << 30; }
uint64_t LargestFreeBlockBytes() { return 1u << 30; }

int ReadWholeFile(const std::string& path, std::string& contents) {
  contents.clear();
  std::FILE* f = std::fopen(DataPath(path).c_str(), "rb");
  if (!f) return errno;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) contents.append(buffer, n);
  int err = std::ferror(f) ? EIO : 0;
  std::fclose(f);
  return err;
}

bool CanOpenForReading(const std::string& path) { return access(DataPath(path).c_str(), R_OK) == 0; }

// The benchmarks never end a conversation normally, so nothing is ever saved; keep the shipped
// files untouched whatever happens.
int ReplaceFile(const std::string&, std::string_view) { return 0; }

}  // namespace platform
