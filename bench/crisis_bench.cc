// The crisis check per line: the rows alone, the scorer alone, and both as the program asks
// them, over the script's lines (what people type every day, up to 75 characters) and over
// lines of the full 255 bytes the check reads, where the scorer has the most features to add,
// and for the scorer a line of the lexicon's words, about the most features a line can have.
#include <benchmark/benchmark.h>

#include <string>

#include "lines.h"
#include "responder/crisis.h"
#include "responder/crisis_scorer.h"

namespace {

constexpr size_t kScriptCount = sizeof bench::kScriptLines / sizeof bench::kScriptLines[0];

const text::Text255& ScriptText(size_t i) {
  static text::Text255 lines[kScriptCount];
  static bool made = false;
  if (!made) {
    for (size_t k = 0; k < kScriptCount; ++k) lines[k] = bench::kScriptLines[k];
    made = true;
  }
  return lines[i % kScriptCount];
}

// The script's lines run together, each cut at 255 bytes from a different start.
const text::Text255& LongText(size_t i) {
  static text::Text255 lines[kScriptCount];
  static bool made = false;
  if (!made) {
    std::string all;
    while (all.size() < 2 * 255 + kScriptCount * 7) {
      for (const char* line : bench::kScriptLines) all += std::string(line) + " ";
    }
    for (size_t k = 0; k < kScriptCount; ++k) lines[k] = std::string_view(all).substr(k * 7, 255);
    made = true;
  }
  return lines[i % kScriptCount];
}

// The scorer's dearest line: 255 bytes of short words the lexicon holds, each with a class and
// so paired with the classes of the four words before it.
const text::Text255& ClassText(size_t) {
  static const text::Text255 line = [] {
    std::string all;
    while (all.size() < 255) all += "i me my od die end on now cut sh hit no how ";
    return text::Text255(std::string_view(all).substr(0, 255));
  }();
  return line;
}

template <bool (*Check)(const text::Text255&), const text::Text255& (*Line)(size_t)>
void BM_Crisis(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(Check(Line(i++)));
}

BENCHMARK(BM_Crisis<responder::RowsSpeakOfCrisis, ScriptText>)->Name("BM_CrisisRows");
BENCHMARK(BM_Crisis<responder::ScorerSpeaksOfCrisis, ScriptText>)->Name("BM_CrisisScorer");
BENCHMARK(BM_Crisis<responder::SpeaksOfCrisis, ScriptText>)->Name("BM_CrisisRowsAndScorer");
BENCHMARK(BM_Crisis<responder::RowsSpeakOfCrisis, LongText>)->Name("BM_CrisisRows255");
BENCHMARK(BM_Crisis<responder::ScorerSpeaksOfCrisis, LongText>)->Name("BM_CrisisScorer255");
BENCHMARK(BM_Crisis<responder::SpeaksOfCrisis, LongText>)->Name("BM_CrisisRowsAndScorer255");
BENCHMARK(BM_Crisis<responder::ScorerSpeaksOfCrisis, ClassText>)->Name("BM_CrisisScorerClasses255");

}  // namespace
