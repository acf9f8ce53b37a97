#include "console/console.h"

#include "console/keyboard.h"
#include "console/wrap.h"
#include "fatal/fatal.h"
#include "platform/platform.h"

namespace console {

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kCtrlX = 24;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kCtrlN = 14;

// The bytes written since the last line end: when the line editor takes over, the prompt
// before it, which it shows again after a stop and continue.
Text255 outputLine;

// The next key, or platform::kResumedAfterStop; the end of the input ends the program.
int NextKeyOrResume() {
  int b = platform::ReadInputByte();
  if (b == platform::kResumedAfterStop) return b;
  if (b < 0) platform::ExitProgram(255);
  return b;
}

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
  if (b == '\r' || b == '\n') {
    outputLine.Truncate(0);
  } else {
    outputLine += static_cast<char>(b);
  }
}

void ResetConsole() {
  outputLine.Truncate(0);
  OutColumn = 1;
  WrapWidth = 60;
  LastOutChar = '\0';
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
  int b;
  do b = NextKeyOrResume();
  while (b == platform::kResumedAfterStop);
  return static_cast<uint8_t>(b);
}

Text255 ReadLine(int maxLength) {
  Text255 typed;
  return ReadLine(maxLength, typed);
}

Text255 ReadLine(int maxLength, Text255& typed) {
  const Text255 prompt = outputLine;
  Text255 line;
  typed = "";
  for (;;) {
    const Keystroke key = ReadKeystroke();
    if (key.resumed) {
      // Back from a stop, the screen shows the shell's lines: on a fresh line, the prompt and
      // what was typed so far, which is what Enter will send.
      NewLine();
      WriteText(prompt);
      WriteText(line);
      continue;
    }
    for (int i = 0; i < key.length; ++i) {
      const uint8_t ch = static_cast<uint8_t>(key.bytes[i]);
      if (ch >= 32 && ch <= 126) {
        if (line.Length() < maxLength && line.Length() < Text255::kCapacity) {
          line += static_cast<char>(ch);
          WriteByte(ch);
        }
        typed += static_cast<char>(ch);
      } else if (ch == kBackspace) {
        if (!line.Empty()) {
          EraseOne();
          line.Truncate(line.Length() - 1);
        }
        typed = line;
      } else if (ch == kCtrlX) {
        while (!line.Empty()) {
          line.Truncate(line.Length() - 1);
          EraseOne();
        }
        typed = line;
      } else if (ch == kEnter || ch == kCtrlN) {
        return line;
      }
    }
  }
}

}  // namespace console
