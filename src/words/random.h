// The one pseudo-random generator shared by the whole program. Its whole state is one 32-bit
// seed, which the seed mixing of the phrase generators reads and replaces.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace words {

// A uniform integer in 0..n-1; Random(0) gives 0.
uint32_t Random(uint32_t n);

uint32_t RandomSeed();
void SetRandomSeed(uint32_t seed);
// Seeds the generator from the local clock.
void SeedRandomFromClock();

// Test hook: the next draws return these values, in order, instead of generated ones (a value
// not below n is reduced modulo n; Random(0) still gives 0 and takes no scripted value). When
// the script runs out, draws come from the generator again.
void ScriptDraws(std::initializer_list<uint32_t> draws);
// Drops whatever is left of a script.
void ClearScriptedDraws();
// How many scripted draws are still waiting.
int ScriptedDrawsLeft();

}  // namespace words
