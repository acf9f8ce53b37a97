#include "console/console.h"

#include "fatal/fatal.h"
#include "platform/platform.h"

namespace console {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kCtrlX = 24;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kCtrlN = 14;

void EraseOne() {
  WriteByte(kBackspace);
  WriteByte(' ');
  WriteByte(kBackspace);
}

}  // namespace

void WriteByte(uint8_t b) {
  int err = platform::WriteOutputByte(b);
  fatal::NoteOutputByte(b, err);
  if (err != 0) fatal::FatalError("cannot write to standard output", err);
}

void WriteText(const Text255& s) {
  for (int i = 1; i <= s.Length(); ++i) WriteByte(static_cast<uint8_t>(s.At(i)));
}

void NewLine() { WriteText("\r\n"); }

void WriteLine(const Text255& s) {
  WriteText(s);
  NewLine();
}

uint8_t ReadKey() {
  int b = platform::ReadInputByte();
  if (b < 0) platform::ExitProgram(255);
  return static_cast<uint8_t>(b);
}

Text255 ReadLine(int maxLength) {
  Text255 line;
  uint8_t ch;
  do {
    ch = ReadKey();
    if (ch >= 32 && ch <= 126) {
      if (line.Length() < maxLength && line.Length() < Text255::kCapacity) {
        line += static_cast<char>(ch);
        WriteByte(ch);
      }
    } else if (ch == kBackspace) {
      if (!line.Empty()) {
        EraseOne();
        line.Truncate(line.Length() - 1);
      }
    } else if (ch == kCtrlX) {
      while (!line.Empty()) {
        line.Truncate(line.Length() - 1);
        EraseOne();
      }
    }
  } while (ch != kEnter && ch != kCtrlN);
  return line;
}

}  // namespace console
