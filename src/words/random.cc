#include "words/random.h"

#include <vector>

#include "platform/platform.h"

namespace words {

namespace {

uint32_t seed = 0;  // the generator's whole state

std::vector<uint32_t> script;  // scripted draws still to hand out (tests only)
size_t script_next = 0;

// A counter-based generator: the seed steps by the golden-ratio constant and the output is a
// strong 32-bit integer hash of it (the splitmix32/murmur3 finaliser). It passes the usual
// statistical batteries far better than any LCG of the same size, and behaves as well from the
// small seeds that the seed mixing leaves behind as from large ones.
uint32_t Next32() {
  seed += 0x9E3779B9u;
  uint32_t z = seed;
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  return z ^ (z >> 16);
}

}  // namespace

uint32_t Random(uint32_t n) {
  if (n == 0) return 0;
  if (script_next < script.size()) {
    uint32_t v = script[script_next++];
    if (script_next == script.size()) {
      script.clear();
      script_next = 0;
    }
    return v % n;
  }
  // Lemire's multiply-and-reject: exactly uniform, with no modulo bias.
  uint64_t m = static_cast<uint64_t>(Next32()) * n;
  uint32_t low = static_cast<uint32_t>(m);
  if (low < n) {
    uint32_t threshold = (0u - n) % n;
    while (low < threshold) {
      m = static_cast<uint64_t>(Next32()) * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

uint32_t RandomSeed() { return seed; }
void SetRandomSeed(uint32_t s) { seed = s; }

void SeedRandomFromClock() {
  platform::ClockReading c = platform::ReadClock();
  seed = static_cast<uint32_t>((((c.hour * 60 + c.minute) * 60 + c.second) * 100 + c.hundredths)) ^
         (static_cast<uint32_t>(c.year * 372 + c.month * 31 + c.day) << 22) ^
         (static_cast<uint32_t>(platform::VolatileByte()) << 14);
}

void ScriptDraws(std::initializer_list<uint32_t> draws) {
  script.assign(draws.begin(), draws.end());
  script_next = 0;
}

void ClearScriptedDraws() {
  script.clear();
  script_next = 0;
}

int ScriptedDrawsLeft() { return static_cast<int>(script.size() - script_next); }

}  // namespace words
