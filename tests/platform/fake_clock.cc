// The scripted clock of the scripted platform, apart from the rest so that a user who wants the
// real clock (the benchmarks, whose figures include reading it) links posix_clock.cc instead.
#include "platform/fake_platform.h"

namespace platform {

ClockReading ReadClock() { return fake::ScriptedClock(); }
uint8_t VolatileByte() { return fake::ScriptedVolatileByte(); }

}  // namespace platform
