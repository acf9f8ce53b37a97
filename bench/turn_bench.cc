// Compute per turn: the answer sources and a whole turn over the shipped data files, on the
// scripted platform with the real clock and the output counted instead of kept. Every
// iteration answers the next line of the script.
#include <benchmark/benchmark.h>

#include <string>

#include "aiunit/engine.h"
#include "console/wrap.h"
#include "driver/dispatch.h"
#include "driver/lifecycle.h"
#include "driver/state.h"
#include "lines.h"
#include "platform/fake_platform.h"
#include "responder/crisis.h"
#include "responder/keyword.h"
#include "stories/story.h"
#include "words/random.h"
#include "words/word_file.h"

namespace {

constexpr size_t kLineCount = sizeof bench::kScriptLines / sizeof bench::kScriptLines[0];

// Starts the program as it starts for real, up to the first turn: banners, both data files,
// the name question answered.
void StartConversation() {
  static bool started = false;
  if (started) return;
  started = true;
  fake::Reset();
  fake::KeepOutput(false);
  const std::string data = DORVISH_DATA_DIR;
  fake::Files()["Dorvish.Nam"] = fake::DiskFile(data + "/Dorvish.Nam");
  fake::Files()["Dorvish.dat"] = fake::DiskFile(data + "/Dorvish.dat");
  fake::Files()["/opt/dorvish/ai_words.dat"] = fake::DiskFile(data + "/ai_words.dat");
  fake::SetInput("yes\r");
  words::InitWordUnit();
  aiunit::EngineInit();
  driver::StartUp();
  words::SetRandomSeed(20261222);
}

// The script's lines as the main loop hands them over: trimmed, case as typed.
const text::Text255& ScriptLine(size_t i) {
  static text::Text255 lines[kLineCount];
  static bool made = false;
  if (!made) {
    for (size_t k = 0; k < kLineCount; ++k) lines[k] = bench::kScriptLines[k];
    made = true;
  }
  return lines[i % kLineCount];
}

// The next line of the script as the input reader hands it on, with its crisis check: the
// program makes it once, as it reads the line, and it counts here as part of the turn.
void TakeScriptLine(size_t i) {
  driver::InputLine = ScriptLine(i);
  driver::InputSpeaksOfCrisis = responder::SpeaksOfCrisis(driver::InputLine);
}

void CountOutput(benchmark::State& state, uint64_t before) {
  state.counters["out_bytes"] =
      benchmark::Counter(static_cast<double>(fake::OutputBytes() - before), benchmark::Counter::kAvgIterations);
}

void BM_EngineRespond(benchmark::State& state) {
  StartConversation();
  uint64_t before = fake::OutputBytes();
  size_t i = 0;
  for (auto _ : state) {
    aiunit::EngineInput = ScriptLine(i++);
    aiunit::EngineRespond();
    benchmark::DoNotOptimize(aiunit::EngineReply);
  }
  CountOutput(state, before);
}
BENCHMARK(BM_EngineRespond);

void BM_KeywordReply(benchmark::State& state) {
  StartConversation();
  size_t i = 0;
  text::Text255 reply;
  for (auto _ : state) {
    text::Text255 line = ScriptLine(i++);
    reply = "I don't fully understand. ";
    responder::KeywordReply(line, reply);
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_KeywordReply);

// The crisis check alone on each line of the script, as every typed line gets it first.
void BM_SpeaksOfCrisis(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(responder::SpeaksOfCrisis(ScriptLine(i++)));
}
BENCHMARK(BM_SpeaksOfCrisis);

// The crisis check on the longest line it is handed: 255 characters of everyday words, the
// same line each time.
void BM_SpeaksOfCrisisLongest(benchmark::State& state) {
  std::string words;
  for (size_t i = 0; words.size() < text::Text255::kCapacity; ++i) words += std::string(ScriptLine(i).View()) + " ";
  const text::Text255 line(words);
  for (auto _ : state) benchmark::DoNotOptimize(responder::SpeaksOfCrisis(line));
}
BENCHMARK(BM_SpeaksOfCrisisLongest);

// One whole story, as a typed question gets it (odds 0: always tells).
void BM_TellStory(benchmark::State& state) {
  StartConversation();
  uint64_t before = fake::OutputBytes();
  text::Text255 line;
  for (auto _ : state) {
    console::OutColumn = 1;
    line = "";
    stories::TellStory(line, 0);
    benchmark::DoNotOptimize(line);
  }
  CountOutput(state, before);
}
BENCHMARK(BM_TellStory);

// The dispatcher's whole decision for one line, pending questions and all, as the script
// drives it: the answer sources, topic questions and stories at their real odds.
void BM_DispatchTurn(benchmark::State& state) {
  StartConversation();
  uint64_t before = fake::OutputBytes();
  size_t i = 0;
  for (auto _ : state) {
    TakeScriptLine(i++);
    driver::DispatchTurn();
    benchmark::DoNotOptimize(driver::ReplyLine);
  }
  CountOutput(state, before);
}
BENCHMARK(BM_DispatchTurn);

// A turn as the user sees it: "- ", the dispatch, the wrapped reply and its line end.
void BM_TakeTurn(benchmark::State& state) {
  StartConversation();
  uint64_t before = fake::OutputBytes();
  size_t i = 0;
  for (auto _ : state) {
    TakeScriptLine(i++);
    driver::TakeTurn();
  }
  CountOutput(state, before);
}
BENCHMARK(BM_TakeTurn);

}  // namespace

BENCHMARK_MAIN();
