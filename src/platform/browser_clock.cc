// The browser's clock: the visitor's local date and time, and a byte of changing state.
#include <emscripten.h>

#include "platform/platform.h"

namespace {

// clang-format off
// Fills seven ints: year, month, day, hour, minute, second, hundredths, in local time.
EM_JS(void, page_read_clock, (int* fields), {
  const now = new Date();
  HEAP32.set([now.getFullYear(), now.getMonth() + 1, now.getDate(), now.getHours(), now.getMinutes(),
              now.getSeconds(), Math.floor(now.getMilliseconds() / 10)], fields >> 2);
});

// The low byte of the page's high-resolution timer, in microseconds.
EM_JS(int, page_timer_byte, (), {
  return Math.floor(performance.now() * 1000) & 255;
});
// clang-format on

}  // namespace

namespace platform {

ClockReading ReadClock() {
  int f[7];
  page_read_clock(f);
  return ClockReading{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
}

uint8_t VolatileByte() { return static_cast<uint8_t>(page_timer_byte()); }

}  // namespace platform
