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

// The clock is read exactly as the real program reads it, local time and all, because its cost
// is part of what the benchmarks measure.
ClockReading ReadClock() {
  // The seed mixing reads the clock several times for every word it picks, and localtime_r
  // runs the time-zone code each time. The local date and time of day change only when the
  // second does, so they are worked out once per second; the hundredths come fresh each call.
  static time_t last_second = -1;
  static struct tm last_tm;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  if (ts.tv_sec != last_second) {
    localtime_r(&ts.tv_sec, &last_tm);
    last_second = ts.tv_sec;
  }
  const struct tm& tm = last_tm;
  return ClockReading{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                      tm.tm_min,         tm.tm_sec,     static_cast<int>(ts.tv_nsec / 10000000)};
}

uint8_t VolatileByte() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint8_t>(ts.tv_nsec);
}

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

void WriteErrorLine(std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); }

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
