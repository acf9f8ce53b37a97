// What the program needs from the operating system. posix.cc implements it for real, browser.cc
// inside a web page (the WebAssembly build); the tests link a scripted implementation instead
// (tests/platform/fake_platform.cc), so no part of the program needs to know which one it runs on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Local wall-clock time, read fresh at every call.
struct ClockReading {
  int year;        // four digits
  int month;       // 1-12
  int day;         // 1-31
  int hour;        // 0-23
  int minute;      // 0-59
  int second;      // 0-59
  int hundredths;  // 0-99
};
ClockReading ReadClock();

// One byte of machine state that changes while the program runs (for seed mixing).
uint8_t VolatileByte();

// Puts standard input into single-byte, unechoed mode when it is a terminal, and installs the
// signal handling that puts the terminal back on every way out. Safe to call once at start.
void EnterConsoleMode();
// Puts the terminal back as it was before EnterConsoleMode; harmless to call more than once.
void RestoreConsole();
// Restores the console and ends the process with the given status.
[[noreturn]] void ExitProgram(int status);

// The next byte of standard input, waiting for it. Over a pipe or a file a line feed that does
// not follow a carriage return arrives as 13 and one that does is dropped, so Enter arrives as
// 13 however the lines end. From a terminal, the terminal's erase key (the Backspace key,
// usually 127) arrives as 8. Returns -1 when the input has ended or cannot be read, and
// kResumedAfterStop instead of a byte when the program was stopped (the stop key, Ctrl-Z) in raw
// mode since the last read of keys and has been continued, the terminal set up again: nothing was read,
// but the screen may have been another program's meanwhile, so the line being typed is worth
// showing again. A continue that follows no stop of ours gives nothing.
constexpr int kResumedAfterStop = -2;
int ReadInputByte();
// True when ReadInputByte would answer at once: another byte has already arrived (the rest of
// what one read of the terminal took in, or bytes the system holds ready), the input has ended,
// or a stop is to be reported. Never waits. The bytes a terminal sends for one key (a cursor key,
// Alt with a key) arrive together; a key pressed alone and the one typed after a pause do not,
// so the line editor can tell Escape pressed alone from the start of such a sequence.
bool InputByteWaiting();
// Writes one byte to standard output at once. Returns 0, or the error number on failure.
int WriteOutputByte(uint8_t byte);
// Writes one line (a line end is added) to standard error.
void WriteErrorLine(std::string_view line);

// The full path of the running executable, or empty when the system does not tell.
std::string ExecutablePath();

// Bytes of memory available to the program, and the largest block it could reserve at once.
uint64_t FreeMemoryBytes();
uint64_t LargestFreeBlockBytes();

// Reads a whole file into contents. Returns 0, or the error number.
int ReadWholeFile(const std::string& path, std::string& contents);
// True when the file can be opened for reading (opened and closed again at once).
bool CanOpenForReading(const std::string& path);
// Replaces the file with the given contents so that it always holds either its old contents or
// the new ones, whole (written to a temporary file in the same folder, then renamed over it).
// Returns 0, or the error number; on failure the old file is left as it was. A file that exists
// but may not be written is left alone: EACCES. In a folder where no new file may be made, a
// writable file is rewritten where it stands instead.
int ReplaceFile(const std::string& path, std::string_view contents);

}  // namespace platform
