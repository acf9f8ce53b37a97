// The real clock: local time of day and date, and a byte of changing machine state.
#include <time.h>

#include "platform/platform.h"

namespace platform {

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
  return ClockReading{tm.tm_year + 1900,
                      tm.tm_mon + 1,
                      tm.tm_mday,
                      tm.tm_hour,
                      tm.tm_min,
                      tm.tm_sec,
                      static_cast<int>(ts.tv_nsec / 10000000)};
}

uint8_t VolatileByte() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint8_t>(ts.tv_nsec);
}

}  // namespace platform
