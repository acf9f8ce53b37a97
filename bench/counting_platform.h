// The benchmarks' platform: the real clock, the shipped data files, keys from a string and
// standard output going to a counter instead of a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// The keys that ReadInputByte hands out next.
void SetInput(const std::string& keys);
// Bytes written to standard output so far.
uint64_t OutputBytes();

}  // namespace bench
