/*
 * Turns numbers and clock readings into short texts, and hands finished texts to the main
 * console's unwrapped writer.
 */
#include "console/engine_console.h"

#include "console/console.h"
#include "platform/platform.h"

namespace console {

void EngineWriteText(const Text255& s) { WriteText(s); }

void EngineWriteLine(const Text255& s) { EngineWriteText(s + "\r\n"); }

Text255 IntToStr(int32_t n) {
  char digits[12];
  int count = 0;
  // Widened to 64 bits because negating -2147483648 would overflow an int32_t.
  int64_t v = n;
  bool negative = v < 0;
  if (negative) v = -v;
  do {
    // The lowest digit comes first, so 120 is stored as 0, 2, 1 and read back from the end; 0
    // still gets one digit.
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  Text255 s(negative ? "-" : "");
  while (count > 0) s += digits[--count];
  return s;
}

Text255 TwoDigits(const Text255& s) {
  if (s.Length() > 2) return s.From(s.Length() - 1);
  if (s.Length() == 1) return "0" + s;
  return s;
}

Text255 TimeText() {
  platform::ClockReading c = platform::ReadClock();
  return TwoDigits(IntToStr(c.hour)) + ":" + TwoDigits(IntToStr(c.minute)) + ":" + TwoDigits(IntToStr(c.second)) +
         (c.hour < 12 ? " AM" : " PM");
}

Text255 DateText() {
  platform::ClockReading c = platform::ReadClock();
  return TwoDigits(IntToStr(c.month)) + "/" + TwoDigits(IntToStr(c.day)) + "/" + TwoDigits(IntToStr(c.year % 100));
}

}  // namespace console
