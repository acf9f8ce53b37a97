/*
 * Answers the program's platform calls from variables in memory instead of the real console, clock
 * and files. A test calls fake::Reset first, because it also clears the options, then sets what it
 * needs through the fake functions and runs the program. The platform functions read and change
 * those same variables, and the test looks at the output, errors or files afterwards. There is one
 * script for the whole process and no locking, so runs cannot overlap.
 */
#include "platform/fake_platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "aiunit/engine.h"
#include "console/console.h"
#include "driver/state.h"
#include "fatal/fatal.h"
#include "responder/knowledge.h"
#include "words/word_file.h"

namespace {

constexpr platform::ClockReading kNoon{2026, 12, 22, 12, 0, 0, 0};
constexpr const char* kExecutablePath = "/opt/dorvish/dorvish";

std::string input;
size_t input_next = 0;
long resume_at = -1;
std::string output;
uint64_t output_bytes = 0;
bool keep_output = true;
std::string error_output;
fake::ExitMode exit_mode = fake::ExitMode::kEndProcess;
platform::ClockReading clock_now = kNoon;
uint8_t volatile_byte = 0;
std::string executable_path = kExecutablePath;
uint64_t largest_block = 1u << 30;
std::map<std::string, std::string> files;
std::map<std::string, bool> unreadable;
int fail_next_replace = 0;
// A countdown of writes that still succeed: 0 means every write fails, -1 that none does.
long fail_output_after = -1;
int fail_output_err = 0;

}  // namespace

namespace fake {

// A variable added above needs its line here too, or its value leaks into the next run.
void Reset() {
  input.clear();
  input_next = 0;
  resume_at = -1;
  output.clear();
  output_bytes = 0;
  keep_output = true;
  error_output.clear();
  exit_mode = ExitMode::kEndProcess;
  clock_now = kNoon;
  volatile_byte = 0;
  executable_path = kExecutablePath;
  largest_block = 1u << 30;
  files.clear();
  unreadable.clear();
  fail_next_replace = 0;
  fail_output_after = -1;
  fail_output_err = 0;

  // The program's own state, module by module, as a new process would start it.
  fatal::ResetFatal();
  console::ResetConsole();
  words::ResetWordUnit();
  aiunit::ResetEngine();
  responder::ForgetKnowledge();
  driver::ResetConversationState();
}

// Leaves resume_at alone, so a stop may be scripted before or after the keys.
void SetInput(const std::string& keys) {
  input = keys;
  input_next = 0;
}
void ResumeAfterStopAt(long keys) { resume_at = keys; }
const std::string& Output() { return output; }
// The byte count goes on: OutputBytes still includes what is cleared here.
void ClearOutput() { output.clear(); }
uint64_t OutputBytes() { return output_bytes; }
void KeepOutput(bool keep) { keep_output = keep; }
const std::string& ErrorOutput() { return error_output; }
void SetExitMode(ExitMode mode) { exit_mode = mode; }
void SetClock(const platform::ClockReading& clock) { clock_now = clock; }
void SetVolatileByte(uint8_t value) { volatile_byte = value; }
platform::ClockReading ScriptedClock() { return clock_now; }
uint8_t ScriptedVolatileByte() { return volatile_byte; }
void SetExecutablePath(const std::string& path) { executable_path = path; }
void SetLargestFreeBlock(uint64_t bytes) { largest_block = bytes; }
std::map<std::string, std::string>& Files() { return files; }
std::map<std::string, bool>& Unreadable() { return unreadable; }
void FailNextReplace(int err) { fail_next_replace = err; }
// With bytes 2 and err 5, two writes succeed, then the third and every later one return 5 until
// this is called again or Reset.
void FailOutputAfter(long bytes, int err) {
  fail_output_after = bytes;
  fail_output_err = err;
}

std::string DiskFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace fake

namespace platform {

void EnterConsoleMode() {}
void RestoreConsole() {}

void ExitProgram(int status) {
  if (exit_mode == fake::ExitMode::kThrow) throw fake::ProgramEnded{status};
  // Death tests look at standard error; give them what the program wrote there.
  std::fputs(error_output.c_str(), stderr);
  // _Exit does not promise to flush open streams, so the text has to be pushed out first.
  std::fflush(stderr);
  // Only the low eight bits are kept, so 259 ends the process with 3.
  std::_Exit(status & 0xff);
}

int ReadInputByte() {
  // Tested before the end of the input, so a stop placed right after the last key is still
  // reported. It is cleared as it is given and uses up no key: the next call carries on with the
  // same byte.
  if (resume_at >= 0 && static_cast<size_t>(resume_at) == input_next) {
    resume_at = -1;
    return platform::kResumedAfterStop;
  }
  if (input_next >= input.size()) return -1;
  // Through unsigned char a byte 0xFF comes back as 255 and cannot be taken for the -1 of the end.
  return static_cast<unsigned char>(input[input_next++]);
}

int WriteOutputByte(uint8_t byte) {
  // A failed byte is neither counted nor kept.
  if (fail_output_after == 0) return fail_output_err;
  if (fail_output_after > 0) --fail_output_after;
  ++output_bytes;
  if (keep_output) output += static_cast<char>(byte);
  return 0;
}

void WriteErrorLine(std::string_view line) {
  error_output += line;
  error_output += '\n';
}

std::string ExecutablePath() { return executable_path; }
uint64_t FreeMemoryBytes() { return 123456789; }
uint64_t LargestFreeBlockBytes() { return largest_block; }

// On failure contents keeps what the caller had in it. A path listed in Unreadable but not in
// Files is reported as missing, since that is looked at first.
int ReadWholeFile(const std::string& path, std::string& contents) {
  auto it = files.find(path);
  if (it == files.end()) return ENOENT;
  // Being listed is what counts; the bool stored with the path is not looked at.
  if (unreadable.count(path)) return EACCES;
  contents = it->second;
  return 0;
}

bool CanOpenForReading(const std::string& path) { return files.count(path) != 0 && !unreadable.count(path); }

int ReplaceFile(const std::string& path, std::string_view contents) {
  // The error is used up by one call, and the file keeps its old contents.
  if (fail_next_replace != 0) {
    int err = fail_next_replace;
    fail_next_replace = 0;
    return err;
  }
  files[path] = std::string(contents);
  return 0;
}

}  // namespace platform
