// A clock for comparing runs: it starts at the same moment every run and moves on one
// hundredth of a second at every reading, and the changing byte counts its own readings. Two
// builds given the same keys then draw the same numbers and say the same things, so their
// output can be compared byte for byte. Linked only into the test builds.
#include "platform/platform.h"

namespace platform {

namespace {

long long clock_readings = 0;
unsigned volatile_readings = 0;

}  // namespace

ClockReading ReadClock() {
  // 14 March 2026, 15:09:26.53, then a hundredth more at every reading (the date stays put).
  const long long hundredths = ((15 * 60 + 9) * 60 + 26) * 100LL + 53 + clock_readings++;
  const long long seconds = hundredths / 100 % 86400;
  return ClockReading{2026,
                      3,
                      14,
                      static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60),
                      static_cast<int>(hundredths % 100)};
}

uint8_t VolatileByte() { return static_cast<uint8_t>(volatile_readings++ * 37 + 11); }

}  // namespace platform
